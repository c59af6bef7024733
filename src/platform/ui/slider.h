#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_bindings.h"
#include "platform/ui/ui_widget.h"

namespace ka {

template <class T>
class TypeBuilder;

/// A horizontal slider with a value from 0 (left) to 1 (right). A press jumps the handle to the
/// pointer and dragging moves it; every change calls OnValueChanged (an empty argument passes the
/// value), and lifting the pointer calls OnRelease. The track, fill and handle are drawn here.
class Slider : public UiWidget, public PointerHandler {
 public:
  float Value = 0;
  std::vector<Ref<SceneObject>> OnValueChangedTargets;
  std::vector<std::string> OnValueChangedCalls;
  std::vector<std::string> OnValueChangedArgs;
  std::vector<Ref<SceneObject>> OnReleaseTargets;
  std::vector<std::string> OnReleaseCalls;
  std::vector<std::string> OnReleaseArgs;
  bool Interactable = true;
  ka::Color BackgroundColor{0.15f, 0.15f, 0.2f, 0.9f};
  ka::Color FillColor{0.98f, 0.75f, 0.18f, 1};
  ka::Color HandleColor{1, 1, 1, 1};
  float TrackHeight = 16;  ///< reference pixels
  float HandleSize = 44;   ///< diameter, reference pixels

  float value() const { return Value; }
  /// Clamps to 0..1; calls OnValueChanged when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v) { Value = math::Clamp01(v); }
  bool dragging() const { return dragging_; }

  UiBindingList& onValueChanged() { return onChanged_; }
  UiBindingList& onRelease() { return onRelease_; }
  UiBindingList::Handle AddReleaseListener(std::function<void()> listener);
  UiBindingList::Handle AddValueChangedListener(std::function<void(float)> listener);

  /// The value a pointer at `position` (UI space) selects.
  float ValueAt(Vec2 position) const;

  void Awake() override;
  void OnDisable() override;
  void Draw(UiDrawList& list) override;
  bool IsRaycastTarget() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;

  static void Reflect(TypeBuilder<Slider>& t);

 private:
  UiBindingList onChanged_, onRelease_;
  bool dragging_ = false;
  int64_t pointer_ = 0;
};

}  // namespace ka
