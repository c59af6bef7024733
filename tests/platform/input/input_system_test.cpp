/*
 * Feeds raw device events to InputSystem and checks what its getters report after each Step.
 * Events wait until the next frame starts; Step then turns them into held state, which lasts, and
 * into edges, motion and wheel values, which hold for that frame. Touches are listed with a phase,
 * and named actions are answered from the bindings. Events sent after a Step are therefore not
 * visible until the following one.
 */
#include "platform/input/input_system.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/input/player_input.h"

#include "testkit/test_world.h"

namespace ka {
namespace {

// One frame of input and the answers expected after it. {{true, false}, false, true, true} reads
// as: pressed then released before the frame, so not held at its end, but with both edges set.
struct KeyFrame {
  std::vector<bool> events;  // true: down, false: up, in this order before the frame
  bool held, down, up;
};

class KeyEdges : public ::testing::TestWithParam<std::vector<KeyFrame>> {};

TEST_P(KeyEdges, HeldDownAndUpFollowTheEventsOfEachFrame) {
  testing::TestWorld tw;
  auto& in = tw->ensureSystem<InputSystem>();
  // Raised before the checks, so failure messages count frames from 1.
  int frame = 0;
  for (const KeyFrame& f : GetParam()) {
    // The events are sent in order before a single Step, so the whole list falls into one frame.
    for (bool d : f.events) in.OnKey(Key::Space, d);
    tw.Step();
    ++frame;
    EXPECT_EQ(in.GetKey(Key::Space), f.held) << "frame " << frame;
    EXPECT_EQ(in.GetKeyDown(Key::Space), f.down) << "frame " << frame;
    EXPECT_EQ(in.GetKeyUp(Key::Space), f.up) << "frame " << frame;
    // Other keys never see the edges of this one.
    EXPECT_FALSE(in.GetKey(Key::W) || in.GetKeyDown(Key::W) || in.GetKeyUp(Key::W));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyEdges,
    ::testing::Values(
        // press, hold, release, idle
        std::vector<KeyFrame>{{{true}, true, true, false},
                              {{}, true, false, false},
                              {{false}, false, false, true},
                              {{}, false, false, false}},
        // a tap inside one frame still shows both edges
        std::vector<KeyFrame>{{{true, false}, false, true, true}, {{}, false, false, false}},
        // repeated downs (key repeat) are not new presses
        std::vector<KeyFrame>{{{true}, true, true, false}, {{true, true}, true, false, false}},
        // an up without a down is no edge
        std::vector<KeyFrame>{{{false}, false, false, false}},
        // release and press again within a frame: held, with both edges
        std::vector<KeyFrame>{{{true}, true, true, false}, {{false, true}, true, true, true}}));

TEST(InputSystem, MouseButtonsHaveTheirOwnEdgesAndIgnoreUnknownButtons) {
  testing::TestWorld tw;
  auto& in = tw->ensureSystem<InputSystem>();
  in.OnMouseButton(1, true);
  // Buttons 7 and -1 are out of range. They must be dropped without disturbing button 1, which
  // goes down in the same frame.
  in.OnMouseButton(7, true);
  in.OnMouseButton(-1, true);
  tw.Step();
  EXPECT_TRUE(in.GetMouseButtonDown(1));
  EXPECT_TRUE(in.GetMouseButton(1));
  EXPECT_FALSE(in.GetMouseButton(0));
  EXPECT_FALSE(in.GetMouseButton(7));
  in.OnMouseButton(1, false);
  tw.Step();
  EXPECT_TRUE(in.GetMouseButtonUp(1));
  EXPECT_FALSE(in.GetMouseButton(1));
  // No event is sent before this Step, so it shows that the release edge lasts one frame.
  tw.Step();
  EXPECT_FALSE(in.GetMouseButtonUp(1));
}

TEST(InputSystem, MouseMotionAddsUpWithinAFrameAndResetsAfter) {
  testing::TestWorld tw;
  auto& in = tw->ensureSystem<InputSystem>();
  // Gives the next frame a known starting point; the delta of this first move is not checked.
  in.OnMouseMove({100, 100});
  tw.Step();
  in.OnMouseMove({110, 95});
  in.OnMouseMove({130, 90});
  tw.Step();
  EXPECT_EQ(in.mousePosition(), Vec2(130, 90));
  // From (100, 100) the two moves add (10, -5) and (20, -5), which makes (30, -10).
  EXPECT_EQ(in.mouseDelta(), Vec2(30, -10));
  // A locked cursor reports motion without moving.
  in.OnMouseMotion({130, 90}, {-4, 2});
  in.OnWheel(1);
  in.OnWheel(2);
  tw.Step();
  EXPECT_EQ(in.mouseDelta(), Vec2(-4, 2));
  EXPECT_EQ(in.mousePosition(), Vec2(130, 90));
  EXPECT_FLOAT_EQ(in.mouseWheel(), 3);
  tw.Step();
  EXPECT_EQ(in.mouseDelta(), Vec2(0, 0));
  EXPECT_FLOAT_EQ(in.mouseWheel(), 0);
}

TEST(InputSystem, TouchesGoThroughTheirPhasesAndSeveralAtOnce) {
  testing::TestWorld tw;
  auto& in = tw->ensureSystem<InputSystem>();
  in.OnTouch(1, TouchPhase::Began, {100, 600});
  in.OnTouch(2, TouchPhase::Began, {900, 300});
  tw.Step();
  ASSERT_EQ(in.touches().size(), 2u);
  EXPECT_EQ(in.FindTouch(1)->phase, TouchPhase::Began);
  EXPECT_EQ(in.FindTouch(2)->phase, TouchPhase::Began);

  // Only finger 1 sends an event, so finger 2 has to become Stationary by itself instead of
  // staying in Began.
  in.OnTouch(1, TouchPhase::Moved, {130, 580});
  tw.Step();
  EXPECT_EQ(in.FindTouch(1)->phase, TouchPhase::Moved);
  // The delta is (130 - 100, 580 - 600), while startPosition keeps the point where the finger
  // landed.
  EXPECT_EQ(in.FindTouch(1)->delta, Vec2(30, -20));
  EXPECT_EQ(in.FindTouch(1)->startPosition, Vec2(100, 600));
  EXPECT_EQ(in.FindTouch(2)->phase, TouchPhase::Stationary);

  in.OnTouch(2, TouchPhase::Ended, {905, 300});
  tw.Step();
  // A lifted finger stays listed for one frame so that readers can see it end; the Step after that
  // removes it.
  EXPECT_EQ(in.FindTouch(2)->phase, TouchPhase::Ended);
  EXPECT_EQ(in.FindTouch(1)->phase, TouchPhase::Stationary);
  EXPECT_EQ(in.FindTouch(1)->delta, Vec2(0, 0));
  tw.Step();
  EXPECT_EQ(in.FindTouch(2), nullptr);
  ASSERT_EQ(in.touches().size(), 1u);
}

TEST(InputSystem, AFingerThatLiftsBeforeTheNextFrameIsStillSeenDown) {
  testing::TestWorld tw;
  auto& in = tw->ensureSystem<InputSystem>();
  // A touch has a single phase per frame, so it cannot show both edges at once as a key can. Began
  // is shown first and Ended waits for the next frame, along with its position (12, 10).
  in.OnTouch(5, TouchPhase::Began, {10, 10});
  in.OnTouch(5, TouchPhase::Ended, {12, 10});
  in.OnKey(Key::E, true);  // other devices are not held back
  tw.Step();
  ASSERT_NE(in.FindTouch(5), nullptr);
  EXPECT_EQ(in.FindTouch(5)->phase, TouchPhase::Began);
  EXPECT_TRUE(in.GetKeyDown(Key::E));
  tw.Step();
  ASSERT_NE(in.FindTouch(5), nullptr);
  EXPECT_EQ(in.FindTouch(5)->phase, TouchPhase::Ended);
  EXPECT_EQ(in.FindTouch(5)->position, Vec2(12, 10));
  tw.Step();
  EXPECT_EQ(in.FindTouch(5), nullptr);
}

TEST(InputSystem, GamepadAxesAreClampedAndDisconnectReleasesEverything) {
  testing::TestWorld tw;
  auto& in = tw->ensureSystem<InputSystem>();
  in.OnGamepadConnected(true);
  // Sticks are limited to 1 at the top and triggers to 0 at the bottom, so 3 reads as 1 and -1 as
  // 0. NaN fails every comparison and would slip through a plain clamp, so it needs its own
  // handling to read as 0.
  in.OnGamepadAxis(GamepadAxis::LeftX, 3.0f);
  in.OnGamepadAxis(GamepadAxis::LeftTrigger, -1.0f);
  in.OnGamepadAxis(GamepadAxis::RightY, std::numeric_limits<float>::quiet_NaN());
  in.OnGamepadButton(GamepadButton::South, true);
  tw.Step();
  EXPECT_TRUE(in.gamepadConnected());
  EXPECT_FLOAT_EQ(in.GetGamepadAxis(GamepadAxis::LeftX), 1.0f);
  EXPECT_FLOAT_EQ(in.GetGamepadAxis(GamepadAxis::LeftTrigger), 0.0f);
  EXPECT_FLOAT_EQ(in.GetGamepadAxis(GamepadAxis::RightY), 0.0f);
  EXPECT_TRUE(in.GetGamepadButtonDown(GamepadButton::South));
  EXPECT_EQ(in.lastDevice(), InputDevice::Gamepad);
  // No button event is sent for South. The disconnect itself must produce the release edge, or the
  // button would stay held with nothing left to lift it.
  in.OnGamepadConnected(false);
  tw.Step();
  EXPECT_FALSE(in.gamepadConnected());
  EXPECT_FALSE(in.GetGamepadButton(GamepadButton::South));
  EXPECT_TRUE(in.GetGamepadButtonUp(GamepadButton::South));
  EXPECT_FLOAT_EQ(in.GetGamepadAxis(GamepadAxis::LeftX), 0.0f);
}

TEST(InputSystem, ReleaseAllLiftsWhatIsHeld) {
  testing::TestWorld tw;
  auto& in = tw->ensureSystem<InputSystem>();
  in.OnKey(Key::W, true);
  in.OnMouseButton(0, true);
  in.OnTouch(3, TouchPhase::Began, {1, 1});
  tw.Step();
  // Like device events, the releases show after the next Step. Keys and buttons get a normal up
  // edge, and the touch goes to Ended instead of just vanishing.
  in.ReleaseAll();
  tw.Step();
  EXPECT_FALSE(in.GetKey(Key::W));
  EXPECT_TRUE(in.GetKeyUp(Key::W));
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  ASSERT_NE(in.FindTouch(3), nullptr);
  EXPECT_EQ(in.FindTouch(3)->phase, TouchPhase::Ended);
}

TEST(InputSystem, AFocusLossIsReportedForOneFrame) {
  testing::TestWorld tw;
  auto& in = tw->ensureSystem<InputSystem>();
  tw.Step();
  EXPECT_FALSE(in.focusLost());
  in.ReleaseAll();
  EXPECT_FALSE(in.focusLost()) << "seen from the next frame on, like every device event";
  tw.Step();
  EXPECT_TRUE(in.focusLost());
  tw.Step();
  EXPECT_FALSE(in.focusLost());
}

TEST(InputSystem, KeyNamesRoundTrip) {
  // Relies on the key values running without gaps from 1 up to Count. A new key without a name of
  // its own fails here, because its name would lead back to a different key.
  for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
    Key k = static_cast<Key>(i);
    EXPECT_EQ(KeyFromName(KeyName(k)), k) << KeyName(k);
  }
  EXPECT_EQ(KeyFromName("Nope"), Key::Unknown);
  EXPECT_EQ(KeyFromName(""), Key::Unknown);
}

TEST(InputSystem, ActionsFollowTheirBindings) {
  testing::TestWorld tw;
  auto& in = tw->ensureSystem<InputSystem>();
  // Set explicitly so that the keys used below do not depend on the bindings the system starts
  // with.
  in.SetBindings(InputBindings::Defaults());
  in.OnKey(Key::C, true);
  tw.Step();
  EXPECT_TRUE(in.GetActionDown("Dodge"));
  EXPECT_TRUE(in.GetAction("Dodge"));
  EXPECT_FALSE(in.GetAction("Grab"));
  // An action without a binding reads as not pressed, so callers need not check that the name
  // exists.
  EXPECT_FALSE(in.GetAction("NoSuchAction"));
  in.OnKey(Key::C, false);
  // Dodge's key is released and the mouse button pressed before the same Step, so edges of two
  // actions fall into one frame.
  in.OnMouseButton(0, true);
  tw.Step();
  EXPECT_TRUE(in.GetActionUp("Dodge"));
  EXPECT_TRUE(in.GetActionDown("Attack"));
}

}  // namespace
}  // namespace ka
