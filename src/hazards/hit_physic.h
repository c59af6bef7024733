#pragma once
// A prop that fighters can strike, pick up and throw. While it flies at `SpeedToBullet` or faster
// it is a bullet: striking a fighter hurts in proportion to its speed, knocks the fighter down and
// may break the prop into debris. A fighter's blow pops it up and away.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;
class PhysicsBody;
class Player;

class HitPhysic : public Component {
 public:
  /// True while the prop moves at `SpeedToBullet` or faster (measured every frame).
  bool Bullet = false;
  /// The grab and throw steps switch the prop's collision detection when set.
  bool NeedGuaranteedHit = false;
  float SpeedToBullet = 5;
  float Speed = 0;
  /// Scales the knock-back of a struck fighter; values below 1 count as 1.
  float PushForceMultiplier = 1;
  bool Breakable = false;
  /// The broken version, an inactive child until the break.
  Ref<SceneObject> BreakObj;
  /// The pieces of `BreakObj` that the break pushes.
  std::vector<Ref<PhysicsBody>> Debris;
  /// The fighter who last struck or threw the prop; a knock-out it causes is credited to them.
  Ref<SceneObject> HittedCharacter;

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;

  /// A fighter's blow: `HitedChar` is the striking fighter's object.
  void ImpulseByHit(SceneObject* HitedChar);
  void CheckSpeed();
  void CheckDirection();
  /// Breaks the prop now (at most once).
  void BreakThis();

  /// The direction of motion of the last measurement (zero when at rest).
  Vec3 direction() const { return Direction; }
  bool broken() const { return broken_; }

  static void Reflect(TypeBuilder<HitPhysic>& t);

 private:
  PhysicsBody* Body();

  Ref<PhysicsBody> RBody;
  Vec3 Direction;
  bool broken_ = false;
  Ref<Player> lastStruck_;
  uint64_t lastStrikeFrame_ = 0;
};

}  // namespace ka
