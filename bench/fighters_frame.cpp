// Frame cost per fighter in the test arena, headless: every fighter walks and turns under its
// locomotion controller (record, controller, animation graph, capsule mover, physics step).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "fighters/player.h"
#include "game_registry.h"
#include "locomotion/third_person_controller.h"
#include "platform/data/scene_manager.h"
#include "platform/input/control_input.h"
#include "platform/input/player_input.h"
#include "testkit/test_world.h"

namespace {

using namespace ka;

/// range(0): fighters; range(1): 1 when every fighter walks under its controller, 0 when the AI
/// fighters stand under their (still idle) brains and only the human walks.
void FighterFrame(benchmark::State& state) {
  const int wanted = static_cast<int>(state.range(0));
  const bool allWalk = state.range(1) != 0;
  testing::TestWorld tw(RegisterAllTypes, 7);
  LoadResult loaded = tw->scenes().LoadNow("test_arena");
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  std::vector<Player*> fighters = tw->FindComponents<Player>();
  for (int i = static_cast<int>(fighters.size()); i < wanted; ++i) {
    float a = static_cast<float>(i) * 0.7f;
    Vec3 at{std::cos(a) * (3.0f + 0.4f * i), 0.1f, std::sin(a) * (3.0f + 0.4f * i) - 4.0f};
    tw->scenes().Spawn("fighter_ai", at, Quat::Euler(0, static_cast<float>(i) * 40.0f, 0));
  }
  tw.Step(2);
  fighters = tw->FindComponents<Player>();
  if (static_cast<int>(fighters.size()) != wanted) {
    state.SkipWithError("unexpected fighter count");
    return;
  }
  // Walking fighters are driven by their controllers: brains and agents off, devices off.
  std::vector<ControlInput*> inputs;
  for (Player* p : fighters) {
    if (!allWalk && !p->Controlable) continue;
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
  state.counters["per_fighter_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * wanted,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(FighterFrame)
    ->Args({4, 1})
    ->Args({32, 1})
    ->Args({4, 0})
    ->Args({32, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
