/*
 * Tests the step from devices to character control: PlayerInput reads InputSystem at the start of
 * each frame and writes move, look, jump and sprint into the ControlInput on the same object. The
 * current control scheme decides which device is read, and the last device used can change it.
 * Under the Touch scheme the values are left to the on-screen controls. Tests send events, Step
 * the world, then read ControlInput.
 */
#include "platform/input/player_input.h"

#include <gtest/gtest.h>

#include "platform/input/control_input.h"
#include "platform/input/register.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// A world with one object that carries both components. The three pointers refer to things held by
// tw, so they are valid only while the fixture lives. tw is built with RegisterInputTypes before
// the constructor body adds any component.
struct Fighter {
  testing::TestWorld tw{RegisterInputTypes};
  InputSystem* in = nullptr;
  ControlInput* ci = nullptr;
  PlayerInput* pi = nullptr;
  explicit Fighter(const std::string& scheme = "KeyboardMouse", bool autoSwitch = true) {
    in = &tw->ensureSystem<InputSystem>();
    in->SetBindings(InputBindings::Defaults());
    auto& o = tw.Make("Human");
    ci = o.AddComponent<ControlInput>();
    pi = new PlayerInput;  // configured before it wakes, like a scene file would
    pi->DefaultScheme = scheme;
    pi->AutoSwitch = autoSwitch;
    // Ownership passes to the object here and pi stays behind as a plain pointer. The component
    // picks its scheme as it is added, so DefaultScheme has to be set before this line.
    o.AddComponent(std::unique_ptr<Component>(pi), 0, nullptr);
  }
};

// Keys held together and the move they give: x is positive to the right and y is positive forward.
struct MoveCase {
  std::vector<Key> held;
  Vec2 move;
};

class KeyboardMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(KeyboardMove, WasdAndArrowsGiveTheMoveVector) {
  Fighter f;
  for (Key k : GetParam().held) f.in->OnKey(k, true);
  f.tw.Step();
  EXPECT_NEAR(f.ci->move.x, GetParam().move.x, 1e-5f);
  EXPECT_NEAR(f.ci->move.y, GetParam().move.y, 1e-5f);
  EXPECT_FALSE(f.ci->analogMovement);
}

// One over the square root of two. W and D add up to (1, 1), which is 1.414 long, and scaling that
// to length 1 gives this value on both axes, so diagonal movement is not faster.
const float kDiag = 0.70710678f;
// W with S cancels to a zero vector, which must stay (0, 0) when scaled to unit length. W with Up
// is the same direction twice and still gives 1, not 2.
INSTANTIATE_TEST_SUITE_P(Keys, KeyboardMove,
                         ::testing::Values(MoveCase{{}, {0, 0}}, MoveCase{{Key::W}, {0, 1}},
                                           MoveCase{{Key::S}, {0, -1}}, MoveCase{{Key::A}, {-1, 0}},
                                           MoveCase{{Key::D}, {1, 0}},
                                           MoveCase{{Key::W, Key::D}, {kDiag, kDiag}},
                                           MoveCase{{Key::S, Key::A}, {-kDiag, -kDiag}},
                                           MoveCase{{Key::W, Key::S}, {0, 0}},
                                           MoveCase{{Key::Up, Key::Left}, {-kDiag, kDiag}},
                                           MoveCase{{Key::W, Key::Up}, {0, 1}}));

TEST(PlayerInput, MouseMotionBecomesLookOfThatFrameOnly) {
  Fighter f;
  f.in->OnMouseMotion({0, 0}, {20, -10});
  f.tw.Step();
  // Read from the defaults, so tuning the scale does not break the test.
  float s = InputBindings::Defaults().mouseLookScale;
  EXPECT_FLOAT_EQ(f.ci->look.x, 20 * s);
  EXPECT_FLOAT_EQ(f.ci->look.y, -10 * s);  // moving up looks up (pitch falls)
  // No motion is sent for this frame, so look must drop to zero instead of keeping the last value,
  // which would go on turning the camera.
  f.tw.Step();
  EXPECT_EQ(f.ci->look, Vec2(0, 0));
}

// PlayerInput writes jump when the key goes down or up and leaves it alone in between. Copying the
// held state each frame would set it again right after the controller had cleared it.
TEST(PlayerInput, JumpIsWrittenOnItsEdgesSoTheControllerMayClearIt) {
  Fighter f;
  f.in->OnKey(Key::Space, true);
  f.tw.Step();
  EXPECT_TRUE(f.ci->jump);
  f.ci->jump = false;  // what the locomotion controller does in the air
  f.tw.Step();
  EXPECT_FALSE(f.ci->jump) << "a held key must not re-arm the jump";
  f.in->OnKey(Key::Space, false);
  f.in->OnKey(Key::LeftShift, true);
  f.tw.Step();
  EXPECT_FALSE(f.ci->jump);
  EXPECT_TRUE(f.ci->sprint);
  f.in->OnKey(Key::LeftShift, false);
  f.tw.Step();
  EXPECT_FALSE(f.ci->sprint);
}

