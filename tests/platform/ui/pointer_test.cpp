#include <gtest/gtest.h>

#include "platform/input/control_input.h"
#include "platform/ui/joystick.h"
#include "platform/ui/pointer_events.h"
#include "ui_test_support.h"

namespace ka::testing {
namespace {

/// What the camera's drag panel does: a plain component that only implements PointerHandler.
class PanelLike : public Component, public PointerHandler {
 public:
  std::vector<std::string> events;
  PointerEvent last;
  void OnPointerDown(const PointerEvent& e) override {
    events.push_back("down");
    last = e;
  }
  void OnPointerUp(const PointerEvent& e) override {
    events.push_back("up");
    last = e;
  }
};

// Left half: a stick; right half: a drag panel; a button on top of the panel's upper corner.
std::string TouchControls() {
  return R"({"name": "Fighter", "id": "f", "components": [{"type": "ControlInput"}]},)" +
         CanvasJson(R"(
    {"name": "Stick", "components": [{"type": "UiRect", "AnchorMin": [0, 0], "AnchorMax": [0.5, 1], "Size": [0, 0]},
                                     {"type": "Joystick", "Control": "@f", "Radius": 100, "DeadZone": 0.1, "Floating": true}]},
    {"name": "Look", "components": [{"type": "UiRect", "AnchorMin": [0.5, 0], "AnchorMax": [1, 1], "Size": [0, 0]},
                                    {"type": "Image", "Color": [1, 1, 1, 0]}, {"type": "DragPanel"}]},
    {"name": "Pause", "components": [{"type": "UiRect", "AnchorMin": [1, 1], "AnchorMax": [1, 1], "Pivot": [1, 1], "Size": [100, 100]},
                                     {"type": "Image"}, {"type": "Button"}]})");
}

class TouchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    w.Load(TouchControls());
    control = w.Get("Fighter").GetComponent<ControlInput>();
    stick = w.Get("Canvas/Stick").GetComponent<Joystick>();
    panel = w.Get("Canvas/Look").GetComponent<DragPanel>();
  }
  UiWorld w;
  ControlInput* control = nullptr;
  Joystick* stick = nullptr;
  DragPanel* panel = nullptr;
};

TEST_F(TouchFixture, PressWithoutMovementGivesZeroSteps) {
  w.Touch(7, TouchPhase::Began, {900, 300});
  w.Step();
  ASSERT_TRUE(panel->isDragging());
  EXPECT_EQ(panel->frameDelta(), Vec2(0, 0));
  EXPECT_EQ(panel->ConsumeStep(), Vec2(0, 0));
  w.Step(3);  // held still
  EXPECT_EQ(panel->frameDelta(), Vec2(0, 0));
  EXPECT_EQ(panel->ConsumeStep(), Vec2(0, 0));
}

TEST_F(TouchFixture, DragStepsFollowTheFingerInUiSpace) {
  w.Touch(7, TouchPhase::Began, {900, 300});
  w.Step();
  struct Move {
    Vec2 to;
    Vec2 frame;  ///< expected frame delta
  };
  // Each frame moves on; ConsumeStep is read every other frame and sums both moves.
  const Move moves[] = {
      {{910, 295}, {10, -5}}, {{930, 315}, {20, 20}}, {{930, 315}, {0, 0}}, {{880, 320}, {-50, 5}}};
  Vec2 sinceConsume;
  for (size_t i = 0; i < std::size(moves); ++i) {
    w.Touch(7, TouchPhase::Moved, moves[i].to);
    w.Step();
    EXPECT_EQ(panel->frameDelta(), moves[i].frame) << i;
    sinceConsume += moves[i].frame;
    if (i % 2 == 1) {
      EXPECT_EQ(panel->ConsumeStep(), sinceConsume) << i;
      sinceConsume = {};
    }
  }
  EXPECT_EQ(w.ui().PointerPosition(7), Vec2(880, 320));
  w.Touch(7, TouchPhase::Ended, {880, 320});
  w.Step();
  EXPECT_FALSE(panel->isDragging());
  EXPECT_EQ(panel->ConsumeStep(), Vec2(0, 0));
}

TEST_F(TouchFixture, StickAndPanelWorkWithTwoFingersAtOnce) {
  w.Touch(1, TouchPhase::Began, {300, 300});   // stick (floating: centred here)
  w.Touch(2, TouchPhase::Began, {1000, 300});  // drag panel
  w.Step();
  EXPECT_EQ(w.ui().PointerOwner(1), &stick->object());
  EXPECT_EQ(w.ui().PointerOwner(2), &panel->object());

  w.Touch(1, TouchPhase::Moved, {300, 350});  // half way up
  w.Touch(2, TouchPhase::Moved, {1040, 290});
  w.Step();
  EXPECT_NEAR(control->move.x, 0.0f, 1e-5f);
  EXPECT_NEAR(control->move.y, 0.5f, 1e-5f);
  EXPECT_TRUE(control->analogMovement);
  EXPECT_EQ(panel->frameDelta(), Vec2(40, -10));

  w.Touch(1, TouchPhase::Moved, {600, 300});  // far right: clamped to length 1
  w.Step();
  EXPECT_NEAR(control->move.x, 1.0f, 1e-5f);
  EXPECT_NEAR(control->move.y, 0.0f, 1e-5f);
  EXPECT_TRUE(panel->isDragging());

  // Lifting the stick's finger zeroes the stick; the panel keeps its finger.
  w.Touch(1, TouchPhase::Ended, {600, 300});
  w.Touch(2, TouchPhase::Moved, {1050, 290});
  w.Step();
  EXPECT_EQ(control->move, Vec2(0, 0));
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(panel->frameDelta(), Vec2(10, 0));
  EXPECT_TRUE(w.ui().IsPointerOverUi(2));
}

