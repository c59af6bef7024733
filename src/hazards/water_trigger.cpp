#include "hazards/water_trigger.h"

#include "fighters/player.h"
#include "hazards/die_trigger.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"

namespace ka {

void WaterTrigger::OnTriggerEnter(Collider& other) {
  if (Splash && LivingFighterOfHips(other))
    world().Instantiate(*Splash, other.object().position(), Quat::Identity());
  SwitchCheckpoint(other, false);
}

void WaterTrigger::OnTriggerExit(Collider& other) {
  SwitchCheckpoint(other, true);
}

void WaterTrigger::SwitchCheckpoint(Collider& other, bool on) {
  // The waypoint marker belongs to the AI code, which builds on this one: known by its name.
  for (auto& c : other.object().components())
    if (c->typeName() == "Checkpoint") c->setEnabled(on);
}

void WaterTrigger::Reflect(TypeBuilder<WaterTrigger>& t) {
  t.Field("Splash", &WaterTrigger::Splash);
}

}  // namespace ka
