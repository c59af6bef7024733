// Frames per second of the benchmark arena in a real 1280 x 720 window with shadows on (run it
// under `xvfb-run -a -s "-screen 0 1280x720x24"` for Mesa's software renderer). Each iteration is
// a whole game frame: the world's step, the GL submission and the swap. Also reports the CPU time
// of building and submitting the frame and the draw calls the renderer made.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/input/input_system.h"
#include "platform/render/window.h"
#include "render_arena.h"

namespace {

void BM_WindowFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
    return;
  }
  auto world = ka::bench::MakeRenderArena();
  ka::Window window;
  ka::WindowConfig config;
  config.vsync = false;  // measure what the renderer can do, not the display's refresh
  std::string error;
  if (window.Open(config, error) != ka::Window::OpenResult::Ok) {
    state.SkipWithError(error.c_str());
    return;
  }
  world->app().headless = false;
  auto& input = world->ensureSystem<ka::InputSystem>();
  auto* rs = world->system<ka::RenderSystem>();
  rs->AttachWindow(&window);
  rs->setShadowsEnabled(state.range(0) != 0);
  for (int i = 0; i < 5; ++i) {  // shaders compile and buffers fill on the first frames
    window.PollEvents(input);
    world->Step(1.0f / 60.0f);
    window.Swap();
  }
  double build = 0, submit = 0;
  int frames = 0;
  for (auto _ : state) {
    window.PollEvents(input);
    world->Step(1.0f / 60.0f);
    window.Swap();
    build += rs->stats().buildMs;
    submit += rs->stats().submitMs;
    ++frames;
  }
  // The swap returns once the frame is queued; reading a pixel waits for the last one to finish.
  int w = 0, h = 0;
  benchmark::DoNotOptimize(window.ReadPixels(w, h));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["build_ms"] = build / frames;
  state.counters["submit_ms"] = submit / frames;
  state.counters["draw_calls"] = rs->stats().drawCalls;
  rs->AttachWindow(nullptr);
  world->app().headless = true;
}
BENCHMARK(BM_WindowFrame)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("shadows")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
