/*
 * Ties the hazard component classes to the names by which the registry knows them.
 */
#include "hazards/register.h"

#include "hazards/car_hit.h"
#include "hazards/car_loop_mover.h"
#include "hazards/debris_off.h"
#include "hazards/die_trigger.h"
#include "hazards/dynamite.h"
#include "hazards/explosion.h"
#include "hazards/hit_physic.h"
#include "hazards/items.h"
#include "hazards/level_bounds.h"
#include "hazards/props_break.h"
#include "hazards/slowmo.h"
#include "hazards/water_trigger.h"
#include "platform/data/registry.h"

namespace ka {
// The name is given apart from the class, so renaming a class does not change its registered name.
// A new hazard component needs its include and an Add line here.
void RegisterHazardTypes(Registry& registry) {
  registry.Add<Dynamite>("Dynamite");
  registry.Add<Slowmo>("Slowmo");
  registry.Add<Explosion>("Explosion");
  registry.Add<HitPhysic>("HitPhysic");
  registry.Add<Props_Break>("Props_Break");
  registry.Add<DebrisOff>("DebrisOff");
  registry.Add<CarHit>("CarHit");
  registry.Add<CarLoopMover>("CarLoopMover");
  registry.Add<DieTrigger>("DieTrigger");
  registry.Add<WaterTrigger>("WaterTrigger");
  registry.Add<Items>("Items");
  registry.Add<LevelBounds>("LevelBounds");
}
}  // namespace ka
