#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ka {

template <class T>
class TypeBuilder;

/// A fighter's input record. PlayerInput fills it for the human from the devices; the on-screen
/// joystick and buttons write it in touch mode; the locomotion controller reads it (and clears
/// `jump` in the air).
class ControlInput : public Component {
 public:
  Vec2 move;  ///< x: right, y: forward
  Vec2 look;  ///< x: yaw change, y: pitch change (mouse: degrees this frame; else per second)
  bool jump = false;
  bool sprint = false;
  bool analogMovement = false;  ///< the length of `move` scales the speed

  void MoveInput(Vec2 v) { move = v; }
  void LookInput(Vec2 v) { look = v; }
  void JumpInput(bool v) { jump = v; }
  void SprintInput(bool v) { sprint = v; }

  static void Reflect(TypeBuilder<ControlInput>& t);
};

}  // namespace ka
