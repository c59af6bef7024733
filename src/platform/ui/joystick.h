#pragma once
#include <cstdint>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_widget.h"

namespace ka {

template <class T>
class TypeBuilder;
class ControlInput;

/// An on-screen stick. The finger that goes down on it is its own until lifted; while held, the
/// stick writes its value (x right, y forward, length up to 1) into Control's `move` every frame,
/// and (0, 0) once when released, so keyboard input is left alone while the stick is idle.
class Joystick : public UiWidget, public PointerHandler {
 public:
  Ref<ControlInput> Control;
  float Radius = 0;            ///< knob travel in reference pixels; 0: half the rectangle
  float DeadZone = 0.1f;       ///< values shorter than this read as (0, 0)
  bool Floating = false;       ///< the stick centres itself where the finger lands
  bool AnalogMovement = true;  ///< also sets Control's analogMovement while held
  ka::Color BaseColor{1, 1, 1, 0.25f};
  ka::Color KnobColor{1, 1, 1, 0.8f};
  float KnobSize = 0.45f;  ///< knob diameter as a fraction of the base

  /// The current value (x right, y up/forward), (0, 0) when idle.
  Vec2 value() const { return value_; }
  bool held() const { return held_; }
  int64_t pointerId() const { return pointer_; }

  void OnDisable() override;
  void Draw(UiDrawList& list) override;
  bool IsRaycastTarget() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;

  static void Reflect(TypeBuilder<Joystick>& t);

 private:
  float RadiusPx() const;
  void Write();
  Vec2 value_, center_;
  bool held_ = false;
  int64_t pointer_ = 0;
};

/// A screen area that follows a dragging finger: pointer down and up, the movement of each frame
/// and the movement since the last ConsumeStep (what a camera drag reads once per frame).
class DragPanel : public UiWidget, public PointerHandler {
 public:
  bool RaycastTarget = true;

  bool isDragging() const { return dragging_; }
  int64_t pointerId() const { return pointer_; }
  /// Movement of the dragging pointer during this frame (UI pixels); (0, 0) when idle.
  Vec2 frameDelta() const { return frameDelta_; }
  /// Movement since the previous call (or since the press); (0, 0) when idle.
  Vec2 ConsumeStep();
  Vec2 pressPosition() const { return press_; }
  Vec2 position() const { return pos_; }

  void OnDisable() override;
  bool IsRaycastTarget() const override { return RaycastTarget; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;

  static void Reflect(TypeBuilder<DragPanel>& t);

 private:
  bool dragging_ = false;
  int64_t pointer_ = 0;
  Vec2 press_, pos_, lastFrame_, lastStep_, frameDelta_;
};

}  // namespace ka
