#pragma once
#include <cstdint>

namespace ka {

/// Clocks of one world. Game code reads these through World::time().
struct Time {
  float deltaTime = 0;  ///< scaled seconds of this frame (fixedDeltaTime inside fixed steps)
  float unscaledDeltaTime = 0;           ///< real seconds of this frame after the long-frame clamp
  float timeScale = 1;                   ///< 0 halts game time (pause), below 1 is slow motion
  float fixedDeltaTime = 0.02f;          ///< length of one physics step in scaled seconds
  float maximumDeltaTime = 1.0f / 3.0f;  ///< a frame's real delta is clamped to this
  float time = 0;                        ///< scaled seconds since the scene loaded
  double preciseTime = 0;                ///< the same, accumulated without float drift
  float unscaledTime = 0;                ///< real seconds since the scene loaded
  double realtimeSinceStartup = 0;
  float fixedAccumulator = 0;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace ka
