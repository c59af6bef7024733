/*
 * Looks up the allowed range of a component field and tests values against it. FindFieldLimit
 * scans a fixed table and returns a pointer into it, or null; WithinLimit takes a range and a
 * field value, breaks vectors and lists down into single numbers and passes them to the scalar
 * overload, which writes the message on failure. No state changes between calls.
 */
#include "platform/data/field_limits.h"

#include <cmath>
#include <cstdio>

namespace ka {

namespace {

// Only a "*" row consults `contains`; a row that names a type needs both names to match exactly.
struct Entry {
  std::string_view type;  ///< "*": any type
  std::string_view field;
  FieldLimit limit;
  bool contains = false;  ///< for "*": any field whose name contains `field`
};

constexpr FieldLimit kSize{0, 1e4, "m"};
constexpr FieldLimit kOffset{-1e5, 1e5, "m"};
// The lower bound is above zero, so a PhysicsBody mass of 0 or 0.0005 is refused, while the "*"
// row lets both through for other types.
constexpr FieldLimit kMass{1e-3, 1e5, "kg"};
constexpr FieldLimit kAngle{0, 180, "degrees"};

// The explicit rows come first: the first match wins.
constexpr Entry kTable[] = {
    {"PhysicsBody", "Mass", kMass},
    {"PhysicsBody", "Drag", {0, 1e3, "1/s"}},
    {"PhysicsBody", "AngularDrag", {0, 1e3, "1/s"}},
    {"PhysicsBody", "MaxAngularVelocity", {0, 1e4, "rad/s"}},
    {"BoxCollider", "Size", kSize},
    {"BoxCollider", "Center", kOffset},
    {"SphereCollider", "Radius", kSize},
    {"SphereCollider", "Center", kOffset},
    {"CapsuleCollider", "Radius", kSize},
    {"CapsuleCollider", "Height", kSize},
    {"CapsuleCollider", "Center", kOffset},
    {"MeshCollider", "Vertices", kOffset},
    {"MeshCollider", "Center", kOffset},
    {"CapsuleMover", "Radius", {0, 100, "m"}},
    {"CapsuleMover", "Height", {0, 100, "m"}},
    {"CapsuleMover", "SkinWidth", {0, 10, "m"}},
    {"CapsuleMover", "StepOffset", {0, 100, "m"}},
    {"CapsuleMover", "SlopeLimit", kAngle},
    {"CapsuleMover", "MinMoveDistance", {0, 100, "m"}},
    {"CapsuleMover", "Center", kOffset},
    {"ConeTwistJoint", "Swing1Limit", kAngle},
    {"ConeTwistJoint", "Swing2Limit", kAngle},
    {"ConeTwistJoint", "TwistLimit", kAngle},
    {"ConeTwistJoint", "Anchor", kOffset},
    {"HingeJoint", "Anchor", kOffset},
    {"HingeJoint", "LowerLimit", {-180, 180, "degrees"}},
    {"HingeJoint", "UpperLimit", {-180, 180, "degrees"}},
    // Game components name their masses and forces plainly ("UpForce", "PushForceMultiplier",
    // "ImpulseObjects"); these hold whatever type carries them.
    {"*", "Mass", {0, 1e5, "kg"}, true},
    {"*", "Force", {-1e7, 1e7, ""}, true},
    {"*", "Impulse", {-1e7, 1e7, ""}, true},
};

std::string Number(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

}  // namespace

// Matching is case-sensitive: "UpForce" falls under the "Force" row, "upforce" does not. The
// result points to static data, so it stays valid and must not be freed.
const FieldLimit* FindFieldLimit(std::string_view type, std::string_view field) {
  for (const Entry& e : kTable) {
    if (e.type == "*") {
      if (e.contains ? field.find(e.field) != std::string_view::npos : field == e.field)
        return &e.limit;
    } else if (e.type == type && e.field == field) {
      return &e.limit;
    }
  }
  return nullptr;
}

bool WithinLimit(double x, const FieldLimit& limit, std::string& why) {
  // NaN and infinity fail here; on success `why` keeps its old text.
  if (std::isfinite(x) && x >= limit.min && x <= limit.max) return true;
  // A mass of 200000 against kMass gives "200000 is outside the sane range 0.001 to 100000 kg".
  why = Number(x) + " is outside the sane range " + Number(limit.min) + " to " + Number(limit.max) +
        (limit.unit[0] ? std::string(" ") + limit.unit : std::string());
  return false;
}

bool WithinLimit(const FieldValue& value, FieldKind kind, const FieldLimit& limit,
                 std::string& why) {
  switch (kind) {
    case FieldKind::Int:
      return WithinLimit(static_cast<double>(value.i), limit, why);
    case FieldKind::Float:
      return WithinLimit(value.f, limit, why);
    case FieldKind::Vec2:
      return WithinLimit(value.v.x, limit, why) && WithinLimit(value.v.y, limit, why);
    case FieldKind::Vec3:
      // Evaluation stops at the first axis out of range, so `why` names that one number.
      return WithinLimit(value.v.x, limit, why) && WithinLimit(value.v.y, limit, why) &&
             WithinLimit(value.v.z, limit, why);
    case FieldKind::List:
      // Elements are judged by their own kind, not by `kind`, so nested lists recurse and an empty
      // list passes.
      for (const FieldValue& e : value.list)
        if (!WithinLimit(e, e.kind, limit, why)) return false;
      return true;
    default:
      return true;
  }
}

}  // namespace ka
