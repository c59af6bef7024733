// The physics step in the test arena with 8 fighters and loose props in flight: 100 crates and
// barrels tossed about the arena and 20 pieces of debris from broken crates, kept in the air by
// fresh tosses as they come to rest. range(0) = 0 runs the same arena and fighters without the
// extra props, for the difference. Two measures: the physics step alone, and a whole frame of
// exactly one physics step (components, the out-of-bounds net, animation, physics).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fighters/player.h"
#include "game_registry.h"
#include "hazards/debris_off.h"
#include "hazards/hit_physic.h"
#include "platform/core/world.h"
#include "platform/data/scene_manager.h"
#include "platform/input/player_input.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "testkit/test_world.h"

namespace {

using namespace ka;

constexpr int kFighters = 8;
constexpr int kProps = 100;
constexpr int kBrokenCrates = 5;  // four planks each
constexpr float kStep = 0.02f;

struct PropsArena {
  testing::TestWorld tw{RegisterAllTypes, 7};
  std::vector<Ref<PhysicsBody>> loose;
  bool ok = false;

  explicit PropsArena(bool withProps) {
    if (!tw->scenes().LoadNow("test_arena")) return;
    for (int i = static_cast<int>(tw->FindComponents<Player>().size()); i < kFighters; ++i)
      tw->scenes().Spawn("fighter_ai", {-12.0f + 3.0f * static_cast<float>(i), 0.1f, 12}, Quat{});
    tw.Step(2);
    for (Player* p : tw->FindComponents<Player>())
      if (auto* in = p->object().GetComponent<PlayerInput>()) in->setEnabled(false);
    if (withProps) {
      Random& r = tw->random();
      for (int i = 0; i < kProps; ++i) {
        const Vec3 at{r.Range(-17.0f, 17.0f), r.Range(1.0f, 6.0f), r.Range(-17.0f, 17.0f)};
        if (SceneObject* o = tw->scenes().Spawn(i % 3 == 2 ? "prop_barrel" : "prop_crate", at, {}))
          if (auto* b = o->GetComponent<PhysicsBody>()) loose.emplace_back(b);
      }
      for (int i = 0; i < kBrokenCrates; ++i) {
        SceneObject* o = tw->scenes().Spawn("prop_crate", {-8.0f + 4.0f * i, 3, -6}, {});
        auto* hit = o ? o->GetComponent<HitPhysic>() : nullptr;
        if (!hit) return;
        // Kept for the whole run: the benchmark measures pieces in flight, not their removal.
        hit->BreakObj->GetComponent<DebrisOff>()->TimeToDest = 1e6f;
        for (auto& piece : hit->Debris) {
          piece->object().GetComponent<DebrisOff>()->TimeToDest = 1e6f;
          loose.push_back(piece);
        }
        hit->BreakThis();
      }
    }
    tw.Step(1, kStep);
    Toss(true);
    ok = true;
  }

  /// Throws every body at rest (or all of them) back into the air.
  void Toss(bool all) {
    Random& r = tw->random();
    for (auto& ref : loose) {
      // Crates that broke on a fighter are out of the game; their planks fly on.
      PhysicsBody* b = ref.get();
      if (!b || !b->isActiveAndEnabled()) continue;
      if (!all && b->velocity().Length() > 1.0f) continue;
      b->setVelocity({r.Range(-4.0f, 4.0f), r.Range(4.0f, 9.0f), r.Range(-4.0f, 4.0f)});
      b->setAngularVelocity({r.Range(-3.0f, 3.0f), 0, r.Range(-3.0f, 3.0f)});
    }
  }
};

void Counters(benchmark::State& state, const PropsArena& a) {
  // Bodies still in play at the end (a crate that broke on a fighter has left it).
  double live = 0;
  for (auto& b : a.loose) live += b && b->isActiveAndEnabled() ? 1 : 0;
  state.counters["bodies_in_play"] = live;
  state.counters["fighters"] = kFighters;
}

void PropsPhysicsStep(benchmark::State& state) {
  PropsArena a(state.range(0) != 0);
  if (!a.ok) {
    state.SkipWithError("arena did not load");
    return;
  }
  auto& physics = a.tw->ensureSystem<PhysicsWorld>();
  int step = 0;
  for (auto _ : state) {
    physics.FixedStep(a.tw.world(), kStep);
    if (++step % 25 == 0) a.Toss(false);
  }
  Counters(state, a);
}

void PropsFrame(benchmark::State& state) {
  PropsArena a(state.range(0) != 0);
  if (!a.ok) {
    state.SkipWithError("arena did not load");
    return;
  }
  int step = 0;
  for (auto _ : state) {
    a.tw->Step(kStep);
    if (++step % 25 == 0) a.Toss(false);
  }
  Counters(state, a);
}

double Min(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}
double Max(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end());
}

BENCHMARK(PropsPhysicsStep)
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", Min)
    ->ComputeStatistics("max", Max)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PropsFrame)
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", Min)
    ->ComputeStatistics("max", Max)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
