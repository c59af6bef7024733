/*
 * A collision at bullet speed or a direct call lights the charge; the countdown routine then
 * releases the blast and switches the charge off.
 */
#include "hazards/dynamite.h"

#include "hazards/hit_physic.h"

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"

namespace ka {

void Dynamite::Activate() {
  if (Wick) Wick->SetActive(true);
  // The flag is set only if the routine really started.
  if (StartRoutine(ExplodeDelay())) lit_ = true;
}

Routine Dynamite::ExplodeDelay() {
  co_await Wait(TimeToExplode);
  if (SceneObject* blast = Explosion.get()) {
    blast->SetActive(true);
    // Detached in place before the charge goes inactive, since a child would be switched off along
    // with it.
    blast->SetParent(nullptr, true);
  }
  lit_ = false;
  // Ends every other countdown of this charge: nothing re-arms it.
  object().SetActive(false);
}

bool Dynamite::BulletFlag() const {
  const auto* prop = object().GetComponent<HitPhysic>();
  return prop && prop->Bullet;
}

void Dynamite::OnCollisionEnter(const Collision& /*collision*/) {
  if (BulletFlag()) Activate();
}

void Dynamite::Reflect(TypeBuilder<Dynamite>& t) {
  t.Field("TimeToExplode", &Dynamite::TimeToExplode)
      .Field("Explosion", &Dynamite::Explosion)
      .Field("Wick", &Dynamite::Wick)
      .Field("PlayerTagged", &Dynamite::PlayerTagged);
  t.Op("Activate", &Dynamite::Activate);
}

}  // namespace ka
