/*
 * Turns pointer positions on a horizontal track into a value from 0 to 1 and passes it to bindings
 * and listeners. Awake fills the two binding lists from the scene data; presses and drags go
 * through ValueAt to SetValue, which notifies on a change, and lifting the pointer fires the
 * release list. ValueAt and Draw compute the same inset and must stay in step, or the handle would
 * drift from the pointer.
 */
#include "platform/ui/slider.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace ka {

void Slider::Awake() {
  // Clamped in place rather than through SetValue, so that loading does not notify.
  Value = math::Clamp01(Value);
  std::vector<std::string> errors;
  onChanged_.SetFromData(world().registry(), OnValueChangedTargets, OnValueChangedCalls,
                         OnValueChangedArgs, "OnValueChanged", errors);
  onRelease_.SetFromData(world().registry(), OnReleaseTargets, OnReleaseCalls, OnReleaseArgs,
                         "OnRelease", errors);
  DataErrors(errors);
}

void Slider::SetValue(float v) {
  v = math::Clamp01(v);
  // Besides saving calls while the pointer rests, this stops the recursion when a listener sets
  // the same value again.
  if (v == Value) return;
  Value = v;
  FieldValue fv = FieldValue::Float(v);
  onChanged_.Invoke(world().registry(), &fv);
}

UiBindingList::Handle Slider::AddReleaseListener(std::function<void()> listener) {
  // The list hands the value to its listeners; the wrapper drops it.
  return onRelease_.AddListener([l = std::move(listener)](float) { l(); });
}

UiBindingList::Handle Slider::AddValueChangedListener(std::function<void(float)> listener) {
  return onChanged_.AddListener(std::move(listener));
}

float Slider::ValueAt(Vec2 position) const {
  // The handle's centre travels between the ends inset by its radius, so both ends are reachable
  // with the handle fully on the track.
  const UiRectPx& r = screenRect();
  // The cap at a quarter of the width leaves a span of at least half. A track 200 wide with a
  // handle of 44 has an inset of 22 and a span of 156, so a pointer 100 from the left gives 78 /
  // 156 = 0.5.
  float inset = std::min(HandleSize * uiScale() * 0.5f, r.width() * 0.25f);
  float span = r.width() - 2 * inset;
  // A track without width keeps its value instead of dividing by zero.
  if (span <= 0) return Value;
  return math::Clamp01((position.x - r.min.x - inset) / span);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  if (!Interactable || dragging_) return;
  dragging_ = true;
  pointer_ = e.pointerId;
  SetValue(ValueAt(e.position));
}

void Slider::OnPointerDrag(const PointerEvent& e) {
  if (dragging_ && e.pointerId == pointer_) SetValue(ValueAt(e.position));
}

void Slider::OnPointerUp(const PointerEvent& e) {
  if (!dragging_ || e.pointerId != pointer_) return;
  // Cleared before the calls, so that listeners already see the drag as ended.
  dragging_ = false;
  FieldValue fv = FieldValue::Float(Value);
  onRelease_.Invoke(world().registry(), &fv);
}

void Slider::OnDisable() {
  // Ends the drag without calling the release list; a later lift of that pointer is ignored.
  dragging_ = false;
}

void Slider::Draw(UiDrawList& list) {
  const UiRectPx& r = screenRect();
  float s = uiScale();
  float inset = std::min(HandleSize * s * 0.5f, r.width() * 0.25f);
  float th = std::min(TrackHeight * s, r.height());
  float cy = r.center().y;
  UiRectPx track{{r.min.x + inset * 0.5f, cy - th * 0.5f},
                 {r.max.x - inset * 0.5f, cy + th * 0.5f}};
  list.Rect(track, BackgroundColor, th * 0.5f);
  float hx = r.min.x + inset + (r.width() - 2 * inset) * Value;
  // At least as wide as the track is high, so the rounded ends keep their shape at small values.
  UiRectPx fill{track.min, {std::max(hx, track.min.x + th), track.max.y}};
  if (Value > 0) list.Rect(fill, FillColor, th * 0.5f);
  float hr = std::min(HandleSize * s * 0.5f, r.height() * 0.5f);
  ka::Color handle = dragging_ ? ka::Color{HandleColor.r * 0.85f, HandleColor.g * 0.85f,
                                           HandleColor.b * 0.85f, HandleColor.a}
                               : HandleColor;
  // The dark disc is slightly larger than the handle drawn over it and shows as a rim.
  list.Circle({hx, cy}, hr, {0, 0, 0, 0.35f * handle.a});
  list.Circle({hx, cy}, hr * 0.86f, handle);
}

void Slider::Reflect(TypeBuilder<Slider>& t) {
  t.Field("Value", &Slider::Value)
      .Field("OnValueChangedTargets", &Slider::OnValueChangedTargets)
      .Field("OnValueChangedCalls", &Slider::OnValueChangedCalls)
      .Field("OnValueChangedArgs", &Slider::OnValueChangedArgs)
      .Field("OnReleaseTargets", &Slider::OnReleaseTargets)
      .Field("OnReleaseCalls", &Slider::OnReleaseCalls)
      .Field("OnReleaseArgs", &Slider::OnReleaseArgs)
      .Field("Interactable", &Slider::Interactable)
      .Field("BackgroundColor", &Slider::BackgroundColor)
      .Field("FillColor", &Slider::FillColor)
      .Field("HandleColor", &Slider::HandleColor)
      .Field("TrackHeight", &Slider::TrackHeight)
      .Field("HandleSize", &Slider::HandleSize);
  t.Op("SetValue", &Slider::SetValue);
}

}  // namespace ka
