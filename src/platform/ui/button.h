#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_bindings.h"
#include "platform/ui/ui_widget.h"

namespace ka {

template <class T>
class TypeBuilder;

/// Clicked when a pointer that went down on it is lifted over it. The click calls the OnClick
/// bindings (see ui_bindings.h), then the listeners added by code.
class Button : public UiWidget, public PointerHandler {
 public:
  std::vector<Ref<SceneObject>> OnClickTargets;
  std::vector<std::string> OnClickCalls;
  std::vector<std::string> OnClickArgs;
  bool Interactable = true;

  /// Runs every binding and listener, as a click does.
  void Click();
  UiBindingList& onClick() { return onClick_; }
  /// Binds "Type.Operation" on `target` at run time; the handle removes it again.
  UiBindingList::Handle AddBinding(SceneObject& target, const std::string& call,
                                   const std::string& argument = {});
  UiBindingList::Handle AddListener(std::function<void()> listener);
  bool RemoveListener(UiBindingList::Handle handle) { return onClick_.Remove(handle); }

  void Awake() override;
  bool IsRaycastTarget() const override { return true; }
  void OnPointerUp(const PointerEvent& e) override;

  static void Reflect(TypeBuilder<Button>& t);

 private:
  UiBindingList onClick_;
};

/// A toggle: a click flips IsOn, shows or hides Checkmark and calls OnValueChanged with the new
/// state (an empty argument passes it to operations taking a bool).
class Toggle : public UiWidget, public PointerHandler {
 public:
  bool IsOn = false;
  Ref<SceneObject> Checkmark;
  std::vector<Ref<SceneObject>> OnValueChangedTargets;
  std::vector<std::string> OnValueChangedCalls;
  std::vector<std::string> OnValueChangedArgs;
  bool Interactable = true;

  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void Flip() { SetIsOn(!IsOn); }
  UiBindingList& onValueChanged() { return onChanged_; }

  void Awake() override;
  void OnEnable() override;
  bool IsRaycastTarget() const override { return true; }
  void OnPointerUp(const PointerEvent& e) override;

  static void Reflect(TypeBuilder<Toggle>& t);

 private:
  void ShowMark();
  UiBindingList onChanged_;
};

/// Held while a pointer stays down on it: OnPress when it goes down, OnRelease when it is lifted
/// anywhere (or the button is switched off while held).
class HoldButton : public UiWidget, public PointerHandler {
 public:
  std::vector<Ref<SceneObject>> OnPressTargets;
  std::vector<std::string> OnPressCalls;
  std::vector<std::string> OnPressArgs;
  std::vector<Ref<SceneObject>> OnReleaseTargets;
  std::vector<std::string> OnReleaseCalls;
  std::vector<std::string> OnReleaseArgs;
  bool Interactable = true;

  bool IsHeld() const { return held_; }
  /// Seconds the current (or last) hold has lasted, in unscaled time.
  float HeldTime() const;
  UiBindingList& onPress() { return onPress_; }
  UiBindingList& onRelease() { return onRelease_; }

  void Awake() override;
  void OnDisable() override;
  bool IsRaycastTarget() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;

  static void Reflect(TypeBuilder<HoldButton>& t);

 private:
  void Release();
  UiBindingList onPress_, onRelease_;
  bool held_ = false;
  int64_t pointer_ = 0;
  double pressedAt_ = 0, releasedAt_ = 0;
};

/// Writes a line to the log when called: lets scene data show that a control fired.
class LogMessage : public Component {
 public:
  std::string Prefix;
  void Write(const std::string& text);
  static void Reflect(TypeBuilder<LogMessage>& t);
};

}  // namespace ka
