/*
 * Adds the fighter components to the registry, each under a string equal to its class name. The
 * string is a separate literal, so renaming a class leaves the registered name as it was.
 */
#include "fighters/register.h"

#include "fighters/character_init.h"
#include "fighters/grab_zone.h"
#include "fighters/hit_box_dmg.h"
#include "fighters/player.h"
#include "fighters/ragdoll.h"
#include "platform/data/registry.h"

namespace ka {

void RegisterFighterTypes(Registry& registry) {
  registry.Add<CharacterInit>("CharacterInit");
  registry.Add<Ragdoll>("Ragdoll");
  registry.Add<Player>("Player");
  registry.Add<KillCoins>("KillCoins");
  registry.Add<CharacterCollision>("CharacterCollision");
  registry.Add<Grabbed>("Grabbed");
  registry.Add<GrabZone>("GrabZone");
  registry.Add<HitBoxDmg>("HitBoxDmg");
}

}  // namespace ka
