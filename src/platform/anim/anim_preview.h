#pragma once
// The animation viewer's stand-in for a fighter: it walks the graph on its object through every
// state of every layer in turn (sweeping blend parameters across their range) and answers the
// fighter's clip events by writing them to the log, raising and dropping the overlay layers the
// way the fighter's own operations would.
#include <string>

#include "platform/core/component.h"

namespace ka {

class AnimationGraph;
template <class T>
class TypeBuilder;

class AnimPreview : public Component {
 public:
  float Interval = 1.5f;  ///< seconds each state is shown
  std::string State;      ///< when set, only this state is shown, over and over
  bool LogEvents = true;

  void Start() override;
  void Update() override;

  /// The step being shown, "layer/state".
  const std::string& current() const { return current_; }
  int eventsSeen() const { return eventsSeen_; }

  static void Reflect(TypeBuilder<AnimPreview>& t);

  // The fighter's clip events.
  void LeftPunchCol() { Note("LeftPunchCol", 1); }
  void RightPunchCol() { Note("RightPunchCol", 1); }
  void KickCol() { Note("KickCol", 1); }
  void KickJumpCol() { Note("KickJumpCol", 1); }
  void UppercutCol() { Note("UppercutCol", 1); }
  void OffHitBoxes() { Note("OffHitBoxes", 1); }
  void CanMove() { Note("CanMove", 1); }
  void MoveForwardStart() { Note("MoveForwardStart", 1); }
  void MoveForwardEnd() { Note("MoveForwardEnd", 1); }
  void StaminaDodge() { Note("StaminaDodge", 1); }
  void IFramesOff() { Note("IFramesOff", 1); }
  void ThrowProjectile() { Note("ThrowProjectile", 1); }
  void NormalWalk();
  void LayerTopOn();
  void LayerTopOff();
  void LayerTopGrabOff();
  void OnFootstep(float weight) { Note("OnFootstep", weight); }
  void OnLand(float weight) { Note("OnLand", weight); }

 private:
  void Show(int step);
  void Note(const char* op, float weight);
  AnimationGraph* graph_ = nullptr;
  int step_ = -1;
  float elapsed_ = 0;
  int blendParam_ = -1;
  float blendFrom_ = 0, blendTo_ = 0;
  std::string current_;
  std::string shownState_;
  int shownLayer_ = 0;
  bool shownLoops_ = false;
  float lastTime_ = 0;
  int eventsSeen_ = 0;
};

}  // namespace ka
