#pragma once
// A fighter's attack hit box: a trigger volume switched on by the attack clips. Touching a
// hittable fighter it deals damage once per activation, knocks the victim down for kicks and
// uppercuts and freezes the attacker's animation for a moment (hit-stop); it also pushes props and
// lights dynamite.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ka {

template <class T>
class TypeBuilder;
class Collider;

class HitBoxDmg : public Component {
 public:
  int Damage = 20;
  bool Kick = false;
  bool KickJump = false;
  bool Uppercut = false;
  /// The attacking fighter's object.
  Ref<SceneObject> PlayerObj;

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void OnDisable() override;
  void OnDestroy() override;

  /// The hit-stop: the attacker's animation nearly stops for 0.1 s (0.2 s for a jump kick, which
  /// also switches off the attacker's controller and fighter component meanwhile).
  void PauseAnim();

  /// Kind of hit: 1 kick, 2 jump kick, 3 uppercut, 0 punch (derived at start).
  int typeHit() const { return TypeHit; }
  /// A hit-stop is under way.
  bool pausing() const { return pausing_; }

  static void Reflect(TypeBuilder<HitBoxDmg>& t);

 private:
  static int TypeOf(bool kick, bool kickJump, bool uppercut);
  Routine AnimSpeedReset(float pause);
  /// Ends the hit-stop now: playback speed 1 and back on what the pause switched off.
  void EndPause();

  int TypeHit = 0;
  bool pausing_ = false;
  bool disabledController_ = false;
  bool disabledPlayer_ = false;
  RoutineHandle reset_;
};

}  // namespace ka
