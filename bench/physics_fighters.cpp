// The physics layer at match scale: frame cost per fighter in the test arena with 4 to 64
// fighters all walking under their controllers (capsule moves, sweeps, grounded checks, animated
// kinematic bones, the camera's ray, the physics step). Linear in the number of fighters means
// the per-fighter figure stays flat.
#include <benchmark/benchmark.h>

#include <cmath>

#include "fighters/player.h"
#include "game_registry.h"
#include "locomotion/third_person_controller.h"
#include "platform/data/scene_manager.h"
#include "platform/input/control_input.h"
#include "platform/input/player_input.h"
#include "testkit/test_world.h"

namespace {

using namespace ka;

void WalkingFighters(benchmark::State& state) {
  const int wanted = static_cast<int>(state.range(0));
  testing::TestWorld tw(RegisterAllTypes, 7);
  LoadResult loaded = tw->scenes().LoadNow("test_arena");
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  std::vector<Player*> fighters = tw->FindComponents<Player>();
  for (int i = static_cast<int>(fighters.size()); i < wanted; ++i) {
    float a = static_cast<float>(i) * 0.7f;
    float r = 3.0f + 0.25f * static_cast<float>(i);
    tw->scenes().Spawn("fighter_ai", {std::cos(a) * r, 0.1f, std::sin(a) * r - 4.0f},
                       Quat::Euler(0, static_cast<float>(i) * 40.0f, 0));
  }
  tw.Step(2);
  fighters = tw->FindComponents<Player>();
  if (static_cast<int>(fighters.size()) != wanted) {
    state.SkipWithError("unexpected fighter count");
    return;
  }
  std::vector<ControlInput*> inputs;
  for (Player* p : fighters) {
    if (auto* c = p->object().GetComponent<ThirdPersonController>()) c->SetAIEnabled(false);
    if (auto* in = p->object().GetComponent<PlayerInput>()) in->setEnabled(false);
    inputs.push_back(p->object().GetComponent<ControlInput>());
  }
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
