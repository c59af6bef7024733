/*
 * Turns a camera pivot by pointer drags on screen panels. A panel records its press and the latest
 * pointer position; once a frame the camera component takes the movement since its last read from
 * each dragged panel, adds it to a target pitch and yaw, and eases the current angles towards them
 * before writing the pivot.
 */
#include "camera/for_cam_rotate.h"

#include "fighters/player.h"
#include "locomotion/critical_damp.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/ui/slider.h"

namespace ka {

void Rotation_Panel::OnPointerDown(const PointerEvent& e) {
  _pointer = e;
  isDragging = true;
  // Measuring starts at the press, so the first read does not jump from where an earlier drag
  // ended.
  _lastPos = e.position;
}

void Rotation_Panel::OnPointerUp(const PointerEvent&) {
  isDragging = false;
  _rotateAngle = Vec3{};
}

void Rotation_Panel::OnPointerDrag(const PointerEvent& e) {
  // Only the press that started the drag moves this panel.
  if (isDragging && e.pointerId == _pointer.pointerId) _pointer.position = e.position;
}

// Reading uses the movement up: a second call before the pointer moves again returns zero, so a
// panel serves one reader.
Vec3 Rotation_Panel::MY_GetAngle() {
  const Vec2 now = _pointer.position;
  _rotateAngle = Vec3{now.x - _lastPos.x, now.y - _lastPos.y, 0.0f};
  _lastPos = now;
  return _rotateAngle;
}

void Rotation_Panel::Reflect(TypeBuilder<Rotation_Panel>& t) {
  t.Field("isDragging", &Rotation_Panel::isDragging);
}

void ForCamRotate::Awake() {
  if (Player::PcControls) setEnabled(false);
}

// Current and target angles start equal, so the camera does not swing on the first frames.
void ForCamRotate::Start() {
  _RotatingY = -transform().eulerAngles().y;
  _currentRotatingX = _RotatingX;
  _currentRotatingY = _RotatingY;
}

void ForCamRotate::Update() {
  if (_mouseSensivity == 0.0f) return;
  const float k = _mouseSensivity / 100.0f;
  for (auto& panel : rotatingPanel) {
    if (!panel || !panel->isDragging) continue;
    const Vec3 d = panel->MY_GetAngle();
    // A sensitivity of 50 makes k 0.5, so a drag of 10 pixels up lowers the pitch target by 5
    // degrees.
    _RotatingX = math::Clamp(_RotatingX - d.y * k, -TiltMin, TiltMax);
    _RotatingY = _RotatingY - d.x * k;
  }
  const float dt = world().time().deltaTime;
  _currentRotatingX = CriticalDamp(_currentRotatingX, _RotatingX, _velocityX, smoothTime, dt);
  _currentRotatingY = CriticalDamp(_currentRotatingY, _RotatingY, _velocityY, smoothTime, dt);
  if (Pivot) {
    const Vec3 e = Pivot->eulerAngles();
    Pivot->setEulerAngles(Vec3{e.x, -_currentRotatingY, e.z});
    // The local angles are read only after the world yaw is written, because that write changes
    // them.
    const Vec3 l = Pivot->localEulerAngles();
    Pivot->setLocalEulerAngles(Vec3{_currentRotatingX, l.y, l.z});
  }
  // Read last, so a new slider value takes effect on the next frame.
  if (SliderSens) _mouseSensivity = SliderSens->value();
}

void ForCamRotate::Reflect(TypeBuilder<ForCamRotate>& t) {
  using C = ForCamRotate;
  t.Field("SliderSens", &C::SliderSens)
      .Field("Pivot", &C::Pivot)
      .Field("_mouseSensivity", &C::_mouseSensivity)
      .Field("_RotatingX", &C::_RotatingX)
      .Field("_RotatingY", &C::_RotatingY)
      .Field("smoothTime", &C::smoothTime)
      .Field("rotatingPanel", &C::rotatingPanel)
      .Field("TiltMax", &C::TiltMax)
      .Field("TiltMin", &C::TiltMin);
}

}  // namespace ka
