#pragma once
// Pointer events of the screen-space UI. A pointer is the mouse (id kMousePointerId) or one finger
// (its SDL finger id). Positions are screen pixels with the origin at the bottom-left corner and
// y growing upwards, so that dragging up gives a positive dy (the camera's drag maths relies on
// it); the UI converts from the window's top-left input coordinates once, on the way in.
#include <cstdint>

#include "platform/core/math.h"

namespace ka {

/// The left mouse button as a pointer; fingers use their own (non-negative) ids.
inline constexpr int64_t kMousePointerId = -1;

struct PointerEvent {
  int64_t pointerId = kMousePointerId;
  Vec2 position;       ///< where the pointer is now
  Vec2 pressPosition;  ///< where it went down
};

/// Any component may also derive from this: when a pointer goes down on the component's UI
/// object, every such component of that object receives OnPointerDown, and the same components
/// receive OnPointerUp when that pointer is lifted. While the pointer is held,
/// UiSystem::PointerPosition(pointerId) gives its current position.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  /// Once per frame while the pointer is held, after it moved (or not) in that frame.
  virtual void OnPointerDrag(const PointerEvent&) {}
};

}  // namespace ka
