/*
 * Keeps the taken state in the colliders themselves: TakeItem switches them off, Available looks
 * for one that is on, and RespawnDelay switches them on again after the wait.
 */
#include "hazards/items.h"

#include "platform/audio/sound_source.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"

namespace ka {

void Items::Start() {
  m_AudioSource = object().GetComponent<SoundSource>();
}

bool Items::Available() const {
  for (Collider* c : object().GetComponents<Collider>())
    if (c->enabled()) return true;
  return false;
}

bool Items::TakeItem() {
  // Two colliders of one fighter, or two fighters, in one physics step: the first takes it.
  if (!Available()) return false;
  // Comes before the other steps, since it is what makes a second call return false.
  SetCollidersEnabled(false);
  if (ItemModel) ItemModel->SetActive(false);
  StartRoutine(RespawnDelay());
  HealSound();
  return true;
}

Routine Items::RespawnDelay() {
  co_await Wait(TimeToRespawn);
  SetCollidersEnabled(true);
  if (ItemModel) ItemModel->SetActive(true);
}

void Items::HealSound() {
  if (HealSnd.empty() || !m_AudioSource) return;
  m_AudioSource->Clip = HealSnd;
  m_AudioSource->PlayOneShot(HealSnd);
}

// Treats all colliders of the object alike, so one that was off before the medkit was taken is on
// after the respawn.
void Items::SetCollidersEnabled(bool on) {
  for (Collider* c : object().GetComponents<Collider>()) c->setEnabled(on);
}

void Items::Reflect(TypeBuilder<Items>& t) {
  t.Field("TimeToRespawn", &Items::TimeToRespawn)
      .Field("ItemModel", &Items::ItemModel)
      .Field("HealSnd", &Items::HealSnd);
  t.Op("TakeItem", &Items::TakeItemByName).Op("HealSound", &Items::HealSound);
}

}  // namespace ka
