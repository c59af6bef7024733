#pragma once
// A throwable charge. Once lit (by a blow, or by striking something at speed after a throw) it
// burns its wick for `TimeToExplode` seconds, then sets off its blast and disappears.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ka {

template <class T>
class TypeBuilder;
struct Collision;

class Dynamite : public Component {
 public:
  float TimeToExplode = 5;
  /// The blast object, an inactive child until the explosion.
  Ref<SceneObject> Explosion;
  /// The burning-wick effect, activated when lit.
  Ref<SceneObject> Wick;
  /// The human fighter was the last to handle the charge (struck it or threw it).
  bool PlayerTagged = false;

  /// Lights the charge. Each call starts its own countdown; the first to end explodes the charge,
  /// which ends the others with it.
  void Activate();
  /// Striking anything while the charge's own prop moves at bullet speed lights it.
  void OnCollisionEnter(const Collision& collision) override;

  /// Whether a countdown is running.
  bool lit() const { return lit_; }

  static void Reflect(TypeBuilder<Dynamite>& t);

 private:
  Routine ExplodeDelay();
  /// The `Bullet` flag of the charge's own hittable-prop component.
  bool BulletFlag() const;
  bool lit_ = false;
};

}  // namespace ka