TEST_F(TouchFixture, StickDeadZoneAndIdleLeaveKeyboardInputAlone) {
  control->move = {0.3f, 0.3f};  // what the keyboard wrote
  w.Step(2);
  EXPECT_EQ(control->move, Vec2(0.3f, 0.3f));
  w.Touch(1, TouchPhase::Began, {300, 300});
  w.Touch(1, TouchPhase::Moved, {305, 300});  // 5 px of a 100 px radius: inside the dead zone
  w.Step();
  EXPECT_EQ(control->move, Vec2(0, 0));
}

TEST_F(TouchFixture, TopmostObjectTakesThePointer) {
  // The pause button lies over the panel's top-right corner and is later in draw order.
  w.Touch(5, TouchPhase::Began, {1230, 670});
  w.Step();
  EXPECT_EQ(w.ui().PointerOwner(5), &w.Get("Canvas/Pause"));
  EXPECT_FALSE(panel->isDragging());
}

TEST(Pointer, HeldStickWinsOverTheKeyboardRecordEveryFrame) {
  UiWorld w;
  // The platform input component rewrites `move` from the keys at the start of every frame; the
  // stick must write after it, or a held stick would read as (0, 0).
  w.Load(R"({"name": "Fighter", "id": "f", "components": [{"type": "ControlInput"},
               {"type": "PlayerInput", "DefaultScheme": "KeyboardMouse", "AutoSwitch": false}]},)" +
         CanvasJson(R"({"name": "Stick", "components": [)" + RectJson(-400, -100, 200, 200) +
                    R"(, {"type": "Joystick", "Control": "@f", "Radius": 100}]})"));
  auto* control = w.Get("Fighter").GetComponent<ControlInput>();
  Vec2 centre{240, 260};
  w.MouseDown(centre);
  for (int i = 1; i <= 3; ++i) {
    w.MouseMove({centre.x - 20.0f * static_cast<float>(i), centre.y});
    EXPECT_NEAR(control->move.x, -0.2f * static_cast<float>(i), 1e-5f) << i;
  }
  w.input().OnKey(Key::W, true);  // keys held too: the stick still decides while held
  w.Step();
  EXPECT_NEAR(control->move.x, -0.6f, 1e-5f);
  w.MouseUp();
  w.Step();
  EXPECT_EQ(control->move, Vec2(0, 1));  // released: the keyboard has the record again
}

