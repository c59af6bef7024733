// Frame cost per fighter in the test arena, headless: every fighter walks and turns under its
// locomotion controller (record, controller, animation graph, capsule mover, physics step); and
// fighters in pairs that punch each other every half second while a set number of them lie as
// ragdolls (the blows, hit boxes, reactions, bone switches, stand-ups and the ragdoll bodies).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fighters/player.h"
#include "fighters/ragdoll.h"
#include "game_registry.h"
#include "locomotion/third_person_controller.h"
#include "platform/anim/animation_graph.h"
#include "platform/data/scene_manager.h"
#include "platform/input/control_input.h"
#include "platform/input/player_input.h"
#include "platform/physics/physics_body.h"
#include "testkit/test_world.h"
#include "walking_arena.h"

namespace {

using namespace ka;

/// range(0): fighters; range(1): 1 when every fighter walks under its controller, 0 when the AI
/// fighters stand under their (still idle) brains and only the human walks.
void FighterFrame(benchmark::State& state) {
  const int wanted = static_cast<int>(state.range(0));
  const bool allWalk = state.range(1) != 0;
  testing::TestWorld tw(RegisterAllTypes, 7);
  std::vector<Player*> fighters;
  if (!bench::FillArena(state, tw, wanted, 0.4f, fighters)) return;
  // Walking fighters are driven by their controllers: brains and agents off, devices off.
  std::vector<ControlInput*> inputs;
  for (Player* p : fighters)
    if (allWalk || p->Controlable) inputs.push_back(bench::WalkUnderController(*p));
  bench::WalkFrames(state, tw, inputs);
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

bool Ragdolled(const Player& p) {
  if (p.RagdollBones.size() <= 5 || !p.RagdollBones[5]) return false;
  auto* body = p.RagdollBones[5]->object().GetComponent<PhysicsBody>();
  return body && !body->isKinematic();
}

/// range(0): fighters; range(1): how many of them are kept down as ragdolls at any time. The
/// fighters stand in facing pairs 0.8 m apart and punch every 0.5 s (staggered), so most punches
/// land; a fighter knocked down stands up by itself once its body comes to rest, and the next one
/// in turn is kicked down to keep the count.
void FighterFight(benchmark::State& state) {
  const int wanted = static_cast<int>(state.range(0));
  const int ragdolls = static_cast<int>(state.range(1));
  testing::TestWorld tw(RegisterAllTypes, 7);
  LoadResult loaded = tw->scenes().LoadNow("test_arena");
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  // Only the benchmark's own pairs: the arena's fighters go.
  for (Player* p : tw->FindComponents<Player>()) tw->Remove(p->object());
  tw.Step(1);
  std::vector<Player*> fighters;
  for (int i = 0; i < wanted; ++i) {
    const int pair = i / 2;
    const Vec3 base{-12.0f + 3.0f * static_cast<float>(pair % 8), 0.05f,
                    -14.0f + 4.0f * static_cast<float>(pair / 8)};
    const bool second = i % 2 == 1;
    SceneObject* o = tw->scenes().Spawn("fighter_ai", base + Vec3{0, 0, second ? 0.8f : 0.0f},
                                        Quat::Euler(0, second ? 180.0f : 0.0f, 0));
    if (!o) {
      state.SkipWithError("no fighter template");
      return;
    }
    fighters.push_back(o->GetComponent<Player>());
  }
  tw.Step(2);
  for (Player* p : fighters) {
    // The script is the brain; health never runs out, so nobody waits for a respawn.
    if (auto* c = p->object().GetComponent<ThirdPersonController>()) c->SetAIEnabled(false);
    p->MaxHP = p->HP = 1e9f;
  }
  int frame = 0;
  size_t nextDown = 0;
  int knockDowns = 0;
  for (auto _ : state) {
    ++frame;
    for (size_t i = 0; i < fighters.size(); ++i)
      if ((frame + static_cast<int>(i) * 7) % 30 == 0) fighters[i]->Punch();
    int down = 0;
    for (Player* p : fighters) down += Ragdolled(*p) ? 1 : 0;
    for (size_t tries = 0; down < ragdolls && tries < fighters.size(); ++tries) {
      Player* p = fighters[nextDown];
      Player* partner = fighters[(nextDown ^ 1u) < fighters.size() ? (nextDown ^ 1u) : nextDown];
      nextDown = (nextDown + 1) % fighters.size();
      if (Ragdolled(*p) || !p->m_Animator || !p->m_Animator->enabled()) continue;
      p->RagdollOn();
      p->ImpulseBody(&partner->object());
      ++down;
      ++knockDowns;
    }
    tw->Step(1.0f / 60.0f);
  }
  state.counters["fighters"] = static_cast<double>(wanted);
  state.counters["ragdolls"] = static_cast<double>(ragdolls);
  state.counters["knock_downs"] = static_cast<double>(knockDowns);
  state.counters["per_fighter_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * wanted,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

double Min(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}
double Max(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

BENCHMARK(FighterFight)
    ->Args({4, 0})
    ->Args({4, 2})
    ->Args({16, 0})
    ->Args({16, 2})
    ->Args({16, 8})  // many at once, so the cost of one ragdoll stands out of the noise
    ->Args({32, 0})
    ->Args({32, 2})
    ->Repetitions(3)
    ->ComputeStatistics("min", Min)
    ->ComputeStatistics("max", Max)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
