// Navigation mesh build of a 60 x 60 m arena with 40 obstacles: from raw triangles, and from the
// colliders of a world the way a scene load does it.
#include <benchmark/benchmark.h>

#include "platform/data/registry.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_system.h"
#include "platform/nav/register.h"
#include "platform/physics/collider.h"
#include "platform/physics/register.h"
#include "testkit/test_world.h"

namespace {

struct Obstacle {
  ka::Vec3 center, size;
};

// A fixed scatter of boxes of assorted sizes (a deterministic sequence, not a seeded draw, so the
// figure never changes with the random generator).
std::vector<Obstacle> ArenaObstacles() {
  std::vector<Obstacle> out;
  uint32_t s = 12345;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 40; ++i) {
    ka::Vec3 size{1 + next() * 3, 0.5f + next() * 3, 1 + next() * 3};
    ka::Vec3 c{-26 + next() * 52, size.y * 0.5f, -26 + next() * 52};
    out.push_back({c, size});
  }
  return out;
}

void BM_NavMeshBuildArena(benchmark::State& state) {
  ka::NavGeometry g;
  g.AddBox({0, -0.5f, 0}, {60, 1, 60});
  for (const Obstacle& o : ArenaObstacles()) g.AddBox(o.center, o.size);
  ka::NavBuildSettings settings;
  settings.partition = static_cast<ka::NavPartition>(state.range(0));
  int polys = 0;
  for (auto _ : state) {
    ka::NavMeshBuild b = ka::BuildNavMesh(g, settings);
    if (!b.ok) state.SkipWithError(b.error.c_str());
    polys = b.polyCount;
    benchmark::DoNotOptimize(b.mesh);
  }
  state.counters["polys"] = polys;
}
// Argument: 0 watershed, 1 monotone (the default).
BENCHMARK(BM_NavMeshBuildArena)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_NavMeshRebuildFromColliders(benchmark::State& state) {
  ka::testing::TestWorld tw([](ka::Registry& r) {
    ka::RegisterPhysicsTypes(r);
    ka::RegisterNavTypes(r);
  });
  auto box = [&](ka::Vec3 c, ka::Vec3 size) {
    ka::SceneObject& o = tw.Make("Box");
    o.setPosition(c);
    o.AddComponent<ka::BoxCollider>()->Size = size;
  };
  box({0, -0.5f, 0}, {60, 1, 60});
  for (const Obstacle& o : ArenaObstacles()) box(o.center, o.size);
  auto& nav = tw->ensureSystem<ka::NavSystem>();
  for (auto _ : state) {
    nav.Rebuild();
    if (!nav.hasMesh()) state.SkipWithError("no mesh");
  }
  state.counters["polys"] = nav.polyCount();
}
BENCHMARK(BM_NavMeshRebuildFromColliders)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
