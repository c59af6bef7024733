// The UI test scene as the game ships it: every binding resolves, and its widgets answer pointer
// input fed the way the window loop feeds it (window pixels, top-left origin).
#include <gtest/gtest.h>

#include <string>

#include "game_registry.h"
#include "platform/core/world.h"
#include "platform/data/scene_manager.h"
#include "platform/input/control_input.h"
#include "platform/input/input_system.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

class UiScene : public ::testing::Test {
 protected:
  // The screen size is set before the scene loads, and its height of 720 is the one CentreOf uses
  // to flip y. The two frames run before a test asks for rectangles.
  void SetUp() override {
    tw->log().SetEchoToStderr(false);
    in().setScreenSize({1280, 720});
    LoadResult r = tw->scenes().LoadNow("ui_test");
    ASSERT_TRUE(r.ok) << r.error;
    tw.Step(2);
  }
  InputSystem& in() { return tw->ensureSystem<InputSystem>(); }
  UiSystem& ui() { return tw->ensureSystem<UiSystem>(); }
  /// Centre of a UI object in window pixels.
  Vec2 CentreOf(const std::string& path) {
    SceneObject* o = tw->FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    // The checks here are EXPECTs because a function that returns a value cannot use ASSERT. A
    // missing object or rectangle fails the test but still returns (0, 0) instead of dereferencing
    // null.
    const UiRectPx* r = o ? ui().RectOf(*o) : nullptr;
    EXPECT_NE(r, nullptr) << path;
    if (!r) return {};
    // Rectangles measure y upwards from the bottom while pointer input measures it downwards from
    // the top: a centre at y 510 is fed as 210.
    return {r->center().x, 720 - r->center().y};
  }
  // The move goes in before the button, so a press or release happens at the new position. Each
  // call steps one frame, which puts the press and release of a click in separate frames.
  void Mouse(Vec2 window, int down) {  // down: 1 press, 0 release, -1 move only
    in().OnMouseMove(window);
    if (down >= 0) in().OnMouseButton(0, down == 1);
    tw.Step();
  }
  void Click(const std::string& path) {
    // The centre is taken once, so the release lands where the press did even if the press changes
    // the layout.
    Vec2 p = CentreOf(path);
    Mouse(p, 1);
    Mouse(p, 0);
  }
  bool Logged(const std::string& line) { return tw->log().Contains(line); }

  testing::TestWorld tw{RegisterAllTypes};
};

TEST_F(UiScene, LoadsWithoutDataErrors) {
  for (const std::string& line : tw->log().captured())
    EXPECT_EQ(line.find("scenes/ui_test.json"), std::string::npos) << line;
  EXPECT_GT(ui().nodes().size(), 30u);
  EXPECT_FALSE(tw->FindPath("Canvas/Settings")->activeSelf());
}

TEST_F(UiScene, ButtonOpensSettingsAndSliderReleaseIsReported) {
  Click("Canvas/Main/Play");
  EXPECT_TRUE(Logged("ui: play clicked"));

  Click("Canvas/Main/OpenSettings");
  EXPECT_TRUE(Logged("ui: settings opened"));
  ASSERT_TRUE(tw->FindPath("Canvas/Settings")->activeInHierarchy());
  // One more frame runs with the panel active before its slider's rectangle is read.
  tw.Step();

  auto* slider = tw->FindPath("Canvas/Settings/Panel/MusicSlider")->GetComponent<Slider>();
  const UiRectPx* r = ui().RectOf(slider->object());
  ASSERT_NE(r, nullptr);
  float y = 720 - r->center().y;
  // The handle travels 316 pixels from x = 522: 0.2 and 0.8 of the way.
  Mouse({585.2f, y}, 1);
  EXPECT_NEAR(slider->Value, 0.2f, 1e-3f);
  // With the button held, the pointer goes from 600 to 780 in steps of 30, slightly past the
  // target, and then comes back to 774.8.
  for (float x = 600; x <= 780; x += 30) Mouse({x, y}, -1);
  Mouse({774.8f, y}, -1);
  // The value is reported on release, so dragging alone must not have logged it.
  EXPECT_FALSE(Logged("ui: music released at"));
  Mouse({774.8f, y}, 0);
  EXPECT_NEAR(slider->Value, 0.8f, 1e-3f);
  EXPECT_TRUE(Logged("ui: music released at 0.8")) << tw->log().captured().back();
  EXPECT_EQ(tw->FindPath("Canvas/Settings/Panel/MusicValue")->GetComponent<Text>()->text(), "0.8");

  Click("Canvas/Settings/Panel/Back");
  EXPECT_TRUE(Logged("ui: settings closed"));
  EXPECT_FALSE(tw->FindPath("Canvas/Settings")->activeSelf());
}

TEST_F(UiScene, ToggleHoldStickAndLookPanel) {
  Click("Canvas/Main/Shadows");
  EXPECT_TRUE(Logged("ui: shadows false"));
  EXPECT_FALSE(tw->FindPath("Canvas/Main/Shadows/Mark")->activeSelf());

  Vec2 block = CentreOf("Canvas/Main/Block");
  Mouse(block, 1);
  EXPECT_TRUE(Logged("ui: hold pressed"));
  EXPECT_FALSE(Logged("ui: hold released"));
  Mouse(block, 0);
  EXPECT_TRUE(Logged("ui: hold released"));

  // One finger on the stick, one on the look panel, both moving in the same frames.
  Vec2 stick = CentreOf("Canvas/Main/Stick");
  Vec2 look = CentreOf("Canvas/Main/LookPanel");
  in().OnTouch(1, TouchPhase::Began, stick);
  in().OnTouch(2, TouchPhase::Began, look);
  // Both touches begin in one frame and move in the next, so the look panel's delta for that
  // second frame is exactly the 30 pixels moved.
  tw.Step();
  in().OnTouch(1, TouchPhase::Moved, {stick.x, stick.y - 55});  // up on screen: forward
  in().OnTouch(2, TouchPhase::Moved, {look.x + 30, look.y});
  tw.Step();
  auto* control = tw->FindByName("Player")->GetComponent<ControlInput>();
  EXPECT_NEAR(control->move.y, 0.5f, 1e-4f);
  EXPECT_NEAR(control->move.x, 0.0f, 1e-4f);
  auto* panel = tw->FindPath("Canvas/Main/LookPanel")->GetComponent<DragPanel>();
  EXPECT_EQ(panel->frameDelta(), Vec2(30, 0));
  // Neither finger has been lifted, so both ids passed to OnTouch still count as over the UI.
  EXPECT_TRUE(ui().IsPointerOverUi(1));
  EXPECT_TRUE(ui().IsPointerOverUi(2));
}

}  // namespace
}  // namespace ka
