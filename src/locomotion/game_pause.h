#pragma once
#include "match/game_manager.h"

namespace ka {

class World;

/// Whether the pause screen is up. Slow motion lowers the time scale and a paused game sets it
/// to 0, but only the pause screen's own flag tells the two apart from a scene's choice of scale.
inline bool IsGamePaused(const World& /*world*/) {
  return GameManager::Paused;
}

}  // namespace ka
