// Frame cost of the engine's own work: 1,000 objects with 5 updating components each.
#include <benchmark/benchmark.h>

#include "platform/core/world.h"
#include "testkit/test_world.h"

namespace {

// Times the engine's frame loop with components whose update is a single addition, so the cost is
// mostly the engine's own. One benchmark steps a fixed population, the other creates and removes
// objects within each timed frame.
class Busy : public ka::Component {
 public:
  float acc = 0;
  void Update() override { acc += world().time().deltaTime; }
};

void BM_FrameOf1000ObjectsWith5Components(benchmark::State& state) {
  ka::testing::TestWorld tw;
  for (int i = 0; i < 1000; ++i) {
    auto& o = tw.Make("Object" + std::to_string(i));
    for (int k = 0; k < 5; ++k) o.AddComponent<Busy>();
  }
  // Two frames run before timing, so the first steps after creation stay out of the figure.
  tw.Step(2);
  // One iteration is one frame.
  for (auto _ : state) tw->Step(1.0f / 60.0f);
}
BENCHMARK(BM_FrameOf1000ObjectsWith5Components);

void BM_SpawnAndRemove100Objects(benchmark::State& state) {
  ka::testing::TestWorld tw;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      auto& o = tw.Make("Temp");
      o.AddComponent<Busy>();
      tw->Remove(o);
    }
    tw->Step(1.0f / 60.0f);
  }
}
BENCHMARK(BM_SpawnAndRemove100Objects);

}  // namespace

BENCHMARK_MAIN();
