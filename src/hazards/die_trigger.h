#pragma once
// A kill volume: a fighter whose hip bone enters it is knocked out at once; for the human fighter
// the follow camera stops following until the respawn.
#include "platform/core/component.h"

namespace ka {

template <class T>
class TypeBuilder;
class Player;

class DieTrigger : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;

  static void Reflect(TypeBuilder<DieTrigger>& t);
};

/// The living fighter whose hip bone `hips` is ("Hips" tag and `Ragdoll` marker), or nullptr.
Player* LivingFighterOfHips(Collider& hips);
/// Knocks `fighter` out with `hazard` as the hitter and no impulse (hit kind -1, nobody's kill);
/// the human's follow camera stays where it is until the respawn.
void KnockOutByVolume(Player& fighter, SceneObject& hazard);

}  // namespace ka
