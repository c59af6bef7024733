// The physics layer at match scale: frame cost per fighter in the test arena with 4 to 64
// fighters all walking under their controllers (capsule moves, sweeps, grounded checks, animated
// kinematic bones, the camera's ray, the physics step). Linear in the number of fighters means
// the per-fighter figure stays flat.
#include <vector>

#include "walking_arena.h"

namespace {

using namespace ka;

void WalkingFighters(benchmark::State& state) {
  const int wanted = static_cast<int>(state.range(0));
  testing::TestWorld tw(RegisterAllTypes, 7);
  std::vector<Player*> fighters;
  if (!bench::FillArena(state, tw, wanted, 0.25f, fighters)) return;
  std::vector<ControlInput*> inputs;
  for (Player* p : fighters) inputs.push_back(bench::WalkUnderController(*p));
  bench::WalkFrames(state, tw, inputs);
  state.counters["fighters"] = static_cast<double>(wanted);
  state.counters["us_per_fighter_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * wanted,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}

BENCHMARK(WalkingFighters)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
