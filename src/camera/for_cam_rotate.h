#pragma once
// The touch orbit camera: turns the camera rig's pivot by the drag of one or more panels, yaw
// without limit and pitch within limits, both smoothed. In keyboard-and-mouse mode it switches
// itself off and the locomotion controller's mouse-look turns the camera instead.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/ui/pointer_events.h"

namespace ka {

template <class T>
class TypeBuilder;
class Slider;

/// A screen area that turns the camera while a pointer is pressed on it.
class Rotation_Panel : public Component, public PointerHandler {
 public:
  bool isDragging = false;

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerDrag(const PointerEvent& e) override;
  /// The pointer's movement since the previous call, as (dx, dy, 0) in screen pixels (y up).
  Vec3 MY_GetAngle();

  static void Reflect(TypeBuilder<Rotation_Panel>& t);

 private:
  Vec3 _rotateAngle;
  Vec2 _lastPos;
  PointerEvent _pointer;
};

class ForCamRotate : public Component {
 public:
  /// When set, its slider value becomes the sensitivity every frame.
  Ref<Slider> SliderSens;
  Ref<SceneObject> Pivot;
  /// Drag sensitivity; 0 switches the whole step off.
  float _mouseSensivity = 0;
  /// Target pitch, degrees; its value at start is the starting pitch.
  float _RotatingX = 0;
  /// Target yaw, degrees, with the sign reversed.
  float _RotatingY = 0;
  float smoothTime = 0.1f;
  std::vector<Ref<Rotation_Panel>> rotatingPanel;
  float TiltMax = 0;
  /// The pitch never goes below −TiltMin.
  float TiltMin = 0;

  void Awake() override;
  void Start() override;
  void Update() override;

  float currentRotatingX() const { return _currentRotatingX; }
  float currentRotatingY() const { return _currentRotatingY; }

  static void Reflect(TypeBuilder<ForCamRotate>& t);

 private:
  float _currentRotatingX = 0, _currentRotatingY = 0;
  float _velocityX = 0, _velocityY = 0;
};

}  // namespace ka
