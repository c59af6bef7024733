/*
 * Splits a kill volume into two steps that other hazards can share: finding the living fighter
 * behind a hip collider, and knocking that fighter out.
 */
#include "hazards/die_trigger.h"

#include "fighters/player.h"
#include "fighters/ragdoll.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"

namespace ka {

Player* LivingFighterOfHips(Collider& hips) {
  SceneObject& bone = hips.object();
  if (!bone.CompareTag("Hips")) return nullptr;
  auto* marker = bone.GetComponent<Ragdoll>();
  if (!marker || !marker->RootController) return nullptr;
  auto* fighter = marker->RootController->GetComponent<Player>();
  // A fighter already dead gives nullptr, so hips that enter again do not cause a second
  // knock-out.
  return fighter && !fighter->Dead ? fighter : nullptr;
}

void KnockOutByVolume(Player& fighter, SceneObject& hazard) {
  fighter.Death(&hazard, -1);
  fighter.CameraFollow(nullptr);
}

void DieTrigger::OnTriggerEnter(Collider& other) {
  if (Player* fighter = LivingFighterOfHips(other)) KnockOutByVolume(*fighter, object());
}

void DieTrigger::Reflect(TypeBuilder<DieTrigger>&) {}

}  // namespace ka
