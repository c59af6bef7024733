// The fighter's frame update: the human's mouse, key and gamepad bindings and their conditions,
// the hold timer, the forward glide, the stand-up watch, the floating bar, medkits, and the
// mouse capture and focus-loss pause of keyboard mode. Fighters come from the shipped templates.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ai/ai_character_control.h"
#include "fighters/grab_zone.h"
#include "fighters/player.h"
#include "fighters/ragdoll.h"
#include "game_registry.h"
#include "hazards/items.h"
#include "locomotion/third_person_controller.h"
#include "match/game_manager.h"
#include "platform/anim/animation_graph.h"
#include "platform/core/world.h"
#include "platform/data/scene_manager.h"
#include "platform/input/input_system.h"
#include "platform/input/player_input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_system.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// Powers of two, so that frames add up to exactly the 0.5 s of the heavy attack: four of kDt,
// 32 of kHoldDt (short enough that the jump kick's clip has not yet stopped the fighter when
// the button is let go one frame later).
constexpr float kDt = 0.125f;
constexpr float kHoldDt = 1.0f / 64.0f;
// Used where no sum of frames has to land exactly on the hold limit, since 1/60 has no exact
// binary value. Sixty of these frames make about one second.
constexpr float kSmallDt = 1.0f / 60.0f;

// Both statics outlive a test's world. Saving them here and writing them back on destruction keeps
// the mode or pause of one test out of the next, even when an ASSERT leaves the test early.
class Scope {
 public:
  explicit Scope(bool pc) : pc_(Player::PcControls), paused_(GameManager::Paused) {
    Player::PcControls = pc;
    GameManager::Paused = false;
  }
  ~Scope() {
    Player::PcControls = pc_;
    GameManager::Paused = paused_;
  }

 private:
  bool pc_, paused_;
};

/// A floor, optionally a match manager, and fighters from the shipped templates.
struct Arena {
  // Declared first so that it is built before the world and destroyed after it: the mode is set
  // before any fighter exists, and the old values return once the world is gone.
  Scope scope;
  testing::TestWorld tw{RegisterAllTypes};
  InputSystem* in = nullptr;
  // Stays null unless the arena was built with withManager, so a test that goes through it must
  // ask for one.
  GameManager* manager = nullptr;

  explicit Arena(bool pc, bool withManager = false) : scope(pc) {
    tw->log().SetEchoToStderr(false);
    in = &tw->ensureSystem<InputSystem>();
    // The tests press physical keys and buttons (W, E, C, Escape), so they depend on the default
    // bindings.
    in->SetBindings(InputBindings::Defaults());
    SceneObject& floor = tw.Make("Floor");
    // The box is 1 high and centred at -0.5, which puts its top at y = 0, the height at which
    // fighters are spawned.
    floor.setPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>()->Size = {60, 1, 60};
    if (withManager) {
      SceneObject& gm = tw.Make("GameManager");
      manager = gm.AddComponent<GameManager>();
      // Plain objects serve as the two screens. Both start inactive, because the tests read or
      // switch their active state.
      manager->PauseMenu = &tw.Make("PauseMenu");
      manager->PauseMenu->SetActive(false);
      manager->WinLoseScreen = &tw.Make("WinLoseScreen");
      manager->WinLoseScreen->SetActive(false);
    }
  }
  // Tests can end with the scale at 0 or a fraction. The destructor body runs before the members
  // are destroyed, so the world can still be reached here.
  ~Arena() { tw->time().timeScale = 1; }

  // Yaw is in degrees; 90 makes the fighter face +x. A failed spawn is reported with EXPECT, as
  // ASSERT cannot be used in a function that returns a value, and null goes back for the caller to
  // check.
  Player* Fighter(bool human, Vec3 at = {0, 0, 0}, float yaw = 0) {
    SceneObject* o =
        tw->scenes().Spawn(human ? "fighter_human" : "fighter_ai", at, Quat::Euler(0, yaw, 0));
    EXPECT_NE(o, nullptr);
    return o ? o->GetComponent<Player>() : nullptr;
  }
  /// The human standing on the floor, settled.
  Player* Human(Vec3 at = {0, 0, 0}, float yaw = 0) {
    Player* p = Fighter(true, at, yaw);
    tw.Step(20, kSmallDt);
    return p;
  }
  // Input sent between two calls is seen by the first frame of the next one. The time step is
  // given before scaling, so a test's timeScale still applies to it.
  void Frames(int n, float dt = kDt) { tw.Step(n, dt); }
};

