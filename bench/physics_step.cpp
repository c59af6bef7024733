// The physics step with 8 ragdolls (11 bones) falling on a floor among 50 crates: through our
// components and through Bullet alone with the same bodies. Each iteration simulates the first
// two seconds from a fresh scene (falls, impacts, settling), so sleeping does not flatter either.
#include <benchmark/benchmark.h>

#include "platform/physics/physics_world.h"
#include "platform/physics/raw_bullet_scene.h"
#include "platform/physics/register.h"
#include "platform/physics/test_ragdoll.h"
#include "testkit/test_world.h"

namespace {

constexpr int kRagdolls = 8;
constexpr int kBoxes = 50;
constexpr int kSteps = 100;
constexpr float kDt = 0.02f;

void BM_PhysicsStepOurLayer(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto tw = std::make_unique<ka::testing::TestWorld>(ka::RegisterPhysicsTypes);
    ka::World& world = tw->world();
    ka::BuildFallingScene(world, kRagdolls, kBoxes);
    auto& physics = world.ensureSystem<ka::PhysicsWorld>();
    physics.SyncToBullet();  // builds every body: scene set-up, not stepping
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) physics.FixedStep(world, kDt);
    state.PauseTiming();
    tw.reset();
    state.ResumeTiming();
  }
  state.counters["us_per_step"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kSteps,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_PhysicsStepOurLayer)->Unit(benchmark::kMillisecond);

void BM_PhysicsStepBulletAlone(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<ka::RawBulletFallingScene>(kRagdolls, kBoxes);
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) scene->Step(kDt);
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["us_per_step"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kSteps,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_PhysicsStepBulletAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
