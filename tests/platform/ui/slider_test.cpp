/*
 * Drives sliders, toggles and hold buttons with simulated mouse and touch input and checks the
 * events they send. The scenes wire each control to a Probe component by id, and the probe records
 * its calls as text, so comparing the list checks order, count and arguments together. Touches are
 * followed by a Step before anything is checked, while results of the mouse helpers are read
 * straight away.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "ui_test_support.h"

namespace ka::testing {
namespace {

using Calls = std::vector<std::string>;

// A 400 x 40 slider at the centre with a 40 pixel handle: the handle's centre travels from
// x = 460 (value 0) to x = 820 (value 1).
constexpr float kLeft = 460, kSpan = 360;
// Gives the screen point where the handle's centre stands for a value; 0.25 gives x = 460 + 90 =
// 550. It applies just to the geometry built by SliderScene.
Vec2 At(float value) {
  return {kLeft + kSpan * value, kCentre.y};
}

// The text in fields is pasted into the slider's JSON after a comma, so it must hold at least one
// complete entry and no comma at either end.
std::string SliderScene(const std::string& fields) {
  return R"({"name": "Target", "id": "t", "components": [{"type": "Probe"}]},)" +
         CanvasJson(R"({"name": "Volume", "components": [)" + RectJson(0, 0, 400, 40) +
                    R"(, {"type": "Slider", "HandleSize": 40, )" + fields + "}]}");
}

// Loads a new scene for each test, with the slider starting at 0.5. The slider and probe pointers
// refer to components inside w and must not be used beyond it.
class SliderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The target, call and argument arrays are read side by side: entry 0 of each makes the first
    // release call and entry 1 the second. The value-changed event lists no arguments, so SetF
    // receives the slider's value.
    w.Load(SliderScene(R"("Value": 0.5,
        "OnValueChangedTargets": ["@t"], "OnValueChangedCalls": ["Probe.SetF"],
        "OnReleaseTargets": ["@t", "@t"], "OnReleaseCalls": ["Probe.Say", "Probe.SetF"],
        "OnReleaseArgs": ["released", ""])"));
    slider = w.Get("Canvas/Volume").GetComponent<Slider>();
    probe = w.Get("Target").GetComponent<Probe>();
  }
  UiWorld w;
  Slider* slider = nullptr;
  Probe* probe = nullptr;
};

// A press anywhere on the track moves the value there at once; the handle need not be grabbed
// first.
TEST_F(SliderFixture, PressJumpsToPointerAndDragFollows) {
  w.MouseDown(At(0.25f));
  EXPECT_NEAR(slider->Value, 0.25f, 1e-4f);
  EXPECT_TRUE(slider->dragging());
  w.MouseMove(At(0.75f));
  EXPECT_NEAR(slider->Value, 0.75f, 1e-4f);
  // Beyond the ends the value stays in 0..1, also far outside the slider.
  w.MouseMove({2000, 100});
  EXPECT_FLOAT_EQ(slider->Value, 1.0f);
  w.MouseMove({-50, 100});
  EXPECT_FLOAT_EQ(slider->Value, 0.0f);
}

TEST_F(SliderFixture, ReleaseFiresOnceWhenLiftedWithTheFinalValue) {
  w.MouseDown(At(0.25f));
  w.MouseMove(At(0.6f));
  // While dragging only the value changes: nothing of the release has run.
  EXPECT_EQ(std::count(probe->calls.begin(), probe->calls.end(), "Say released"), 0);
  // The press already changes the value from 0.5 to 0.25, so it counts as the first notification
  // and the move as the second.
  EXPECT_EQ(probe->calls, (Calls{"SetF 0.250000", "SetF 0.600000"}));
  // Emptied so that the next comparison holds just what the release itself causes.
  probe->calls.clear();
  w.MouseUp();
  // Release calls run in the order they are listed, and no extra value-changed call appears
  // because lifting does not alter the value.
  EXPECT_EQ(probe->calls, (Calls{"Say released", "SetF 0.600000"}));
  EXPECT_FALSE(slider->dragging());
  w.Step(3);
  EXPECT_EQ(probe->calls.size(), 2u);
}

TEST_F(SliderFixture, ReleaseOffTheSliderStillReleases) {
  w.MouseDown(At(0.5f));
  // Just x decides the value: (640 - 460) / 360 = 0.5, whatever the height.
  w.MouseMove({kCentre.x, 50});  // dragged down off the track, still at the same x
  w.MouseUp();
  EXPECT_EQ(std::count(probe->calls.begin(), probe->calls.end(), "Say released"), 1);
  EXPECT_NEAR(slider->Value, 0.5f, 1e-4f);
}

// A drag belongs to the object it was pressed on. Passing over the slider with a button that went
// down elsewhere must leave it untouched.
TEST_F(SliderFixture, PressElsewhereNeitherMovesNorReleases) {
  w.MouseDown({100, 100});
  w.MouseMove(At(0.9f));
  w.MouseUp();
  EXPECT_TRUE(probe->calls.empty());
  EXPECT_FLOAT_EQ(slider->Value, 0.5f);
}

TEST_F(SliderFixture, CodeListenersSeeChangesAndRelease) {
  std::vector<float> changes;
  int releases = 0;
  slider->AddValueChangedListener([&](float v) { changes.push_back(v); });
  slider->AddReleaseListener([&] { ++releases; });
  slider->SetValue(0.5f);  // unchanged: no notification
  // The value is limited to 0..1 before listeners hear of it, so they receive 1 and not 2.
  slider->SetValue(2.0f);
  // Changes the value silently, which is why the list still holds a single entry.
  slider->SetValueWithoutNotify(0.3f);
  EXPECT_EQ(changes, (std::vector<float>{1.0f}));
  EXPECT_FLOAT_EQ(slider->Value, 0.3f);
  // A click is a press and a lift, so it yields one change and one release. The SetValue calls
  // before it did not count as releases.
  w.Click(At(0.8f));
  EXPECT_EQ(releases, 1);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_NEAR(changes[1], 0.8f, 1e-4f);
}

struct ShownValue {
  float value;
  const char* text;
};

class SliderValueAsText : public ::testing::TestWithParam<ShownValue> {};

// An unchanged value sends nothing, so each case has to differ from the slider's starting value.
// Comparing the whole list also shows that loading the scene makes no call.
TEST_P(SliderValueAsText, EmptyArgumentPassesTheValueToATextOperation) {
  UiWorld w;
  w.Load(SliderScene(R"("OnValueChangedTargets": ["@t"], "OnValueChangedCalls": ["Probe.Say"])"));
  w.Get("Canvas/Volume").GetComponent<Slider>()->SetValue(GetParam().value);
  EXPECT_EQ(w.Get("Target").GetComponent<Probe>()->calls,
            (Calls{std::string("Say ") + GetParam().text}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderValueAsText,
                         ::testing::Values(ShownValue{0.5f, "0.5"}, ShownValue{0.125f, "0.125"},
                                           ShownValue{1.0f, "1"}, ShownValue{0.80063f, "0.801"},
                                           ShownValue{0.0001f, "0"}));

TEST(Toggle, ClickFlipsStateMarkAndCallsWithTheNewState) {
  UiWorld w;
  w.Load(R"({"name": "Target", "id": "t", "components": [{"type": "Probe"}]},)" +
         CanvasJson(R"({"name": "Shadows", "components": [)" + RectJson(0, 0, 80, 80) +
                    R"(, {"type": "Toggle", "IsOn": false, "Checkmark": "./Mark",
                         "OnValueChangedTargets": ["@t"], "OnValueChangedCalls": ["Probe.SetB"]}],
                       "children": [{"name": "Mark", "components": [{"type": "UiRect"}, {"type": "Image", "Shape": "Check"}]}]})"));
  auto* probe = w.Get("Target").GetComponent<Probe>();
  SceneObject& mark = w.Get("Canvas/Shadows/Mark");
  // The scene does not switch the mark off; the toggle does so itself to match its initial state,
  // without reporting a change.
  EXPECT_FALSE(mark.activeSelf());
  w.Click(kCentre);
  EXPECT_TRUE(mark.activeSelf());
  w.Click(kCentre);
  EXPECT_FALSE(mark.activeSelf());
  EXPECT_EQ(probe->calls, (Calls{"SetB on", "SetB off"}));
}

// Holding is tied to the finger and not to its position, and each press must be paired with
// exactly one release, even when the button disappears in between.
TEST(HoldButton, PressAndReleaseEventsFollowTheFinger) {
  UiWorld w;
  w.Load(R"({"name": "Target", "id": "t", "components": [{"type": "Probe"}]},)" +
         CanvasJson(
             R"({"name": "Block", "components": [)" + RectJson(0, 0, 100, 100) +
             R"(, {"type": "HoldButton", "OnPressTargets": ["@t"], "OnPressCalls": ["Probe.SetB"],
                         "OnReleaseTargets": ["@t"], "OnReleaseCalls": ["Probe.Say"], "OnReleaseArgs": ["up"]}]})"));
  auto* probe = w.Get("Target").GetComponent<Probe>();
  auto* hold = w.Get("Canvas/Block").GetComponent<HoldButton>();
  w.Touch(3, TouchPhase::Began, kCentre);
  w.Step();
  EXPECT_TRUE(hold->IsHeld());
  EXPECT_EQ(probe->calls, (Calls{"SetB on"}));
  // Sliding off keeps the hold; lifting anywhere releases.
  w.Touch(3, TouchPhase::Moved, {100, 100});
  w.Step(5);
  EXPECT_TRUE(hold->IsHeld());
  // Five frames of 1/60 second make about 0.083. The frame that took the press adds no time, and
  // the tolerance is far below one frame, so counting one too many would fail.
  EXPECT_NEAR(hold->HeldTime(), 5.0f / 60.0f, 1e-3f);
  w.Touch(3, TouchPhase::Ended, {100, 100});
  w.Step();
  EXPECT_FALSE(hold->IsHeld());
  EXPECT_EQ(probe->calls, (Calls{"SetB on", "Say up"}));

  // Switched off while held: released at once, and the later lift does nothing more.
  w.Touch(4, TouchPhase::Began, kCentre);
  w.Step();
  w.Get("Canvas/Block").SetActive(false);
  // Checked without a Step, because the release has to be sent during SetActive itself.
  EXPECT_EQ(probe->calls, (Calls{"SetB on", "Say up", "SetB on", "Say up"}));
  w.Touch(4, TouchPhase::Ended, kCentre);
  w.Step();
  EXPECT_EQ(probe->calls.size(), 4u);
}

}  // namespace
}  // namespace ka::testing
