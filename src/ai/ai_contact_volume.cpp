#include "ai/ai_contact_volume.h"

#include "ai/ai_character_control.h"
#include "fighters/player.h"
#include "platform/data/registry.h"

namespace ka {

void AIContactVolume::Awake() {
  if (!Brain) Brain = object().GetComponentInParent<AICharacterControl>();
}

void AIContactVolume::OnTriggerEnter(Collider& other) {
  if (Brain) Brain->ContactEnter(other);
}

void AIContactVolume::OnTriggerStay(Collider& other) {
  if (Brain) Brain->ContactStay(other);
}

void AIContactVolume::OnTriggerExit(Collider& other) {
  if (Brain) Brain->ContactExit(other);
  // The volume is the fighter's reach: the fighter forgets a grabbable object that leaves it.
  if (auto* fighter = object().GetComponentInParent<Player>()) fighter->OnTriggerExit(other);
}

void AIContactVolume::Reflect(TypeBuilder<AIContactVolume>& t) {
  t.Field("Brain", &AIContactVolume::Brain);
}

}  // namespace ka
