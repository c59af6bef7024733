#pragma once
#include "platform/core/world.h"

namespace ka {

/// Whether the pause screen is up. The pause is the only thing that stops game time entirely
/// (slow motion only lowers it), so a time scale of exactly 0 identifies it.
inline bool IsGamePaused(const World& world) {
  return world.time().timeScale == 0.0f;
}

}  // namespace ka
