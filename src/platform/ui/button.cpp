/*
 * Connects three pointer controls to lists of bindings, and adds a component that writes log
 * lines. Awake builds each list from the control's scene fields and reports bad entries together
 * through DataErrors. After that a pointer event passes the control's checks, updates its state
 * and ends in Invoke on the list. A plain click carries no value, while a toggle sends its new
 * state and a hold sends true on press and false on release.
 */
#include "platform/ui/button.h"

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace ka {

// --- Button ---

void Button::Awake() {
  std::vector<std::string> errors;
  onClick_.SetFromData(world().registry(), OnClickTargets, OnClickCalls, OnClickArgs, "OnClick",
                       errors);
  DataErrors(errors);
}

void Button::Click() {
  // Interactable is not checked here but in OnPointerUp, so a call from code or through the
  // registered operation runs the bindings even while the button ignores pointers.
  onClick_.Invoke(world().registry(), nullptr);
}

UiBindingList::Handle Button::AddBinding(SceneObject& target, const std::string& call,
                                         const std::string& argument) {
  std::string error;
  auto h = onClick_.Add(world().registry(), UiBinding{Ref<SceneObject>(&target), call, argument},
                        &error);
  // A bad binding is reported against the OnClickCalls field, though it came from code, and the
  // handle is returned either way.
  if (!error.empty()) DataError("OnClickCalls", error);
  return h;
}

UiBindingList::Handle Button::AddListener(std::function<void()> listener) {
  // The list hands its listeners a float; a click has no value to give, so the wrapper drops it.
  return onClick_.AddListener([l = std::move(listener)](float) { l(); });
}

void Button::OnPointerUp(const PointerEvent& e) {
  // A pointer lifted outside the rectangle does nothing, so sliding off before letting go cancels
  // the click.
  if (!Interactable || !isActiveAndEnabled()) return;
  if (screenRect().Contains(e.position)) Click();
}

void Button::Reflect(TypeBuilder<Button>& t) {
  t.Field("OnClickTargets", &Button::OnClickTargets)
      .Field("OnClickCalls", &Button::OnClickCalls)
      .Field("OnClickArgs", &Button::OnClickArgs)
      .Field("Interactable", &Button::Interactable);
  t.Op("Click", &Button::Click);
}

// --- Toggle ---

void Toggle::Awake() {
  std::vector<std::string> errors;
  onChanged_.SetFromData(world().registry(), OnValueChangedTargets, OnValueChangedCalls,
                         OnValueChangedArgs, "OnValueChanged", errors);
  DataErrors(errors);
}

void Toggle::OnEnable() {
  // IsOn may have been set as a field, without passing through a setter, so the mark is brought
  // into line whenever the toggle is enabled.
  ShowMark();
}

void Toggle::ShowMark() {
  // Checkmark is optional, and SetActive is called only when its state really differs.
  if (Checkmark && Checkmark->activeSelf() != IsOn) Checkmark->SetActive(IsOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  IsOn = on;
  ShowMark();
}

void Toggle::SetIsOn(bool on) {
  // Setting the current value notifies nobody. This also ends the loop when a binding sets the
  // same toggle to the value it has just been given.
  if (on == IsOn) return;
  // State and mark change before the bindings run, so a binding that reads IsOn sees the new
  // value.
  SetIsOnWithoutNotify(on);
  FieldValue v = FieldValue::Bool(on);
  onChanged_.Invoke(world().registry(), &v);
}

void Toggle::OnPointerUp(const PointerEvent& e) {
  if (!Interactable || !isActiveAndEnabled()) return;
  if (screenRect().Contains(e.position)) Flip();
}

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
  t.Field("IsOn", &Toggle::IsOn)
      .Field("Checkmark", &Toggle::Checkmark)
      .Field("OnValueChangedTargets", &Toggle::OnValueChangedTargets)
      .Field("OnValueChangedCalls", &Toggle::OnValueChangedCalls)
      .Field("OnValueChangedArgs", &Toggle::OnValueChangedArgs)
      .Field("Interactable", &Toggle::Interactable);
  t.Op("SetIsOn", &Toggle::SetIsOn).Op("Flip", &Toggle::Flip);
}

// --- HoldButton ---

void HoldButton::Awake() {
  std::vector<std::string> errors;
  onPress_.SetFromData(world().registry(), OnPressTargets, OnPressCalls, OnPressArgs, "OnPress",
                       errors);
  onRelease_.SetFromData(world().registry(), OnReleaseTargets, OnReleaseCalls, OnReleaseArgs,
                         "OnRelease", errors);
  DataErrors(errors);
}

float HoldButton::HeldTime() const {
  // While held the end is now, afterwards it is the release time: pressed at 12.0 and released at
  // 12.5 stays 0.5. Before the first press both times are 0, which gives 0. The subtraction is
  // done in double, and only the short difference is narrowed to float.
  double end = held_ ? world().time().realtimeSinceStartup : releasedAt_;
  return static_cast<float>(end - pressedAt_);
}

void HoldButton::OnPointerDown(const PointerEvent& e) {
  // The first pointer owns the hold; a second finger landing on the button is ignored until the
  // release.
  if (!Interactable || held_) return;
  held_ = true;
  pointer_ = e.pointerId;
  // Set before Invoke, so a press binding that asks for HeldTime does not measure from the
  // previous press.
  pressedAt_ = world().time().realtimeSinceStartup;
  FieldValue v = FieldValue::Bool(true);
  onPress_.Invoke(world().registry(), &v);
}

void HoldButton::OnPointerUp(const PointerEvent& e) {
  // Only the owning pointer ends the hold, wherever it is lifted. Interactable is not consulted,
  // so switching it off during a hold cannot block the release.
  if (held_ && e.pointerId == pointer_) Release();
}

void HoldButton::OnDisable() {
  // A control switched off under a finger must not stay held (the fighter would block forever).
  if (held_) Release();
}

void HoldButton::Release() {
  // Cleared before the bindings run: if one of them disables this button, OnDisable finds nothing
  // held and OnRelease is not sent twice.
  held_ = false;
  releasedAt_ = world().time().realtimeSinceStartup;
  FieldValue v = FieldValue::Bool(false);
  onRelease_.Invoke(world().registry(), &v);
}

void HoldButton::Reflect(TypeBuilder<HoldButton>& t) {
  t.Field("OnPressTargets", &HoldButton::OnPressTargets)
      .Field("OnPressCalls", &HoldButton::OnPressCalls)
      .Field("OnPressArgs", &HoldButton::OnPressArgs)
      .Field("OnReleaseTargets", &HoldButton::OnReleaseTargets)
      .Field("OnReleaseCalls", &HoldButton::OnReleaseCalls)
      .Field("OnReleaseArgs", &HoldButton::OnReleaseArgs)
      .Field("Interactable", &HoldButton::Interactable);
}

// --- LogMessage ---

void LogMessage::Write(const std::string& text) {
  Log(Prefix + text);
}

void LogMessage::Reflect(TypeBuilder<LogMessage>& t) {
  t.Field("Prefix", &LogMessage::Prefix);
  t.Op("Write", &LogMessage::Write);
}

}  // namespace ka
