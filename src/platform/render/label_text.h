#pragma once
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render_system.h"

namespace ka {

/// Appends the quads of `text` (printable ASCII; other bytes show as '?') centred on `centre`,
/// in the plane of `right` and `up`, capital letters `size` metres tall.
void AppendLabelText(const std::string& text, Vec3 centre, Vec3 right, Vec3 up, float size,
                     Color color, bool outline, std::vector<LabelQuad>& out);

}  // namespace ka
