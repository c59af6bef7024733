// 8 ragdolls (11 bones) and 50 crates falling on flat ground, through our layer and through Bullet
// alone with the same bodies, measured paired in one process: each iteration builds both scenes
// fresh and times the first two seconds (falls, impacts, settling) of each, alternating which side
// goes first. Both must end bit-identical (every body's position), or the benchmark fails. A
// second benchmark runs our scene for 5 s and counts the dynamic bodies asleep.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "platform/physics/physics_body.h"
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

using Clock = std::chrono::steady_clock;

bool SameBits(ka::Vec3 a, ka::Vec3 b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void BM_RagdollsPairedWithBulletAlone(benchmark::State& state) {
  double ours = 0, bullet = 0;
  long pairs = 0;
  for (auto _ : state) {
    auto tw = std::make_unique<ka::testing::TestWorld>(ka::RegisterPhysicsTypes);
    ka::World& world = tw->world();
    ka::BuildFallingScene(world, kRagdolls, kBoxes);
    auto& physics = world.ensureSystem<ka::PhysicsWorld>();
    physics.SyncToBullet();  // builds every body: scene set-up, not stepping
    auto raw = std::make_unique<ka::RawBulletFallingScene>(kRagdolls, kBoxes);
    auto runOurs = [&] {
      auto t0 = Clock::now();
      for (int i = 0; i < kSteps; ++i) physics.FixedStep(world, kDt);
      ours += std::chrono::duration<double>(Clock::now() - t0).count();
    };
    auto runBullet = [&] {
      auto t0 = Clock::now();
      for (int i = 0; i < kSteps; ++i) raw->Step(kDt);
      bullet += std::chrono::duration<double>(Clock::now() - t0).count();
    };
    if (pairs++ % 2 == 0) {
      runOurs();
      runBullet();
    } else {
      runBullet();
      runOurs();
    }
    std::vector<ka::PhysicsBody*> bodies = world.FindComponents<ka::PhysicsBody>();
    if (static_cast<int>(bodies.size()) != raw->bodyCount()) {
      state.SkipWithError("the two scenes hold different bodies");
      return;
    }
    for (size_t i = 0; i < bodies.size(); ++i)
      if (!SameBits(bodies[i]->worldCenterOfMass(), raw->bodyPosition(static_cast<int>(i)))) {
        state.SkipWithError("our layer and Bullet alone did not end bit-identical");
        return;
      }
    state.PauseTiming();
    raw.reset();
    tw.reset();
    state.ResumeTiming();
  }
  const double steps = static_cast<double>(pairs) * kSteps;
  state.counters["ours_us_per_step"] = ours / steps * 1e6;
  state.counters["bullet_us_per_step"] = bullet / steps * 1e6;
  state.counters["ratio"] = bullet > 0 ? ours / bullet : 0;
}
BENCHMARK(BM_RagdollsPairedWithBulletAlone)->Unit(benchmark::kMillisecond);

void BM_RagdollsAsleepAfterFiveSeconds(benchmark::State& state) {
  double asleep = 0, dynamic = 0, rawAsleep = 0;
  for (auto _ : state) {
    auto tw = std::make_unique<ka::testing::TestWorld>(ka::RegisterPhysicsTypes);
    ka::World& world = tw->world();
    ka::BuildFallingScene(world, kRagdolls, kBoxes);
    auto& physics = world.ensureSystem<ka::PhysicsWorld>();
    for (int i = 0; i < 250; ++i) physics.FixedStep(world, kDt);
    asleep = static_cast<double>(physics.sleepingBodyCount());
    dynamic = static_cast<double>(physics.dynamicBodyCount());
    ka::RawBulletFallingScene raw(kRagdolls, kBoxes);
    for (int i = 0; i < 250; ++i) raw.Step(kDt);
    rawAsleep = raw.sleepingCount();
  }
  state.counters["bodies"] = dynamic;
  state.counters["asleep"] = asleep;
  state.counters["asleep_fraction"] = dynamic > 0 ? asleep / dynamic : 0;
  state.counters["bullet_alone_asleep"] = rawAsleep;
}
BENCHMARK(BM_RagdollsAsleepAfterFiveSeconds)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