// A punch is recognised by the slowing it leaves on the fighter, so no opponent has to be hit.
bool Punched(const Player& p) {
  return p.Slowed;
}
// A fighter without a controller counts as not stopped.
bool Stopped(const Player& p) {
  return p.m_ThirdPersonController && !p.m_ThirdPersonController->CanMove;
}
/// Uppercut and jump kick both end up stopping the fighter (the jump kick's clip glides it);
/// only the jump kick sets the jump-kick glide.
bool JumpKicked(const Player& p) {
  return p.DistanceMode == 1;
}
// Found by elimination, so it means an uppercut just where a heavy attack was asked for: a dodge
// roll stops the fighter too.
bool Uppercut(const Player& p) {
  return Stopped(p) && !JumpKicked(p);
}

// --- click and hold ---

struct HoldCase {
  int framesHeld;  // frames of 1/64 s with the button down, the frame it went down included
  bool running;
  // The two heavy attacks are compared while the button is still down, the punch one frame after
  // the release.
  bool punchedAtRelease, uppercut, jumpKick;
};

class ClickAndHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(ClickAndHold, AShortClickPunchesAndAHoldOfHalfASecondIsTheHeavyAttack) {
  const HoldCase& c = GetParam();
  Arena a(/*pc=*/true);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  if (c.running) {
    // W stays down for the rest of the test. One second of running brings "Speed" above
    // NormalSpeed - 1, the limit at which a hold turns from uppercut to jump kick.
    a.in->OnKey(Key::W, true);
    a.Frames(60, kSmallDt);
    ASSERT_GT(p->m_Animator->GetFloat("Speed"), p->NormalSpeed - 1) << "running";
  }
  ASSERT_FALSE(Punched(*p));
  a.in->OnMouseButton(0, true);
  for (int i = 0; i < c.framesHeld; ++i) {
    a.Frames(1, kHoldDt);
    // The last held frame is left out because the heavy attack may come in it. With 32 frames, the
    // first 31 add up to 31/64 s and must still show a running timer and no attack.
    if (i + 1 < c.framesHeld) {
      ASSERT_FALSE(Stopped(*p) || JumpKicked(*p)) << "frame " << i;
      ASSERT_TRUE(p->HeavyAtackTimerRun);
    }
  }
  EXPECT_EQ(Uppercut(*p), c.uppercut);
  EXPECT_EQ(JumpKicked(*p), c.jumpKick);
  EXPECT_FALSE(Punched(*p)) << "nothing punches before the release";
  a.in->OnMouseButton(0, false);
  a.Frames(1, kHoldDt);
  EXPECT_EQ(Punched(*p), c.punchedAtRelease);
  // The timer must be stopped and back at zero whether the hold was cut short or had already
  // brought its heavy attack; otherwise the next press would start with time left over.
  EXPECT_FALSE(p->HeavyAtackTimerRun);
  EXPECT_EQ(p->HeavyAtackTimer, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Timings, ClickAndHold,
                         ::testing::Values(HoldCase{1, false, true, false, false},
                                           // 31/64 s: just short of the heavy attack.
                                           HoldCase{31, false, true, false, false},
                                           // 0.5 s standing: an uppercut, which stops the fighter,
                                           // so the release's punch is refused.
                                           HoldCase{32, false, false, true, false},
                                           // 0.5 s running: a jump kick, which does not stop the
                                           // fighter, so the release still punches.
                                           HoldCase{32, true, true, false, true},
                                           HoldCase{31, true, true, false, false}));

struct SpeedCase {
  // An offset from NormalSpeed - 1, not a speed: -0.01 is just below the limit and 0 exactly on
  // it.
  float speed;
  bool uppercut;
};

class HeavyAttackBySpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(HeavyAttackBySpeed, UppercutBelowNormalSpeedLessOneElseJumpKick) {
  Arena a(/*pc=*/false);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  // The controller writes "Speed" every frame; off, it leaves the value set here.
  p->m_ThirdPersonController->setEnabled(false);
  // With offset 0 the value equals the limit and a jump kick is expected, so the uppercut needs a
  // speed strictly below it.
  p->m_Animator->SetFloat("Speed", p->NormalSpeed - 1 + GetParam().speed);
  p->HeavyAtackTimerStart();
  // 4 * 0.125 s = 0.5 s, exactly the hold that brings the heavy attack.
  a.Frames(4);
  EXPECT_EQ(Uppercut(*p), GetParam().uppercut);
  EXPECT_EQ(JumpKicked(*p), !GetParam().uppercut);
  EXPECT_FALSE(p->HeavyAtackTimerRun);
}

INSTANTIATE_TEST_SUITE_P(Speeds, HeavyAttackBySpeed,
                         ::testing::Values(SpeedCase{-1.0f, true}, SpeedCase{-0.01f, true},
                                           SpeedCase{0.0f, false}, SpeedCase{0.01f, false},
                                           SpeedCase{3.0f, false}));

TEST(PlayerUpdate, TouchModeRunsTheHoldTimerThatTheOnScreenAttackStarts) {
  Arena a(/*pc=*/false);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  a.in->OnMouseButton(0, true);  // the mouse is no attack in touch mode
  // Six frames are 0.75 s, long enough for a heavy attack if the button counted.
  a.Frames(6);
  EXPECT_FALSE(p->HeavyAtackTimerRun);
  EXPECT_FALSE(Stopped(*p));
  a.in->OnMouseButton(0, false);

  p->HeavyAtackTimerStart();
  a.Frames(3);
  EXPECT_FLOAT_EQ(p->HeavyAtackTimer, 0.375f);
  // The release of the on-screen attack: punch, then clear the timer.
  p->Punch();
  p->HeavyAtackTimerReset();
  EXPECT_TRUE(Punched(*p));
  // The timer stood at 0.375 s, so without the reset a single further frame would reach 0.5 s.
  // Four frames leave no doubt.
  a.Frames(4);
  EXPECT_FALSE(Stopped(*p)) << "a cleared timer brings no heavy attack";

  p->HeavyAtackTimerStart();
  a.Frames(4);
  EXPECT_TRUE(Stopped(*p)) << "held 0.5 s: the uppercut";
}

struct ScaleCase {
  float timeScale;
  int framesToHeavy;  // -1: never within 40 frames
};

class HoldTimerScaledTime : public ::testing::TestWithParam<ScaleCase> {};

// The frames needed are 0.5 / (0.125 * timeScale): 4 at full speed, 16 at a quarter. At scale 0
// the timer never advances, and the limit of 40 frames ends the loop.
TEST_P(HoldTimerScaledTime, CountsGameTime) {
  Arena a(/*pc=*/false);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  a.tw->time().timeScale = GetParam().timeScale;
  p->HeavyAtackTimerStart();
  int frames = 0;
  while (!Stopped(*p) && frames < 40) {
    a.Frames(1);
    ++frames;
  }
  // Running into the frame limit without a heavy attack is turned into -1 to match the table.
  EXPECT_EQ(Stopped(*p) ? frames : -1, GetParam().framesToHeavy);
}

INSTANTIATE_TEST_SUITE_P(Scales, HoldTimerScaledTime,
                         ::testing::Values(ScaleCase{1.0f, 4}, ScaleCase{0.5f, 8},
                                           ScaleCase{0.25f, 16}, ScaleCase{0.0f, -1}));

TEST(PlayerUpdate, AClickOverAUiElementDoesNotPunch) {
  Arena a(/*pc=*/true);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  SceneObject& canvas = a.tw.Make("Canvas");
  canvas.AddComponent<Canvas>();
  SceneObject& button = a.tw.Make("Button", &canvas);
  auto* rect = button.AddComponent<UiRect>();
  // Anchors and pivot share one corner, so the 400 by 200 image hangs from it: the pointer at (50,
  // 50) is on the image, at (900, 600) off it.
  rect->AnchorMin = rect->AnchorMax = {0, 1};
  rect->Pivot = {0, 1};
  rect->Size = {400, 200};
  button.AddComponent<Image>();
  // Cursor free (as on a pause screen) and over the element.
  a.in->setCursorLocked(false);
  a.in->OnMouseMove({50, 50});
  // A frame with the pointer already in place comes before the press, so that the press is not the
  // first thing that happens at the new position.
  a.Frames(1, kSmallDt);
  a.in->OnMouseButton(0, true);
  // 0.75 s, past the 0.5 s limit, so a timer started by mistake would show as an uppercut.
  a.Frames(6);
  EXPECT_FALSE(p->HeavyAtackTimerRun);
  EXPECT_FALSE(Stopped(*p)) << "a long press on the UI is no heavy attack";
  a.in->OnMouseButton(0, false);
  a.Frames(1, kSmallDt);
  EXPECT_FALSE(Punched(*p));

  a.in->OnMouseMove({900, 600});
  a.Frames(1, kSmallDt);
  a.in->OnMouseButton(0, true);
  a.Frames(1, kSmallDt);
  a.in->OnMouseButton(0, false);
  a.Frames(1, kSmallDt);
  EXPECT_TRUE(Punched(*p)) << "off the element the click punches";
}

TEST(PlayerUpdate, WhilePausedTheMouseDoesNothingButTheDodgeAndGrabKeysAct) {
  Arena a(/*pc=*/true);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  // A crate in the grab zone.
  SceneObject* crate =
      a.tw->scenes().Spawn("prop_crate", p->GrabZone->position() + Vec3{0, -0.6f, 0}, {});
  ASSERT_NE(crate, nullptr);
  // The zone has to record the crate while time still runs; the grab at the end of the test relies
  // on that record.
  a.Frames(6, kSmallDt);
  auto* zone = p->GrabZone->GetComponent<GrabZone>();
  ASSERT_NE(zone, nullptr);
  ASSERT_EQ(zone->Projectile.get(), crate);

  // This arena has no match manager, so the flag and the stopped clock that make up a pause are
  // both set by hand.
  GameManager::Paused = true;
  a.tw->time().timeScale = 0;
  a.in->OnMouseButton(0, true);
  a.in->OnMouseButton(1, true);
  a.Frames(8);
  // The flag is what counts here. At time scale 0 a timer started by mistake would stay at zero
  // and bring no attack, so the missing uppercut alone would prove nothing.
  EXPECT_FALSE(p->HeavyAtackTimerRun);
  EXPECT_FALSE(p->IFrames) << "the right button does not dodge";
  a.in->OnMouseButton(0, false);
  a.in->OnMouseButton(1, false);
  a.Frames(1);
  // The release is ignored as well as the press; a punch belongs to the release, so it needs a
  // check of its own.
  EXPECT_FALSE(Punched(*p));

  a.in->OnKey(Key::C, true);
  a.Frames(1);
  EXPECT_TRUE(p->IFrames) << "C dodges while paused";
  a.in->OnKey(Key::C, false);
  a.in->OnKey(Key::E, true);
  a.Frames(1);
  EXPECT_TRUE(p->Grabbed) << "E grabs while paused";
}

struct DodgeKeyCase {
  bool pc;
  Key key;
};

class DodgeKeys : public ::testing::TestWithParam<DodgeKeyCase> {};

TEST_P(DodgeKeys, LeftControlAndCDodgeInEitherMode) {
  Arena a(GetParam().pc);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  a.in->OnKey(GetParam().key, true);
  // One frame is enough: the key is read and IFrames set in the same update.
  a.Frames(1, kSmallDt);
  EXPECT_TRUE(p->IFrames);
}

INSTANTIATE_TEST_SUITE_P(Keys, DodgeKeys,
                         ::testing::Values(DodgeKeyCase{true, Key::C},
                                           DodgeKeyCase{true, Key::LeftControl},
                                           DodgeKeyCase{false, Key::C},
                                           DodgeKeyCase{false, Key::LeftControl}));

TEST(PlayerUpdate, TheRightButtonDodgesOnlyInKeyboardMode) {
  for (bool pc : {true, false}) {
    SCOPED_TRACE(pc ? "keyboard mode" : "touch mode");
    // Each pass builds a new arena, so a dodge from keyboard mode cannot carry over into touch
    // mode.
    Arena a(pc);
    Player* p = a.Human();
    ASSERT_NE(p, nullptr);
    a.in->OnMouseButton(1, true);
    a.Frames(1, kSmallDt);
    EXPECT_EQ(p->IFrames, pc);
  }
}

TEST(PlayerUpdate, TheGamepadAttacksAndDodgesLikeTheMouse) {
  {
    // The dodge gets an arena of its own, gone before the next is built, because a roll stops the
    // fighter and would spoil the attack checks.
    Arena a(/*pc=*/true);
    Player* p = a.Human();
    ASSERT_NE(p, nullptr);
    a.in->OnGamepadConnected(true);
    a.in->OnGamepadButton(GamepadButton::East, true);
    a.Frames(1, kSmallDt);
    EXPECT_TRUE(p->IFrames) << "east dodges";
  }
  Arena a(/*pc=*/true);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  a.in->OnGamepadConnected(true);
  a.in->OnGamepadButton(GamepadButton::West, true);
  a.Frames(1, kSmallDt);
  a.in->OnGamepadButton(GamepadButton::West, false);
  a.Frames(1, kSmallDt);
  EXPECT_TRUE(Punched(*p)) << "a press of west punches";
  // One second for the first punch to pass, so that the hold is judged on a fighter free to attack
  // again.
  a.Frames(60, kSmallDt);
  a.in->OnGamepadButton(GamepadButton::West, true);
  a.Frames(4);
  EXPECT_TRUE(Uppercut(*p)) << "held 0.5 s: uppercut";
}

TEST(PlayerUpdate, AiFightersIgnoreTheDevices) {
  Arena a(/*pc=*/true);
  Player* ai = a.Fighter(false);
  a.Frames(20, kSmallDt);
  a.in->OnMouseButton(0, true);
  a.in->OnKey(Key::C, true);
  // 0.625 s with both held: long enough for a heavy attack as well as a dodge if the AI fighter
  // listened.
  a.Frames(5);
  EXPECT_FALSE(ai->HeavyAtackTimerRun);
  EXPECT_FALSE(ai->IFrames);
}

// --- glide, stand-up, floating bar ---

struct GlideCase {
  int mode;
  // Equal to the glide speed, because the test glides for 60 frames of 1/60 s: mode 0 covers 8
  // units, mode 1 covers 5, mode 2 none.
  float expected;  // units in one second
};

class ForwardGlide : public ::testing::TestWithParam<GlideCase> {};

TEST_P(ForwardGlide, MovesAlongTheFighterForwardAtTheSpeedOfItsMode) {
  Arena a(/*pc=*/true);
  // Turned by 90 degrees, the fighter must move along x. A glide along the world's z axis would
  // show up in the second check.
  Player* p = a.Human({0, 0, 0}, 90);
  ASSERT_NE(p, nullptr);
  // With the controller off, the glide is what moves the fighter, and the distance can be compared
  // with the table.
  p->m_ThirdPersonController->setEnabled(false);
  const Vec3 start = p->object().position();
  p->DistanceMode = GetParam().mode;
  p->MoveForward = true;
  a.Frames(60, kSmallDt);
  const Vec3 moved = p->object().position() - start;
  EXPECT_NEAR(moved.x, GetParam().expected, 0.05f);
  EXPECT_NEAR(moved.z, 0.0f, 0.05f);
  p->MoveForward = false;
  a.Frames(10, kSmallDt);
  EXPECT_NEAR((p->object().position() - start).x, moved.x, 1e-4f) << "the glide stops with it";
}

INSTANTIATE_TEST_SUITE_P(Modes, ForwardGlide,
                         ::testing::Values(GlideCase{0, 8.0f}, GlideCase{1, 5.0f},
                                           GlideCase{2, 0.0f}));

TEST(PlayerUpdate, TheRollStateStartsTheGlideAndStopsTheFighter) {
  Arena a(/*pc=*/true);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  p->Dodge();
  int frames = 0;
  // The glide is waited for, up to half a second, because it comes with the roll's animation state
  // and not necessarily in the frame of the call.
  while (!p->MoveForward && frames < 30) {
    a.Frames(1, kSmallDt);
    ++frames;
  }
  EXPECT_TRUE(p->m_Animator->IsState(1, "DodgeRoll"));
  EXPECT_TRUE(p->MoveForward);
  EXPECT_TRUE(Stopped(*p));
}

struct RestCase {
  float speed;
  bool standsUp;
};

class StandUpWatch : public ::testing::TestWithParam<RestCase> {};

TEST_P(StandUpWatch, ARagdollSlowerThanHalfAUnitPerSecondStandsUpOneSecondLater) {
  Arena a(/*pc=*/true);
  // High enough that the 42 frames before the check, 0.7 s of falling, end well above the floor.
  // Contact with it would change the speeds set below.
  Player* p = a.Fighter(true, {0, 20, 0});
  a.Frames(2, kSmallDt);
  p->RagdollOn();
  a.Frames(40, kSmallDt);
  // Still falling fast at this point, so the watch has not ended the ragdoll before the test sets
  // its speeds.
  ASSERT_TRUE(p->Ragdolled);
  // Every bone drifts at one speed, without gravity: the joints hold still, the body bone keeps
  // its speed.
  for (auto& bone : p->RagdollBones) {
    auto* body = bone->object().GetComponent<PhysicsBody>();
    // A frame of ordinary gravity would add about 0.16 units per second downwards and blur the
    // cases close to the limit, 0.45 and 0.6.
    body->setUseGravity(false);
    body->setAngularVelocity({});
    body->setVelocity({GetParam().speed, 0, 0});
  }
  a.Frames(1, kSmallDt);
  // Read one frame after the speeds are set, so it checks how the watch judges the speed, not how
  // long the rise takes.
  EXPECT_EQ(!p->Ragdolled, GetParam().standsUp);
}

INSTANTIATE_TEST_SUITE_P(Speeds, StandUpWatch,
                         ::testing::Values(RestCase{0.0f, true}, RestCase{0.45f, true},
                                           RestCase{0.6f, false}, RestCase{3.0f, false}));

TEST(PlayerUpdate, TheAiBarFollowsTheBodyBoneAlsoAsARagdoll) {
  Arena a(/*pc=*/true);
  Player* ai = a.Fighter(false, {0, 3, 0});
  Player* human = a.Fighter(true, {5, 0, 0});
  a.Frames(2, kSmallDt);
  ai->RagdollOn();
  // Checked after every frame of the fall: the bar has to sit 1.4 above bone 5 each time, not
  // merely catch up once the body lies still.
  for (int i = 0; i < 40; ++i) {
    a.Frames(1, kSmallDt);
    const Vec3 bone = ai->RagdollBones[5]->object().position();
    const Vec3 bar = ai->CharacterUI->position();
    ASSERT_NEAR((bar - (bone + Vec3{0, 1.4f, 0})).Length(), 0.0f, 1e-4f) << "frame " << i;
  }
  // Without a real fall the loop above could pass with a bar that never moved.
  EXPECT_LT(ai->RagdollBones[5]->object().position().y, 2.5f) << "the ragdoll fell";
  // The human's own bar stays where its template put it in keyboard mode.
  const Vec3 humanBar = human->CharacterUI->localPosition();
  a.Frames(5, kSmallDt);
  EXPECT_EQ(human->CharacterUI->localPosition(), humanBar);
}

// --- medkits ---

TEST(PlayerUpdate, AMedkitHealsOncePerTakeEvenWithTwoContactsInOneStep) {
  Arena a(/*pc=*/true);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  // Far from the fighter, so physics adds no contact of its own to the two made by hand below.
  SceneObject* kit = a.tw->scenes().Spawn("prop_medkit", {10, 0, 10}, {});
  ASSERT_NE(kit, nullptr);
  a.Frames(1, kSmallDt);
  Collider* c = kit->GetComponent<Collider>();
  ASSERT_NE(c, nullptr);
  p->HP = 40;
  p->OnTriggerEnter(*c);
  // The first take adds 30 (40 to 70) and disables the collider. The second contact must respect
  // that, or the health would be 100.
  p->OnTriggerEnter(*c);
  EXPECT_FLOAT_EQ(p->HP, 70);
  EXPECT_FALSE(c->enabled());
}

TEST(PlayerUpdate, AMedkitTouchedByTwoFightersInOneStepHealsOne) {
  Arena a(/*pc=*/true);
  Player* first = a.Fighter(true, {0, 0, 0});
  Player* second = a.Fighter(false, {0.3f, 0, 0});
  a.Frames(5, kSmallDt);
  first->HP = second->HP = 50;
  SceneObject* kit = a.tw->scenes().Spawn("prop_medkit", {0.15f, 0, 0}, {});
  ASSERT_NE(kit, nullptr);
  a.Frames(3, kSmallDt);
  // One heal gives 50 + 50 + 30 = 130, two would give 160. The sum is compared because either
  // fighter may be the first to touch the kit.
  EXPECT_FLOAT_EQ(first->HP + second->HP, 130) << first->HP << " " << second->HP;
}

TEST(PlayerUpdate, AnAiFighterThatHealsChoosesANewTargetAtOnce) {
  Arena a(/*pc=*/true);
  // No other fighter is in the arena, so this gives the AI something to choose as a target.
  a.tw.Make("Checkpoint").AddComponent<Checkpoint>();
  Player* ai = a.Fighter(false, {0, 0, 0});
  a.Frames(10, kSmallDt);
  auto* brain = ai->object().GetComponent<AICharacterControl>();
  ASSERT_NE(brain, nullptr);
  const float before = brain->targetTimer();
  ASSERT_GT(before, 1.0f) << "a target was chosen and its timer runs";
  // A whole number here would let the check for a fresh choice pass without one. Ten frames of
  // countdown leave a fraction.
  ASSERT_NE(before, std::floor(before)) << "the timer has counted down a little";
  SceneObject* kit = a.tw->scenes().Spawn("prop_medkit", {10, 0, 10}, {});
  a.Frames(1, kSmallDt);
  ai->HP = 50;
  ai->OnTriggerEnter(*kit->GetComponent<Collider>());
  EXPECT_FLOAT_EQ(ai->HP, 80);
  // A fresh choice sets the timer to whole seconds; the plain call would only count it down.
  EXPECT_EQ(brain->targetTimer(), std::floor(brain->targetTimer()));
  EXPECT_GE(brain->targetTimer(), 2.0f);
}

TEST(PlayerUpdate, AnAiFighterForgetsAGrabbableObjectThatLeavesWhileItHoldsNothing) {
  Arena a(/*pc=*/true);
  Player* ai = a.Fighter(false);
  Player* human = a.Fighter(true, {4, 0, 0});
  SceneObject* crate = a.tw->scenes().Spawn("prop_crate", {8, 0.5f, 8}, {});
  a.Frames(2, kSmallDt);
  Collider* c = crate->GetComponent<Collider>();
  // Set by hand, with the crate far from both fighters, so the exits called below are what decides
  // whether the record is kept. Each call but the last lacks one condition: an AI fighter, empty
  // hands, or a grabbable object.
  ai->Projectile = crate;
  human->Projectile = crate;
  human->OnTriggerExit(*c);
  EXPECT_EQ(human->Projectile.get(), crate) << "the human's grab zone keeps its own record";
  ai->Grabbed = true;
  ai->OnTriggerExit(*c);
  EXPECT_EQ(ai->Projectile.get(), crate) << "held: kept";
  ai->Grabbed = false;
  SceneObject* kit = a.tw->scenes().Spawn("prop_medkit", {-8, 0, 8}, {});
  ai->OnTriggerExit(*kit->GetComponent<Collider>());
  EXPECT_EQ(ai->Projectile.get(), crate) << "no grabbable marker: kept";
  // All three conditions hold now, so this same call, refused while the crate was held, clears the
  // record.
  ai->OnTriggerExit(*c);
  EXPECT_EQ(ai->Projectile.get(), nullptr);
}

TEST(PlayerUpdate, AGrabbableObjectLeavingTheAiFightersReachIsForgotten) {
  Arena a(/*pc=*/true);
  Player* ai = a.Fighter(false);
  SceneObject* crate = a.tw->scenes().Spawn("prop_crate", {0.8f, 0.4f, 0.8f}, {});
  ASSERT_NE(crate, nullptr);
  // The overlap must be known to physics before the crate moves, since an exit can be reported
  // just for a contact that had begun.
  a.Frames(5, kSmallDt);
  ai->Projectile = crate;
  // With its brain off, the AI cannot pick a new object or act on this one, so the record changes
  // through the exit alone.
  ai->object().GetComponent<AICharacterControl>()->setEnabled(false);
  crate->setPosition({15, 0.4f, 15});
  a.Frames(5, kSmallDt);
  EXPECT_EQ(ai->Projectile.get(), nullptr);
}

// --- mouse capture and focus loss ---

TEST(PlayerUpdate, KeyboardModeCapturesTheMouseWhilePlayingAndFreesItOnThePauseScreen) {
  Arena a(/*pc=*/true, /*withManager=*/true);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(a.in->cursorLocked());
  EXPECT_FALSE(a.in->cursorVisible());

  a.in->OnKey(Key::Escape, true);
  a.Frames(1, kSmallDt);
  a.in->OnKey(Key::Escape, false);
  ASSERT_TRUE(GameManager::Paused);
  // Escape pauses in the frame before. This second frame lets the fighter's update see the pause,
  // whichever of the two components ran first.
  a.Frames(1, kSmallDt);
  EXPECT_FALSE(a.in->cursorLocked());
  EXPECT_TRUE(a.in->cursorVisible());

  a.manager->ResumeGame();
  a.Frames(1, kSmallDt);
  EXPECT_TRUE(a.in->cursorLocked()) << "playing again";
  EXPECT_FALSE(a.in->cursorVisible());

  // The match is not paused here, so the result screen has to free the cursor by itself.
  a.manager->WinLoseScreen->SetActive(true);
  a.Frames(1, kSmallDt);
  EXPECT_FALSE(a.in->cursorLocked()) << "the result screen";
  EXPECT_TRUE(a.in->cursorVisible());
}

TEST(PlayerUpdate, AFocusLossPausesTheMatchAndFreesTheCursor) {
  for (bool pc : {true, false}) {
    SCOPED_TRACE(pc ? "keyboard mode" : "touch mode");
    Arena a(pc, /*withManager=*/true);
    Player* p = a.Human();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(a.in->cursorLocked(), pc);
    // Dropping all held input is how a loss of focus reaches the game in these tests.
    a.in->ReleaseAll();
    a.Frames(1, kSmallDt);
    EXPECT_TRUE(GameManager::Paused);
    EXPECT_EQ(a.tw->time().timeScale, 0.0f);
    EXPECT_TRUE(a.manager->PauseMenu->activeSelf());
    EXPECT_FALSE(a.in->cursorLocked());
    EXPECT_TRUE(a.in->cursorVisible());
    a.manager->ResumeGame();
    a.Frames(1, kSmallDt);
    // Resuming restores what the mode had before: captured with the keyboard, free with touch.
    EXPECT_EQ(a.in->cursorLocked(), pc);
  }
}

TEST(PlayerUpdate, WithoutAMatchAFocusLossFreesTheCursorUntilAClickIntoTheGame) {
  Arena a(/*pc=*/true);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(a.in->cursorLocked());
  a.in->ReleaseAll();
  // Three frames, to show that the cursor stays free. The game is not paused, so an update that
  // captured whenever play goes on would take it straight back.
  a.Frames(3, kSmallDt);
  EXPECT_FALSE(GameManager::Paused) << "no match manager, nothing to pause";
  EXPECT_FALSE(a.in->cursorLocked());
  a.in->OnMouseButton(0, true);
  a.Frames(1, kSmallDt);
  EXPECT_TRUE(a.in->cursorLocked());
}

TEST(PlayerUpdate, TheGamepadPauseButtonTogglesThePause) {
  Arena a(/*pc=*/true, /*withManager=*/true);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  a.in->OnGamepadConnected(true);
  a.in->OnGamepadButton(GamepadButton::Start, true);
  a.Frames(1, kSmallDt);
  EXPECT_TRUE(GameManager::Paused);
  // Released for a frame, so that the second press is a new one and not the first still held.
  a.in->OnGamepadButton(GamepadButton::Start, false);
  a.Frames(1, kSmallDt);
  a.in->OnGamepadButton(GamepadButton::Start, true);
  a.Frames(1, kSmallDt);
  EXPECT_FALSE(GameManager::Paused);
}

TEST(PlayerUpdate, TouchModeNeverCapturesTheCursor) {
  Arena a(/*pc=*/false, /*withManager=*/true);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  // A click is what captures the cursor again in keyboard mode, so touch mode is tested with one
  // as well.
  a.in->OnMouseButton(0, true);
  a.Frames(3, kSmallDt);
  EXPECT_FALSE(a.in->cursorLocked());
  EXPECT_TRUE(a.in->cursorVisible());
}

TEST(PlayerUpdate, LeavingTheLevelGivesTheCursorBack) {
  Arena a(/*pc=*/true);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(a.in->cursorLocked());
  // Once removed, the fighter has no later update in which to free the cursor, so its removal must
  // do so.
  a.tw->Remove(p->object());
  a.Frames(1, kSmallDt);
  EXPECT_FALSE(a.in->cursorLocked());
  EXPECT_TRUE(a.in->cursorVisible());
}

TEST(PlayerUpdate, ACapturedCursorClicksNoScreenButton) {
  Arena a(/*pc=*/true);
  Player* p = a.Human();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(a.in->cursorLocked());
  SceneObject& canvas = a.tw.Make("Canvas");
  canvas.AddComponent<Canvas>();
  SceneObject& panel = a.tw.Make("Panel", &canvas);
  auto* rect = panel.AddComponent<UiRect>();
  // Anchors at opposite corners with zero size stretch the panel over the whole canvas. Any free
  // pointer would be on it, so a miss can come from the capture alone.
  rect->AnchorMin = {0, 0};
  rect->AnchorMax = {1, 1};
  rect->Size = {0, 0};
  panel.AddComponent<Image>();
  a.in->OnMouseButton(0, true);
  a.Frames(1, kSmallDt);
  // Asked while the button is down, the moment at which a panel under the pointer would keep the
  // click from the fighter.
  EXPECT_FALSE(a.tw->ensureSystem<UiSystem>().IsPointerOverUi());
  a.in->OnMouseButton(0, false);
  a.Frames(1, kSmallDt);
  EXPECT_TRUE(Punched(*p)) << "the click went to the fighter";
}

}  // namespace
}  // namespace ka
