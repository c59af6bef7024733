#pragma once
// The test arena filled with walking fighters, shared by the benchmarks that price a fighter's
// frame: fighters are spawned on a spiral up to the count asked for, their brains and devices
// are switched off, and every frame turns each one's walking direction and sprint.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "fighters/player.h"
#include "game_registry.h"
#include "locomotion/third_person_controller.h"
#include "platform/data/scene_manager.h"
#include "platform/input/control_input.h"
#include "platform/input/player_input.h"
#include "testkit/test_world.h"

namespace ka::bench {

/// Loads the test arena and spawns AI fighters until it holds `wanted`, the i-th at radius
/// `3 + spread * i`. False (with the benchmark skipped) if that fails.
inline bool FillArena(benchmark::State& state, testing::TestWorld& tw, int wanted, float spread,
                      std::vector<Player*>& fighters) {
  LoadResult loaded = tw->scenes().LoadNow("test_arena");
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return false;
  }
  fighters = tw->FindComponents<Player>();
  for (int i = static_cast<int>(fighters.size()); i < wanted; ++i) {
    float a = static_cast<float>(i) * 0.7f;
    float r = 3.0f + spread * static_cast<float>(i);
    tw->scenes().Spawn("fighter_ai", {std::cos(a) * r, 0.1f, std::sin(a) * r - 4.0f},
                       Quat::Euler(0, static_cast<float>(i) * 40.0f, 0));
  }
  tw.Step(2);
  fighters = tw->FindComponents<Player>();
  if (static_cast<int>(fighters.size()) != wanted) {
    state.SkipWithError("unexpected fighter count");
    return false;
  }
  return true;
}

/// Hands a fighter to its controller (brain, agent and device off) and returns its input record.
inline ControlInput* WalkUnderController(Player& p) {
  if (auto* c = p.object().GetComponent<ThirdPersonController>()) c->SetAIEnabled(false);
  if (auto* in = p.object().GetComponent<PlayerInput>()) in->setEnabled(false);
  return p.object().GetComponent<ControlInput>();
}

/// The timed loop: each walker turns its direction and sprints every third 2-second stretch.
inline void WalkFrames(benchmark::State& state, testing::TestWorld& tw,
                       const std::vector<ControlInput*>& inputs) {
  int frame = 0;
  for (auto _ : state) {
    float t = static_cast<float>(frame++) / 60.0f;
    for (size_t i = 0; i < inputs.size(); ++i) {
      float a = t * 0.8f + static_cast<float>(i);
      inputs[i]->move = {std::cos(a), std::sin(a)};
      inputs[i]->sprint = (frame / 120 + static_cast<int>(i)) % 3 == 0;
    }
    tw->Step(1.0f / 60.0f);
  }
}

}  // namespace ka::bench
