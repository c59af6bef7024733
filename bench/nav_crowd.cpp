// One crowd update of 16 agents walking across a 60 x 60 m arena with 40 obstacles.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_system.h"
#include "platform/nav/register.h"
#include "platform/physics/register.h"
#include "testkit/test_world.h"

namespace {

struct Arena {
  ka::testing::TestWorld tw{[](ka::Registry& r) {
    ka::RegisterPhysicsTypes(r);
    ka::RegisterNavTypes(r);
  }};
  ka::NavSystem& nav = tw->ensureSystem<ka::NavSystem>();
  std::vector<ka::NavAgent*> agents;
  std::vector<ka::Vec3> goals;

  explicit Arena(int count) {
    ka::NavGeometry g;
    g.AddBox({0, -0.5f, 0}, {60, 1, 60});
    // A grid of pillars and low walls: agents must path around them and past each other.
    for (int i = 0; i < 40; ++i) {
      float x = -22.5f + static_cast<float>(i % 8) * 6.4f;
      const int row = i / 8;
      float z = -20.0f + static_cast<float>(row) * 10.0f;
      g.AddBox({x, 1, z}, i % 3 == 0 ? ka::Vec3{4, 2, 1} : ka::Vec3{1.5f, 2, 1.5f});
    }
    if (!nav.BuildFrom(g).ok) return;
    for (int i = 0; i < count; ++i) {
      float a = static_cast<float>(i) * 6.2831853f / static_cast<float>(count);
      ka::SceneObject& o = tw.Make("Agent");
      o.setPosition({25 * std::cos(a), 0, 25 * std::sin(a)});
      agents.push_back(o.AddComponent<ka::NavAgent>());
      goals.push_back({-25 * std::cos(a), 0, -25 * std::sin(a)});
      agents.back()->SetDestination(goals.back());
    }
    tw.Step(5);  // paths found, everyone under way
  }

  // Sends an agent that has arrived back the other way, so the crowd never idles.
  void KeepWalking() {
    for (size_t i = 0; i < agents.size(); ++i)
      if (agents[i]->remainingDistance() < 0.5f) {
        goals[i] = -goals[i];
        agents[i]->SetDestination(goals[i]);
      }
  }
};

void BM_CrowdUpdate(benchmark::State& state) {
  Arena arena(static_cast<int>(state.range(0)));
  if (!arena.nav.hasMesh()) state.SkipWithError("no mesh");
  int frame = 0;
  for (auto _ : state) {
    arena.nav.Animate(arena.tw.world(), 1.0f / 60.0f);
    if (++frame % 30 == 0) {
      state.PauseTiming();
      arena.KeepWalking();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CrowdUpdate)->Arg(16)->Unit(benchmark::kMicrosecond);

// As the AI drives it: every agent's destination follows a moving target every frame.
void BM_CrowdUpdateChasing(benchmark::State& state) {
  Arena arena(static_cast<int>(state.range(0)));
  if (!arena.nav.hasMesh()) state.SkipWithError("no mesh");
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    for (size_t i = 0; i < arena.agents.size(); ++i) {
      const ka::Vec3 g = arena.goals[i];
      arena.agents[i]->SetDestination({g.x + 2 * std::sin(t), 0, g.z + 2 * std::cos(t)});
    }
    arena.nav.Animate(arena.tw.world(), 1.0f / 60.0f);
  }
}
BENCHMARK(BM_CrowdUpdateChasing)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
