// Contact-event dispatch for 200 overlapping trigger pairs: every step each pair reports stay to
// a listening component on both sides.
#include <benchmark/benchmark.h>

#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register.h"
#include "testkit/test_world.h"

namespace {

// Sets up overlapping trigger pairs once per run, then times either event collection and dispatch
// alone or the whole fixed step. The scene's constructor steps physics first, and the dispatch
// benchmark never steps again, so each iteration works from the same overlaps.
class StayCounter : public ka::Component {
 public:
  void OnTriggerStay(ka::Collider&) override { ++stays; }
  long stays = 0;
};

constexpr int kPairs = 200;

struct Scene {
  Scene() : tw(ka::RegisterPhysicsTypes) {
    for (int i = 0; i < kPairs; ++i) {
      // Twenty pairs to a row, 3 units apart: i = 45 lands at x = 15, z = 6. Zone and visitor
      // share the point, so they overlap.
      ka::Vec3 at{static_cast<float>(i % 20) * 3.0f, 0, static_cast<float>(i / 20) * 3.0f};
      ka::SceneObject& zone = tw.Make("Zone");
      zone.setPosition(at);
      auto* box = zone.AddComponent<ka::BoxCollider>();
      box->IsTrigger = true;
      counters.push_back(zone.AddComponent<StayCounter>());
      ka::SceneObject& visitor = tw.Make("Visitor");
      visitor.setPosition(at);
      visitor.AddComponent<ka::PhysicsBody>()->IsKinematic = true;
      visitor.AddComponent<ka::SphereCollider>()->Radius = 0.3f;
      counters.push_back(visitor.AddComponent<StayCounter>());
    }
    physics = &tw->ensureSystem<ka::PhysicsWorld>();
    physics->FixedStep(tw.world(), 0.02f);
    physics->FixedStep(tw.world(), 0.02f);
  }
  ka::testing::TestWorld tw;
  ka::PhysicsWorld* physics = nullptr;
  std::vector<StayCounter*> counters;
};

void BM_TriggerEventDispatch(benchmark::State& state) {
  Scene s;
  // Another pair count would mean a different load, so the run ends with an error instead of a
  // misleading figure.
  if (s.physics->triggerPairCount() != kPairs) {
    state.SkipWithError("the scene does not hold 200 pairs");
    return;
  }
  for (auto _ : state) {
    s.physics->CollectContactEvents();
    s.physics->DispatchContactEvents();
  }
  long total = 0;
  for (auto* c : s.counters) total += c->stays;
  benchmark::DoNotOptimize(total);
  state.counters["pairs"] = static_cast<double>(s.physics->triggerPairCount());
  // An inverted rate is time divided by iterations: 1000 iterations in 0.05 s give 0.00005 s, that
  // is 50 us per step.
  state.counters["us_per_step"] = benchmark::Counter(
      static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_TriggerEventDispatch)->Unit(benchmark::kMicrosecond);

void BM_TriggerSceneWholeStep(benchmark::State& state) {
  Scene s;
  for (auto _ : state) s.physics->FixedStep(s.tw.world(), 0.02f);
  state.counters["pairs"] = static_cast<double>(s.physics->triggerPairCount());
}
BENCHMARK(BM_TriggerSceneWholeStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
