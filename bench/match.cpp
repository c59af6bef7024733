// Whole headless matches of the level "Game": the human on the autopilot against 4 AI fighters (the
// level as a returning player meets it), and against 12 (eight more fighters spawned beside the
// level's spawn points). Each iteration loads the level and plays it to its result or to the time
// limit, as `knockabout --headless --scene Game --autopilot` does; the load is not timed.
// Counters: simulated seconds per wall second, and the frame cost per fighter.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ai/autopilot.h"
#include "fighters/player.h"
#include "game_registry.h"
#include "match/match_record.h"
#include "match/spawner.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/data/scene_manager.h"
#include "platform/prefs/prefs_store.h"
#include "testkit/test_world.h"

namespace {

using namespace ka;

constexpr float kTimeLimit = 300.0f;
constexpr float kDt = 1.0f / 60.0f;

/// range(0): AI fighters taking part (4 or more).
void HeadlessMatch(benchmark::State& state) {
  const int ai = static_cast<int>(state.range(0));
  const bool pc = Player::PcControls;
  Player::PcControls = true;
  double simulated = 0, wall = 0, frames = 0, fighterFrames = 0;
  uint64_t seed = 1;
  for (auto _ : state) {
    testing::TestWorld tw(RegisterAllTypes, seed++);
    // A returning player: the level's own count of fighters takes part.
    tw->ensureSystem<PrefsStore>().SetInt("LevelProgres", 1);
    tw->ensureSystem<MatchRecord>();
    tw->ensureSystem<AutopilotInstaller>();
    tw->ensureSystem<AudioSystem>().setHeadlessClock(false);
    LoadResult loaded = tw->scenes().LoadNow("Game");
    if (!loaded) {
      state.SkipWithError(loaded.error.c_str());
      break;
    }
    auto* spawner = tw->FindComponent<Spawner>(/*includeInactive=*/true);
    SceneObject* group = tw->FindByName("Characters", true);
    int extra = ai - 4;
    for (int i = 0; spawner && extra > 0 && !spawner->SpawnPoint.empty(); ++i, --extra) {
      const auto& point = spawner->SpawnPoint[static_cast<size_t>(i) % spawner->SpawnPoint.size()];
      if (!point) continue;
      const Vec3 at = point->position() + Vec3{1.5f, 0, 1.5f} * static_cast<float>(1 + i / 8);
      tw->scenes().Spawn("fighter_ai", at, point->rotation(), group);
    }
    MatchRecord& record = *tw->system<MatchRecord>();
    const auto start = std::chrono::steady_clock::now();
    int ran = 0;
    while (record.result().empty() && tw->time().time < kTimeLimit) {
      tw->Step(kDt);
      ++ran;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    simulated += ran * static_cast<double>(kDt);
    wall += seconds;
    frames += ran;
    fighterFrames += static_cast<double>(ran) * (ai + 1);
  }
  Player::PcControls = pc;
  if (wall <= 0) return;
  state.counters["fighters"] = ai + 1;
  state.counters["sim_s_per_wall_s"] = simulated / wall;
  state.counters["frame_us"] = wall / frames * 1e6;
  state.counters["per_fighter_frame_us"] = wall / fighterFrames * 1e6;
}

BENCHMARK(HeadlessMatch)->Arg(4)->Arg(12)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
