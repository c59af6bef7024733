#pragma once
// The blast of a charge: a trigger volume that lives for 0.2 s after the explosion, hurting and
// flinging every fighter that enters it and pushing loose bodies away from its centre.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ka {

template <class T>
class TypeBuilder;
class Collider;
class Player;
class PhysicsBody;

class Explosion : public Component {
 public:
  static constexpr float kBlastDamage = 40;
  static constexpr float kLiveSeconds = 0.2f;

  /// The charge this blast belongs to (an object carrying a `Dynamite`).
  Ref<SceneObject> Dynamite;

  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  /// The push on a fighter, on its body bone.
  void ImpulsePlayer(Player& player);
  /// The push on a loose body.
  void ImpulseObjects(PhysicsBody& Object);

  static void Reflect(TypeBuilder<Explosion>& t);

 private:
  Routine ExplosionOffDelay();
  /// Unit vector from the blast to `target`; zero when they (nearly) coincide.
  Vec3 Outward(Vec3 target) const;
  /// A bone of a fighter this blast has already flung through its body bone.
  bool BoneOfFlungFighter(const SceneObject& o) const;

  std::vector<Ref<SceneObject>> flung_;
};

}  // namespace ka
