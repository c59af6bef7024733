/*
 * Forwards stop and start requests to the game manager and does nothing when no manager is set.
 */
#include "match/start_timer.h"

#include "match/game_manager.h"
#include "platform/data/registry.h"

namespace ka {

void StartTimer::Awake() {
  StopCharacters();
}

void StartTimer::Start() {
  // Sends the stop again, after whatever ran between Awake and Start.
  StopCharacters();
}

void StartTimer::StopCharacters() {
  if (Manager) Manager->StopCharacters();
}

void StartTimer::StartCharacter() {
  if (Manager) Manager->StartCharacter();
}

void StartTimer::Reflect(TypeBuilder<StartTimer>& t) {
  t.Field("Manager", &StartTimer::Manager);
  t.Op("StopCharacters", &StartTimer::StopCharacters)
      .Op("StartCharacter", &StartTimer::StartCharacter);
}

}  // namespace ka
