#pragma once
// Sane ranges of the physical quantities that data files give (masses, sizes, forces, transform
// values). A value outside its range is refused by name when the file loads, before a body made
// of it can turn the simulation into NaN. Every number of every float field must be finite and
// fit a 32-bit float in any case; this table adds the ranges on top.
#include <string>
#include <string_view>

#include "platform/data/field_value.h"

namespace ka {

struct FieldLimit {
  double min = 0;
  double max = 0;
  const char* unit = "";  ///< for messages ("kg", "m")
};

/// Positions and child offsets, in metres, on each axis.
inline constexpr FieldLimit kPositionLimit{-1e6, 1e6, "m"};
/// Object scale factors, on each axis (negative mirrors).
inline constexpr FieldLimit kScaleLimit{-1e4, 1e4, ""};

/// The range of field `field` of component type `type`, or nullptr when the field has none.
const FieldLimit* FindFieldLimit(std::string_view type, std::string_view field);

/// Whether every number in `value` (a number, a vector, a colour or a list of them) lies in
/// `limit`; when not, `why` names the value and the range.
bool WithinLimit(const FieldValue& value, FieldKind kind, const FieldLimit& limit,
                 std::string& why);

/// Whether `x` lies in `limit`; when not, `why` names it and the range.
bool WithinLimit(double x, const FieldLimit& limit, std::string& why);

}  // namespace ka
