// 8 ragdolls (11 bones) and 50 crates falling on flat ground, through our layer and through Bullet
// alone with the same bodies, measured paired in one process: each iteration builds both scenes
// fresh and times the first two seconds (falls, impacts, settling) of each, alternating which side
// goes first. The counters say whether both ended bit-identical (every body's centre of mass):
// "identical_bodies" of "bodies". A second benchmark runs our scene for 5 s and counts the
// dynamic bodies asleep.
#include <benchmark/benchmark.h>

#include <time.h>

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

/// CPU time of this thread: on a shared machine, time spent preempted counts for neither side.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool SameBits(ka::Vec3 a, ka::Vec3 b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void BM_RagdollsPairedWithBulletAlone(benchmark::State& state) {
  double ours = 0, bullet = 0;
  long pairs = 0;
  int identical = 0, total = 0;
  for (auto _ : state) {
    auto tw = std::make_unique<ka::testing::TestWorld>(ka::RegisterPhysicsTypes);
    ka::World& world = tw->world();
    ka::BuildFallingScene(world, kRagdolls, kBoxes);
    auto& physics = world.ensureSystem<ka::PhysicsWorld>();
    physics.SyncToBullet();  // builds every body: scene set-up, not stepping
    auto raw = std::make_unique<ka::RawBulletFallingScene>(kRagdolls, kBoxes);
    auto runOurs = [&] {
      const double t0 = ThreadSeconds();
      for (int i = 0; i < kSteps; ++i) physics.FixedStep(world, kDt);
      ours += ThreadSeconds() - t0;
    };
    auto runBullet = [&] {
      const double t0 = ThreadSeconds();
      for (int i = 0; i < kSteps; ++i) raw->Step(kDt);
      bullet += ThreadSeconds() - t0;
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
    identical = 0;
    total = static_cast<int>(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i)
      if (SameBits(bodies[i]->worldCenterOfMass(), raw->bodyPosition(static_cast<int>(i))))
        ++identical;
    state.PauseTiming();
    raw.reset();
    tw.reset();
    state.ResumeTiming();
  }
  const double steps = static_cast<double>(pairs) * kSteps;
  state.counters["ours_us_per_step"] = ours / steps * 1e6;
  state.counters["bullet_us_per_step"] = bullet / steps * 1e6;
  state.counters["ratio"] = bullet > 0 ? ours / bullet : 0;
  state.counters["bodies"] = total;
  state.counters["identical_bodies"] = identical;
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
