#pragma once
#include "platform/core/component.h"

namespace ka {

/// Marks the point of a character model that the camera looks at (the upper back).
class CameraTarget : public Component {};

}  // namespace ka
