// Load time of the first level "Game": the scene file with its fighter templates, the navigation
// mesh built from its static colliders, and the first frame (every component's start, the
// spawner's placing, the first physics step). Goal: at most 150 ms on one core.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game_registry.h"
#include "platform/core/world.h"
#include "platform/data/scene_manager.h"
#include "platform/nav/nav_system.h"
#include "testkit/test_world.h"

namespace {

void BM_LoadGame(benchmark::State& state) {
  ka::testing::TestWorld tw(ka::RegisterAllTypes);
  // Templates are read once per process, as in the game; the first load pays for them.
  (void)tw->scenes().LoadNow("Game");
  using Clock = std::chrono::steady_clock;
  double loadMs = 0, frameMs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ka::LoadResult r = tw->scenes().LoadNow("Game");
    if (!r.ok) {
      state.SkipWithError(r.error.c_str());
      break;
    }
    const auto t1 = Clock::now();
    tw.Step(1, 1.0f / 60.0f);
    loadMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    frameMs += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
    auto* nav = tw->system<ka::NavSystem>();
    if (!nav || !nav->hasMesh()) {
      state.SkipWithError("no navigation mesh after the first frame");
      break;
    }
    benchmark::DoNotOptimize(tw->liveObjectCount());
  }
  // The two parts: the scene (the previous one cleared, files, objects, components' creation)
  // and the first frame (starts, the spawner, the navigation mesh, the first physics step).
  state.counters["scene_ms"] = benchmark::Counter(loadMs, benchmark::Counter::kAvgIterations);
  state.counters["frame_ms"] = benchmark::Counter(frameMs, benchmark::Counter::kAvgIterations);
  state.counters["objects"] = static_cast<double>(tw->liveObjectCount());
  if (auto* nav = tw->system<ka::NavSystem>()) state.counters["nav_polys"] = nav->polyCount();
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

// The first load of a process, template files included (a fresh world each time).
void BM_LoadGameCold(benchmark::State& state) {
  for (auto _ : state) {
    ka::testing::TestWorld tw(ka::RegisterAllTypes);
    ka::LoadResult r = tw->scenes().LoadNow("Game");
    if (!r.ok) {
      state.SkipWithError(r.error.c_str());
      break;
    }
    tw.Step(1, 1.0f / 60.0f);
    benchmark::DoNotOptimize(tw->liveObjectCount());
  }
}
BENCHMARK(BM_LoadGameCold)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
