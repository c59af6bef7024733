#pragma once
// The slow-motion effect of knock-outs and blasts: after a short pause game time drops to 7.5 %
// of normal for a moment, with a sound and the chromatic-aberration tint. One sits on every
// fighter object and on every blast object.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/render/post_effect_volume.h"

namespace ka {

template <class T>
class TypeBuilder;

class Slowmo : public Component {
 public:
  static constexpr float kSlowScale = 0.075f;
  static constexpr float kNormalFixedStep = 0.02f;

  /// The object tagged "SlowMoSnd" (looked up at start; a designer value is replaced).
  Ref<SceneObject> Sound;

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Starts `SlowMoDelay`; its timing is fixed, the two values do not change it.
  void SlowMoActivate(float delay, float slowoff);
  /// Waits 0.3 s, slows time for 0.05 s of scaled time, then restores it.
  Routine SlowMoDelay();
  void SlowMoOn();
  void SlowMoOff();

  /// This effect has slowed time and not yet restored it.
  bool slowing() const { return slowing_; }
  PostEffectVolume* postProcVolume() const { return postProcVolume_.get(); }

  static void Reflect(TypeBuilder<Slowmo>& t);

 private:
  /// Puts normal time back when the effect goes away mid-run (respawn, restart, menu).
  void RestoreIfSlowing();
  void SetAberration(bool on);

  Ref<PostEffectVolume> postProcVolume_;
  bool slowing_ = false;
};

}  // namespace ka
