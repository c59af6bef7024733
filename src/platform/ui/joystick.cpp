/*
 * Two on-screen controls that each follow a single pointer: a stick that feeds a direction to a
 * ControlInput, and a panel that measures how far a finger has dragged. A press stores the pointer
 * id, events of other pointers are then ignored, and disabling ends the hold. The stick pushes its
 * value out as events arrive, while the panel keeps positions for others to read.
 */
#include "platform/ui/joystick.h"

#include <algorithm>

#include "platform/data/registry.h"
#include "platform/input/control_input.h"

namespace ka {

// --- Joystick ---

float Joystick::RadiusPx() const {
  if (Radius > 0) return Radius * uiScale();
  // At least one pixel, so that an empty rectangle does not make OnPointerDrag divide by zero.
  return std::max(1.0f, std::min(screenRect().width(), screenRect().height()) * 0.5f);
}

void Joystick::Write() {
  if (ControlInput* c = Control.get()) {
    c->move = value_;
    // Release clears held_ before calling Write, so this also switches analog movement off again.
    if (AnalogMovement) c->analogMovement = held_;
  }
}

void Joystick::OnPointerDown(const PointerEvent& e) {
  if (held_) return;  // one finger per stick
  held_ = true;
  pointer_ = e.pointerId;
  center_ = Floating ? e.position : screenRect().center();
  // Treated as a drag at once: a press off the centre of a fixed stick already gives a value,
  // while a floating one starts at (0, 0).
  OnPointerDrag(e);
}

void Joystick::OnPointerDrag(const PointerEvent& e) {
  if (!held_ || e.pointerId != pointer_) return;
  // With a radius of 100 an offset of (30, 40) has length 0.5 and stays (0.3, 0.4); (300, 400) has
  // length 5 and shrinks to (0.6, 0.8).
  Vec2 d = (e.position - center_) / RadiusPx();
  float len = d.Length();
  if (len > 1) d = d / len;
  value_ = len < DeadZone ? Vec2{} : d;
  Write();
}

void Joystick::OnPointerUp(const PointerEvent& e) {
  if (!held_ || e.pointerId != pointer_) return;
  held_ = false;
  value_ = {};
  Write();
}

void Joystick::OnDisable() {
  // An idle stick writes nothing, so disabling it leaves a move set by other input alone.
  if (!held_) return;
  held_ = false;
  value_ = {};
  Write();
}

void Joystick::Draw(UiDrawList& list) {
  float r = RadiusPx();
  Vec2 c = held_ ? center_ : screenRect().center();
  list.Circle(c, r, BaseColor);
  list.Ring(c, r, std::max(1.0f, r * 0.04f), {KnobColor.r, KnobColor.g, KnobColor.b, BaseColor.a});
  list.Circle(c + value_ * r, r * KnobSize, KnobColor);
}

void Joystick::Reflect(TypeBuilder<Joystick>& t) {
  t.Field("Control", &Joystick::Control)
      .Field("Radius", &Joystick::Radius)
      .Field("DeadZone", &Joystick::DeadZone)
      .Field("Floating", &Joystick::Floating)
      .Field("AnalogMovement", &Joystick::AnalogMovement)
      .Field("BaseColor", &Joystick::BaseColor)
      .Field("KnobColor", &Joystick::KnobColor)
      .Field("KnobSize", &Joystick::KnobSize);
}

// --- DragPanel ---

Vec2 DragPanel::ConsumeStep() {
  // Each call moves the mark, so two readers would split the movement between them. frameDelta_ is
  // not affected.
  if (!dragging_) return {};
  Vec2 d = pos_ - lastStep_;
  lastStep_ = pos_;
  return d;
}

void DragPanel::OnPointerDown(const PointerEvent& e) {
  if (dragging_) return;
  dragging_ = true;
  pointer_ = e.pointerId;
  // All marks start at the press, so the first movement is not measured from where the previous
  // drag ended.
  press_ = pos_ = lastFrame_ = lastStep_ = e.position;
  frameDelta_ = {};
}

void DragPanel::OnPointerDrag(const PointerEvent& e) {
  if (!dragging_ || e.pointerId != pointer_) return;
  pos_ = e.position;
  frameDelta_ = pos_ - lastFrame_;
  lastFrame_ = pos_;
}

void DragPanel::OnPointerUp(const PointerEvent& e) {
  if (!dragging_ || e.pointerId != pointer_) return;
  dragging_ = false;
  frameDelta_ = {};
}

void DragPanel::OnDisable() {
  dragging_ = false;
  frameDelta_ = {};
}

void DragPanel::Reflect(TypeBuilder<DragPanel>& t) {
  t.Field("RaycastTarget", &DragPanel::RaycastTarget);
}

}  // namespace ka