TEST(PlayerInput, GamepadSticksAreAnalogWithADeadZone) {
  // AutoSwitch is off, so the Gamepad scheme is fixed and the small stick values are tested for
  // the dead zone alone.
  Fighter f("Gamepad", false);
  f.in->OnGamepadAxis(GamepadAxis::LeftX, 0.1f);  // inside the dead zone
  f.in->OnGamepadAxis(GamepadAxis::LeftY, 0.05f);
  f.tw.Step();
  EXPECT_EQ(f.ci->move, Vec2(0, 0));
  f.in->OnGamepadAxis(GamepadAxis::LeftX, 0);
  f.in->OnGamepadAxis(GamepadAxis::LeftY, 1);
  f.in->OnGamepadAxis(GamepadAxis::RightX, 1);
  f.in->OnGamepadButton(GamepadButton::South, true);
  f.tw.Step();
  EXPECT_NEAR(f.ci->move.y, 1, 1e-5f);
  EXPECT_TRUE(f.ci->analogMovement);
  EXPECT_NEAR(f.ci->look.x, InputBindings::Defaults().gamepadLookSpeed, 1e-3f);
  EXPECT_TRUE(f.ci->jump);
  // Half way between the dead zone and full travel gives half speed.
  float zone = InputBindings::Defaults().stickDeadZone;
  // Travel is rescaled from the edge of the zone: subtracting the zone and dividing by 1 - zone
  // gives 0.5. With a zone of 0.2 the stick would be at 0.6, and (0.6 - 0.2) / 0.8 is 0.5. LeftX
  // was set to 0 above, so only y counts.
  f.in->OnGamepadAxis(GamepadAxis::LeftY, zone + (1 - zone) * 0.5f);
  f.tw.Step();
  EXPECT_NEAR(f.ci->move.y, 0.5f, 1e-4f);
}

struct SchemeCase {
  std::string start;
  // A label matched by the chain of ifs in the test; one that matches none of them, such as the
  // empty string, sends no event.
  std::string device;  // what happens before the frame
  std::string expected;
};

class SchemeSwitch : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(SchemeSwitch, TheLastDeviceUsedPicksTheScheme) {
  const SchemeCase& c = GetParam();
  Fighter f(c.start);
  // Guards the case itself: if the start scheme were not taken up, a later match with expected
  // would prove nothing.
  ASSERT_EQ(f.pi->currentControlScheme(), c.start);
  if (c.device == "key") f.in->OnKey(Key::W, true);
  if (c.device == "mouse") f.in->OnMouseMotion({5, 5}, {5, 5});
  if (c.device == "click") f.in->OnMouseButton(0, true);
  if (c.device == "pad") f.in->OnGamepadButton(GamepadButton::South, true);
  if (c.device == "stick") f.in->OnGamepadAxis(GamepadAxis::LeftX, 0.9f);
  if (c.device == "smallstick") f.in->OnGamepadAxis(GamepadAxis::LeftX, 0.1f);
  if (c.device == "touch") f.in->OnTouch(1, TouchPhase::Began, {3, 3});
  f.tw.Step();
  EXPECT_EQ(f.pi->currentControlScheme(), c.expected);
}

// Two rows keep noise from switching: a stick at 0.1 is inside the dead zone and does not count as
// use. Touch is harder to leave than the others, since mouse motion and clicks keep it while a key
// or a pad button ends it.
INSTANTIATE_TEST_SUITE_P(
    Devices, SchemeSwitch,
    ::testing::Values(SchemeCase{"KeyboardMouse", "pad", "Gamepad"},
                      SchemeCase{"KeyboardMouse", "stick", "Gamepad"},
                      SchemeCase{"KeyboardMouse", "smallstick", "KeyboardMouse"},
                      SchemeCase{"Gamepad", "mouse", "KeyboardMouse"},
                      SchemeCase{"Gamepad", "key", "KeyboardMouse"},
                      SchemeCase{"KeyboardMouse", "touch", "Touch"},
                      SchemeCase{"Touch", "mouse", "Touch"}, SchemeCase{"Touch", "click", "Touch"},
                      SchemeCase{"Touch", "key", "KeyboardMouse"},
                      SchemeCase{"Touch", "pad", "Gamepad"}, SchemeCase{"Gamepad", "", "Gamepad"}));

