// CPU cost of building a frame of the benchmark arena (8 fighters, 200 props): culling, material
// resolution, instancing batches, the transparent sort, particles and labels. No GL involved.
#include <benchmark/benchmark.h>

#include "render_arena.h"

namespace {

void BM_BuildFrame(benchmark::State& state) {
  auto world = ka::bench::MakeRenderArena();
  auto* rs = world->system<ka::RenderSystem>();
  ka::FrameData frame;
  for (auto _ : state) {
    rs->BuildFrame(frame, {1280, 720});
    benchmark::DoNotOptimize(frame.instances.data());
  }
  state.counters["draw_calls"] = ka::bench::DrawCallsOf(frame);
  state.counters["renderers"] = frame.renderersVisible + frame.renderersCulled;
  state.counters["visible"] = frame.renderersVisible;
  state.counters["shadows"] = frame.shadows ? 1 : 0;
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
