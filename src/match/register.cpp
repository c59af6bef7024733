/*
 * Enters the match code's four component types in the registry it is given, under names equal to
 * their class names.
 */
#include "match/register.h"

#include "match/game_manager.h"
#include "match/spawner.h"
#include "match/start_countdown.h"
#include "match/start_timer.h"
#include "platform/data/registry.h"

namespace ka {
void RegisterMatchTypes(Registry& registry) {
  registry.Add<GameManager>("GameManager");
  registry.Add<Spawner>("Spawner");
  registry.Add<StartTimer>("StartTimer");
  registry.Add<StartCountdown>("StartCountdown");
}
}  // namespace ka
