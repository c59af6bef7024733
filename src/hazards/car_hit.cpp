/*
 * On contact, follows the collider's marker to the fighter at its root, empties its HP, then calls
 * the knock-out and the impulse in that order. Colliders without a marker or root are ignored.
 */
#include "hazards/car_hit.h"

#include "fighters/player.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"

namespace ka {

void CarHit::OnTriggerEnter(Collider& other) {
  auto* marker = other.object().GetComponent<CharacterCollision>();
  if (!marker || !marker->PlayerRoot) return;
  auto* fighter = marker->PlayerRoot->GetComponent<Player>();
  if (!fighter) return;
  fighter->HP = 0;
  fighter->Death(&object(), 4);
  fighter->ImpulseByObject(object().forward(), 80.0f, 10.0f);
}

void CarHit::Reflect(TypeBuilder<CarHit>&) {}

}  // namespace ka
