// The human's mouse controls in a real window, driven through the window loop's scripted input:
// in keyboard mode a click punches and a held button uppercuts, the mouse is captured while
// playing, and a focus loss frees it. It needs a display; CTest runs it under Xvfb (the
// controls_window_xvfb test).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fighters/player.h"
#include "game_registry.h"
#include "match/game_manager.h"
#include "platform/anim/animation_graph.h"
#include "platform/app/window_app.h"
#include "platform/core/world.h"
#include "platform/data/scene_manager.h"
#include "platform/input/input_system.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

/// Records, frame by frame, what the fighter it sits on is doing.
class MoveWatch : public Component {
 public:
  Player* fighter = nullptr;
  int punchFrames = 0, uppercutFrames = 0, capturedFrames = 0, frames = 0;
  bool freedAfterFocusLoss = false;
  void Update() override {
    ++frames;
    if (!fighter || !fighter->m_Animator) return;
    const AnimationGraph& g = *fighter->m_Animator;
    if (g.IsState(1, "Punch") || g.IsState(1, "Punch 1")) ++punchFrames;
    if (g.IsState(0, "Uppercut")) ++uppercutFrames;
    auto* in = world().system<InputSystem>();
    if (!in) return;
    if (in->cursorLocked() && !in->cursorVisible()) ++capturedFrames;
    if (in->focusLost()) focusLostFrame_ = frames;
    if (focusLostFrame_ > 0 && frames == focusLostFrame_ + 1)
      freedAfterFocusLoss = !in->cursorLocked() && in->cursorVisible();
  }

 private:
  int focusLostFrame_ = 0;
};

class KeyboardMode {
 public:
  KeyboardMode() : pc_(Player::PcControls), paused_(GameManager::Paused) {
    Player::PcControls = true;
  }
  ~KeyboardMode() {
    Player::PcControls = pc_;
    GameManager::Paused = paused_;
  }

 private:
  bool pc_, paused_;
};

TEST(ControlsWindow, AClickPunchesAndAHoldUppercutsThroughScriptedInput) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display: the controls_window_xvfb test runs this";

  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "controls_window";
  std::filesystem::create_directories(dir / "config");
  // No bindings of the person running the tests.
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);

  KeyboardMode mode;
  testing::TestWorld tw(RegisterAllTypes);
  tw->log().SetEchoToStderr(false);
  LoadResult r = tw->scenes().LoadNow("test_arena");
  ASSERT_TRUE(r.ok) << r.error;
  Player* human = nullptr;
  for (Player* p : tw->FindComponents<Player>())
    if (p->Controlable) human = p;
  ASSERT_NE(human, nullptr);
  // The arena has no match of its own; the mouse is captured only in a match.
  tw.Make("GameManager").AddComponent<GameManager>();
  auto* watch = human->object().AddComponent<MoveWatch>();
  watch->fighter = human;

  std::string shot = (dir / "controls_punch.png").string();
  std::string script = (dir / "controls.script").string();
  {
    // By frame numbers, so a loaded machine cannot turn the click into a hold or the hold into
    // a click: a frame is 1/60 s to 1/3 s of game time, so the click (one frame) stays under
    // 0.5 s and the hold (55 frames) over it.
    std::ofstream f(script);
    f << "f48 mouse move 640 360\n"
      << "f60 mouse down 0\n"
      << "f61 mouse up 0\n"
      << "f72 screenshot " << shot << "\n"
      << "f156 mouse down 0\n"
      << "f211 mouse up 0\n"
      << "f276 focus lost\n"
      << "f300 quit\n";
  }
  WindowOptions o;
  o.width = 1280;
  o.height = 720;
  o.inputScript = script;
  o.frames = 2000;
  WindowResult result = RunWindow(tw.world(), o);
  std::string log;
  for (auto& l : tw->log().captured()) log += l + "\n";
  ASSERT_EQ(result, WindowResult::Quit) << log;

  EXPECT_GT(watch->punchFrames, 0) << "the click punched (" << watch->frames << " frames)";
  EXPECT_GT(watch->uppercutFrames, 0) << "the hold uppercut";
  EXPECT_GT(watch->capturedFrames, watch->frames / 2) << "the mouse is captured while playing";
  EXPECT_TRUE(watch->freedAfterFocusLoss) << "a focus loss frees the cursor";
  EXPECT_TRUE(std::filesystem::exists(shot)) << log;
  std::cout << "screenshot: " << shot << std::endl;
}

}  // namespace
}  // namespace ka
