// Cost of the screen-space UI for a menu-sized screen (the UI test scene: about 60 objects with
// buttons, icons, texts in four scripts, a slider, a stick and a drag panel). The goal is at most
// 0.5 ms a frame for layout, pointer routing and building the draw lists.
#include <benchmark/benchmark.h>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"
#include "platform/input/input_system.h"
#include "platform/input/register.h"
#include "platform/render/register.h"
#include "platform/ui/imgui_overlay.h"
#include "platform/ui/register.h"
#include "platform/ui/ui_system.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

/// The types the UI test scene uses (a camera, the fighter's input record and the UI).
void RegisterSceneTypes(Registry& r) {
  RegisterRenderTypes(r);
  RegisterInputTypes(r);
  RegisterUiTypes(r);
}

struct MenuWorld {
  testing::TestWorld tw{RegisterSceneTypes};
  MenuWorld(bool withSettings) {
    tw->log().SetEchoToStderr(false);
    tw->log().SetCapture(false);
    tw->ensureSystem<InputSystem>().setScreenSize({1920, 1080});
    if (!tw->scenes().LoadNow("ui_test").ok) std::abort();
    if (withSettings) tw->FindPath("Canvas/Settings")->SetActive(true);
    tw.Step(2);
  }
  UiSystem& ui() { return tw->ensureSystem<UiSystem>(); }
};

/// Layout and pointer routing (what the UI does before Update) plus the draw list of the frame.
void BM_UiLayoutAndDrawList(benchmark::State& state) {
  MenuWorld m(state.range(0) != 0);
  UiSystem& ui = m.ui();
  for (auto _ : state) {
    ui.BeginFrame(m.tw.world());
    const UiDrawList& list = ui.BuildDrawList();
    benchmark::DoNotOptimize(list.commands().data());
  }
  state.counters["nodes"] = static_cast<double>(ui.nodes().size());
  state.counters["commands"] = static_cast<double>(ui.drawList().commands().size());
}
BENCHMARK(BM_UiLayoutAndDrawList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// The same plus ImGui's draw lists (vertices and indices of every shape and glyph), which is
/// everything a window frame does on the CPU before the GL upload.
void BM_UiFrameWithImGuiDrawLists(benchmark::State& state) {
  MenuWorld m(state.range(0) != 0);
  UiSystem& ui = m.ui();
  ImGuiOverlay overlay;
  std::string error;
  if (!overlay.Init(m.tw->assetsDir(), error, /*withGl=*/false)) {
    state.SkipWithError(error.c_str());
    return;
  }
  overlay.Draw(ui.BuildDrawList());  // the atlas takes in the scene's glyphs once
  for (auto _ : state) {
    ui.BeginFrame(m.tw.world());
    overlay.Draw(ui.BuildDrawList());
  }
  state.counters["vertices"] = overlay.vertexCount();
  state.counters["glyphs"] = overlay.glyphCount();
}
BENCHMARK(BM_UiFrameWithImGuiDrawLists)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// Building the font atlas from every translation's glyphs (start-up cost of the window mode).
void BM_UiFontAtlasBuild(benchmark::State& state) {
  std::string assets = std::string(KA_SOURCE_DIR) + "/assets";
  for (auto _ : state) {
    ImGuiOverlay overlay;
    std::string error;
    if (!overlay.Init(assets, error, /*withGl=*/false)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(overlay.glyphCount());
  }
}
BENCHMARK(BM_UiFontAtlasBuild)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ka

BENCHMARK_MAIN();