TEST(Pointer, HandlerComponentGetsDownAndUpAndPositionFollows) {
  UiWorld w;
  w.Load(CanvasJson(R"({"name": "Panel", "components": [)" + RectJson(0, 0, 400, 400) +
                    R"(, {"type": "Image", "Color": [0, 0, 0, 0]}]})"));
  auto* h = w.Get("Canvas/Panel").AddComponent<PanelLike>();
  w.MouseDown({700, 400});
  ASSERT_EQ(h->events, (std::vector<std::string>{"down"}));
  EXPECT_EQ(h->last.pointerId, kMousePointerId);
  EXPECT_EQ(h->last.position, Vec2(700, 400));
  w.MouseMove({720, 430});  // dragging up and right gives positive dx and dy
  Vec2 now = w.ui().PointerPosition(kMousePointerId);
  EXPECT_EQ(now - h->last.position, Vec2(20, 30));
  w.MouseMove({2000, 2000});  // off the panel and off the screen: still owned
  EXPECT_EQ(w.ui().PointerOwner(kMousePointerId), &w.Get("Canvas/Panel"));
  w.MouseUp();
  EXPECT_EQ(h->events, (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(h->last.pressPosition, Vec2(700, 400));
  EXPECT_EQ(h->last.position, Vec2(2000, 2000));
}

TEST(Pointer, EventsGoToTheNearestParentThatHandlesThem) {
  UiWorld w;
  // The label is a raycast target but handles nothing: a press on it reaches the panel.
  w.Load(CanvasJson(R"({"name": "Panel", "components": [)" + RectJson(0, 0, 400, 400) + R"(],
      "children": [{"name": "Label", "components": [)" +
                    RectJson(0, 0, 100, 50) +
                    R"(, {"type": "Text", "Text": "Hi", "RaycastTarget": true}]}]},
      {"name": "Plain", "components": [)" +
                    RectJson(400, 0, 200, 200) + "]}"));
  auto* h = w.Get("Canvas/Panel").AddComponent<PanelLike>();
  w.MouseDown(kCentre);
  EXPECT_EQ(h->events, (std::vector<std::string>{"down"}));
  EXPECT_EQ(w.ui().PointerOwner(kMousePointerId), &w.Get("Canvas/Panel"));
  w.MouseUp();
  // A bare panel with a handler and no image still takes pointers over its rectangle.
  w.MouseDown({kCentre.x + 150, kCentre.y});
  EXPECT_EQ(h->events.size(), 3u);
  w.MouseUp();
  // An object with neither a raycast target nor a handler is not UI.
  w.MouseMove({kCentre.x + 400, kCentre.y});
  EXPECT_FALSE(w.ui().IsPointerOverUi());
  EXPECT_EQ(w.ui().HitTest({kCentre.x + 400, kCentre.y}), nullptr);
  // A disabled handler no longer makes the panel a target.
  h->setEnabled(false);
  w.Step();
  EXPECT_EQ(w.ui().HitTest({kCentre.x + 150, kCentre.y}), nullptr);
}

TEST(Pointer, ScreenClosedUnderAHeldFingerStopsFeedingIt) {
  UiWorld w;
  w.Load(
      R"({"name": "Fighter", "id": "f", "components": [{"type": "ControlInput"}]},)" +
      CanvasJson(
          R"({"name": "Hud", "components": [{"type": "UiRect", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "Size": [0, 0]}],
           "children": [{"name": "Stick", "components": [)" +
          RectJson(-400, -100, 200, 200) +
          R"(, {"type": "Joystick", "Control": "@f", "Radius": 100}]},
                        {"name": "Look", "components": [)" +
          RectJson(300, 0, 400, 400) + R"(, {"type": "DragPanel"}]}]})"));
  auto* control = w.Get("Fighter").GetComponent<ControlInput>();
  auto* panel = w.Get("Canvas/Hud/Look").GetComponent<DragPanel>();
  Vec2 stick{240, 260}, look{940, 360};
  w.Touch(1, TouchPhase::Began, stick);
  w.Touch(2, TouchPhase::Began, look);
  w.Step();
  w.Touch(1, TouchPhase::Moved, {stick.x + 100, stick.y});
  w.Step();
  EXPECT_NEAR(control->move.x, 1.0f, 1e-5f);
  ASSERT_TRUE(panel->isDragging());

  // The pause screen replaces the HUD while both fingers are down.
  w.Get("Canvas/Hud").SetActive(false);
  EXPECT_EQ(control->move, Vec2(0, 0));
  EXPECT_FALSE(panel->isDragging());
  w.Touch(1, TouchPhase::Moved, {stick.x + 50, stick.y + 50});
  w.Step();
  EXPECT_EQ(control->move, Vec2(0, 0));
  EXPECT_EQ(w.ui().PointerOwner(1), nullptr);
  EXPECT_TRUE(w.ui().IsPointerHeld(1));

  // Back on: only new presses are taken; the old fingers stay nobody's.
  w.Get("Canvas/Hud").SetActive(true);
  w.Touch(2, TouchPhase::Moved, {look.x + 20, look.y});
  w.Step();
  EXPECT_FALSE(panel->isDragging());
  w.Touch(1, TouchPhase::Ended, stick);
  w.Touch(2, TouchPhase::Ended, look);
  w.Step();
  w.Touch(3, TouchPhase::Began, look);
  w.Step();
  EXPECT_TRUE(panel->isDragging());
}

TEST(Pointer, HigherCanvasSortOrderLiesOnTop) {
  UiWorld w;
  w.Load(CanvasJson(R"({"name": "B", "components": [)" + RectJson(0, 0, 200, 200) +
                        R"(, {"type": "Image"}]})",
                    "Top", 5) +
         "," +
         CanvasJson(R"({"name": "A", "components": [)" + RectJson(0, 0, 200, 200) +
                        R"(, {"type": "Image"}]})",
                    "Bottom", 0));
  EXPECT_EQ(w.ui().HitTest(kCentre), &w.Get("Top/B"));
  w.Get("Top").SetActive(false);
  w.Step();
  EXPECT_EQ(w.ui().HitTest(kCentre), &w.Get("Bottom/A"));
}

TEST(Pointer, MouseOverUiFollowsTheCursor) {
  UiWorld w;
  w.Load(CanvasJson(R"({"name": "B", "components": [)" + RectJson(0, 0, 200, 200) +
                    R"(, {"type": "Image"}]})"));
  w.MouseMove(kCentre);
  EXPECT_TRUE(w.ui().IsPointerOverUi());
  w.MouseMove({10, 10});
  EXPECT_FALSE(w.ui().IsPointerOverUi());
  // A press that began on the UI stays "over UI" while dragged away.
  w.MouseMove(kCentre);
  w.MouseDown(kCentre);
  w.MouseMove({10, 10});
  EXPECT_TRUE(w.ui().IsPointerOverUi());
  w.MouseUp();
  EXPECT_FALSE(w.ui().IsPointerOverUi());
}

}  // namespace
}  // namespace ka::testing