TEST(PlayerInput, TouchSchemeLeavesTheOnScreenControlsValues) {
  Fighter f("Touch");
  f.ci->move = {0.3f, 0.8f};  // the on-screen joystick
  f.ci->jump = true;
  // Three frames without any event, so a write of zeros in any of them would show below.
  f.tw.Step(3);
  EXPECT_EQ(f.ci->move, Vec2(0.3f, 0.8f));
  EXPECT_TRUE(f.ci->jump);
}

TEST(PlayerInput, SwitchingSchemeClearsWhatTheOldDeviceLeft) {
  Fighter f("KeyboardMouse");
  f.in->OnKey(Key::W, true);
  f.in->OnKey(Key::LeftShift, true);
  f.tw.Step();
  ASSERT_EQ(f.ci->move, Vec2(0, 1));
  // Clears the values at once, without a Step. W and LeftShift are still down at this point, so
  // the zeros below come from the switch and not from a release.
  f.pi->SwitchCurrentControlScheme("Touch");
  EXPECT_EQ(f.pi->currentControlScheme(), "Touch");
  EXPECT_EQ(f.ci->move, Vec2(0, 0));
  EXPECT_FALSE(f.ci->sprint);
  // An unknown name is logged and the current scheme stays as it was.
  f.pi->SwitchCurrentControlScheme("Joystick9000");
  EXPECT_EQ(f.pi->currentControlScheme(), "Touch");
  EXPECT_TRUE(f.tw->log().Contains("unknown control scheme"));
}

TEST(PlayerInput, ADisabledComponentWritesNothing) {
  Fighter f;
  f.pi->setEnabled(false);
  f.in->OnKey(Key::D, true);
  f.tw.Step();
  EXPECT_EQ(f.ci->move, Vec2(0, 0));
  // D is still held and sends no new event, so move has to come from the held state and not from
  // the press edge that passed while the component was disabled.
  f.pi->setEnabled(true);
  f.tw.Step();
  EXPECT_EQ(f.ci->move, Vec2(1, 0));
}

TEST(PlayerInput, UnknownDefaultSchemeFallsBackToKeyboardMouse) {
  // The scheme is already settled when the constructor returns, so no Step is needed. The log must
  // name the field, which tells whoever set it what to correct.
  Fighter f("Steering wheel");
  EXPECT_EQ(f.pi->currentControlScheme(), "KeyboardMouse");
  EXPECT_TRUE(f.tw->log().Contains("DefaultScheme"));
}

TEST(PlayerInput, ControlInputIsFilledBeforeAnyUpdateOfTheFrame) {
  struct Reader : Component {
    ControlInput* ci = nullptr;
    // No move vector can have this value, so an Update that did not run is told apart from one
    // that saw an empty move.
    Vec2 seen{-9, -9};
    void Update() override { seen = ci->move; }
  };
  testing::TestWorld tw{RegisterInputTypes};
  auto& in = tw->ensureSystem<InputSystem>();
  auto& o = tw.Make("Human");
  // The reader comes first in creation order, so only filling at frame start can serve it.
  auto* r = o.AddComponent<Reader>();
  // The reader is given its source by hand, and PlayerInput is added last, the worst order for a
  // value that has to be ready in the same frame.
  r->ci = o.AddComponent<ControlInput>();
  o.AddComponent<PlayerInput>();
  in.OnKey(Key::W, true);
  tw.Step();
  EXPECT_EQ(r->seen, Vec2(0, 1));
}

}  // namespace
}  // namespace ka

namespace ka {
namespace {

TEST(PlayerInput, TouchModeStartsTheTouchSchemeAndKeepsTheJoysticksMove) {
  testing::TestWorld tw{RegisterInputTypes};
  auto& in = tw->ensureSystem<InputSystem>();
  // Set before the components exist. The scheme still reads KeyboardMouse after they are added,
  // and the preference takes hold in the first Step.
  in.setPreferTouch(true);
  auto& o = tw.Make("Human");
  auto* ci = o.AddComponent<ControlInput>();
  auto* pi = o.AddComponent<PlayerInput>();
  EXPECT_EQ(pi->currentControlScheme(), "KeyboardMouse") << "until its first frame";
  tw.Step();
  EXPECT_EQ(pi->currentControlScheme(), "Touch");
  ci->move = {0, 1};  // the on-screen joystick, clicked with a mouse on a desktop
  // Motion and a click would move a Gamepad player to KeyboardMouse. Here they must not, since
  // that switch would also clear the move the joystick has just written.
  in.OnMouseMotion({10, 10}, {3, 0});
  in.OnMouseButton(0, true);
  tw.Step();
  EXPECT_EQ(pi->currentControlScheme(), "Touch");
  EXPECT_EQ(ci->move, Vec2(0, 1));
}

}  // namespace
}  // namespace ka
