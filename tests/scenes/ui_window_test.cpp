// The UI test scene in a real window, driven through the window loop's scripted input: a button
// click opens the settings screen, the music slider is dragged and let go, and the frame is saved.
// It needs a display; CTest runs it under Xvfb (the ui_window_xvfb test).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game_registry.h"
#include "platform/app/window_app.h"
#include "platform/core/world.h"
#include "platform/data/scene_manager.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

TEST(UiWindow, ClickDragAndReleaseThroughScriptedInput) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display: the ui_window_xvfb test runs this";

  testing::TestWorld tw(RegisterAllTypes);
  tw->log().SetEchoToStderr(false);
  LoadResult r = tw->scenes().LoadNow("ui_test");
  ASSERT_TRUE(r.ok) << r.error;

  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "ui_window";
  std::filesystem::create_directories(dir);
  std::string shot = (dir / "ui_test_settings.png").string();
  std::string main = (dir / "ui_test_main.png").string();
  std::string script = (dir / "ui_test.script").string();
  {
    // Window pixels, top-left origin, for a 1280 x 720 window: the settings button is centred at
    // (840, 210); the music slider's handle runs from x 522 to 838 at y 320.
    std::ofstream f(script);
    f << "f5 screenshot " << main << "\n"
      << "f6 mouse move 840 210\n"
      << "f7 mouse down 0\n"
      << "f9 mouse up 0\n"
      << "f14 mouse move 585 320\n"
      << "f15 mouse down 0\n";
    for (int i = 0; i < 6; ++i) f << "f" << 16 + i << " mouse move " << 600 + 30 * i << " 320\n";
    f << "f22 mouse move 775 320\n"
      << "f24 mouse up 0\n"
      << "f30 screenshot " << shot << "\n"
      << "f31 quit\n";
  }

  WindowOptions o;
  o.width = 1280;
  o.height = 720;
  o.inputScript = script;
  o.frames = 200;
  WindowResult result = RunWindow(tw.world(), o);
  std::string log;
  for (auto& l : tw->log().captured()) log += l + "\n";
  ASSERT_EQ(result, WindowResult::Quit) << log;

  EXPECT_NE(log.find("ui: settings opened"), std::string::npos) << log;
  EXPECT_NE(log.find("ui: music released at 0.8"), std::string::npos) << log;
  auto* slider = tw->FindPath("Canvas/Settings/Panel/MusicSlider")->GetComponent<Slider>();
  EXPECT_NEAR(slider->Value, (775.0f - 522.0f) / 316.0f, 1e-3f);
  // The overlay drew through ImGui with the TTF atlas (CJK glyphs of the scene and translations).
  UiSystem& ui = tw->ensureSystem<UiSystem>();
  EXPECT_GT(ui.overlayVertexCount(), 1000);
  EXPECT_GT(ui.overlayGlyphCount(), 300);
  EXPECT_TRUE(std::filesystem::exists(shot)) << log;
  EXPECT_TRUE(std::filesystem::exists(main)) << log;
  std::cout << "screenshots: " << main << " " << shot << std::endl;
}

}  // namespace
}  // namespace ka
