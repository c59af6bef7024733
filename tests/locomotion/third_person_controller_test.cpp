/*
 * Steps a ThirdPersonController frame by frame and compares its state with values worked out by
 * hand for ground contact, jumping, walking, camera look, footstep and landing handlers, dust and
 * animation parameters. Each test builds its own LocomotionWorld, writes input straight into
 * ControlInput and lets the next Step consume it. Many tests run one to three frames before
 * measuring, because the controller begins with Grounded set to true and needs a step to find its
 * real footing.
 */
#include "locomotion/third_person_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "platform/anim/animation_graph.h"
#include "platform/input/player_input.h"
#include "platform/render/particle_effect.h"

namespace ka {
namespace {

using testing::Fighter;
using testing::kDt;
using testing::LocomotionWorld;

TEST(ThirdPersonControllerGround, OnTheGroundTheJumpCountdownRunsAndFallingSpeedIsHeld) {
  LocomotionWorld w;
  w.Floor();
  Fighter f = w.Make({0, 0, 0});
  w.Step();
  const float jumpTimeout = f.controller->JumpTimeout;
  // The step before the loop has already taken one frame off the countdown, so i starts at 1 and
  // each check comes before that pass's own step.
  for (int i = 1; i <= 10; ++i) {
    EXPECT_TRUE(f.controller->Grounded);
    EXPECT_FLOAT_EQ(f.controller->fallTimeoutDelta(), f.controller->FallTimeout);
    // Counted down from JumpTimeout (set at start) once per grounded frame.
    EXPECT_NEAR(f.controller->jumpTimeoutDelta(), jumpTimeout - i * kDt, 1e-5f) << i;
    w.Step();
  }
  // Held at -2 before gravity of the frame is added, never at 0.
  EXPECT_FLOAT_EQ(f.controller->verticalVelocity(), -2.0f + f.controller->Gravity * kDt);
  EXPECT_NEAR(f.object->position().y, 0.0f, 0.05f);
}

TEST(ThirdPersonControllerGround, InTheAirTheFallCountdownRunsAndTheJumpCountdownIsHeld) {
  LocomotionWorld w;
  w.Floor();
  Fighter f = w.Make({0, 30, 0});
  w.Step();  // the first frame still sees the default Grounded = true
  EXPECT_FALSE(f.controller->Grounded);
  const float fall = f.controller->FallTimeout;
  int frames = 0;
  // The countdown has to pass zero, not just reach it. The small addition in the expected count
  // below provides for that: 0.15 s gives ceil(9.0001) = 10, nine frames to use the time up and
  // one more to go below.
  while (f.controller->fallTimeoutDelta() >= 0 && frames < 100) {
    w.Step();
    ++frames;
    EXPECT_FLOAT_EQ(f.controller->jumpTimeoutDelta(), f.controller->JumpTimeout);
  }
  // 0.15 s of air before the countdown goes below zero: nine frames of 1/60 s.
  EXPECT_EQ(frames, static_cast<int>(std::ceil(fall / kDt + 1e-4f)));
  EXPECT_LT(f.controller->fallTimeoutDelta(), 0.0f);
}

// Gravity is skipped once the upward speed has reached 53: 53.0 stays as it is, while 52.9 still
// takes one frame of -15 / 60 and becomes 52.65. Falling has no such limit, so 60 frames take -50
// to -65.
TEST(ThirdPersonControllerGround, GravityStopsAtTerminalUpwardSpeedButNotDownward) {
  LocomotionWorld w;
  Fighter f = w.Make({0, 100, 0});  // no floor: always airborne
  w.Step();
  f.controller->setVerticalVelocity(53.0f);
  w.Step();
  EXPECT_FLOAT_EQ(f.controller->verticalVelocity(), 53.0f);
  f.controller->setVerticalVelocity(52.9f);
  w.Step();
  EXPECT_FLOAT_EQ(f.controller->verticalVelocity(), 52.9f + f.controller->Gravity * kDt);
  f.controller->setVerticalVelocity(-50.0f);
  w.Step(60);
  EXPECT_NEAR(f.controller->verticalVelocity(), -50.0f + f.controller->Gravity, 1e-3f);
}

TEST(ThirdPersonControllerJump, GroundJumpWaitsForTheCountdownAndAirJumpIsDropped) {
  LocomotionWorld w;
  w.Floor();
  Fighter f = w.Make({0, 0, 0});
  f.input->jump = true;
  // The loop index starts at 0, so a launch in step number `wait` is recorded as wait - 1. The
  // checks accept that frame and the two after it.
  const int wait = static_cast<int>(std::ceil(f.controller->JumpTimeout / kDt));
  int jumpedAt = -1;
  for (int i = 0; i < wait + 5 && jumpedAt < 0; ++i) {
    w.Step();
    if (f.controller->verticalVelocity() > 0) jumpedAt = i;
  }
  ASSERT_GE(jumpedAt, wait - 1);
  EXPECT_LE(jumpedAt, wait + 1);
  // √(1.2 × 2 × 15) = 6, then this frame's gravity.
  EXPECT_NEAR(f.controller->verticalVelocity(), 6.0f - 15.0f * kDt, 1e-4f);

  // Let go while rising; a press in the air is cleared and does not fire on landing.
  f.input->jump = false;
  while (f.controller->Grounded) w.Step();
  // Pressed only once Grounded has turned false, because a press on the ground would be an
  // ordinary jump request that waits for the countdown.
  f.input->jump = true;
  w.Step();
  EXPECT_FALSE(f.input->jump);
  int landed = 0;
  // `landed` counts frames spent on the ground, not separate landings. The limit of 240 frames, or
  // 4 s, keeps a fighter that never comes down from hanging the test.
  for (int i = 0; i < 240 && landed < 3; ++i) {
    w.Step();
    if (f.controller->Grounded) ++landed;
  }
  ASSERT_EQ(landed, 3);
  EXPECT_LT(f.controller->verticalVelocity(), 0.0f);
}

TEST(ThirdPersonControllerJump, HumanLaunchOnlySetsTheVerticalSpeed) {
  LocomotionWorld w;
  w.Floor();
  Fighter f = w.Make({0, 0, 0});
  w.Step(3);
  Vec3 before = f.object->position();
  f.controller->Jump(10);
  // The launch speed is √(height × 2 × 15), so a height of 10 gives √300, about 17.3. No frame
  // runs between Jump and these checks, so they show what the call alone changes for a human.
  EXPECT_FLOAT_EQ(f.controller->verticalVelocity(), std::sqrt(300.0f));
  EXPECT_FALSE(f.controller->InAir);
  EXPECT_EQ(f.object->position(), before);
  EXPECT_TRUE(f.controller->Grounded);
}

TEST(ThirdPersonControllerJump, AiLaunchFliesOnARandomDirectionAndHandsBackOnLanding) {
  LocomotionWorld w;
  w.Floor();
  Fighter f = w.Make({0, 0, 0}, /*ai=*/true);
  w.Step(3);
  ASSERT_TRUE(f.brain->enabled());
  Vec3 before = f.object->position();
  // For an AI fighter the call itself switches off brain and agent, lifts the body by one unit and
  // clears Grounded. All of it is checked before the next step, so movement during a frame cannot
  // blur the exact height.
  f.controller->Jump(10);
  EXPECT_FALSE(f.brain->enabled());
  EXPECT_FALSE(f.agent->enabled());
  EXPECT_TRUE(f.controller->InAir);
  EXPECT_FALSE(f.controller->Grounded);
  EXPECT_FLOAT_EQ(f.object->position().y, before.y + 1.0f);
  EXPECT_FLOAT_EQ(f.controller->verticalVelocity(), std::sqrt(300.0f));

  // The flight direction is not drawn by Jump but by the first step after it. It is also written
  // into the move input, replacing whatever was there.
  w.Step();
  ASSERT_TRUE(f.controller->hasRandomAirDir());
  const Vec2 dir = f.controller->randomAirDir();
  EXPECT_NEAR(dir.Length(), 1.0f, 1e-5f);
  EXPECT_EQ(f.input->move, dir);
  Vec3 start = f.object->position();
  int frames = 0;
  // From one unit up, the rise takes 17.3 / 15 = 1.15 s and the fall of 11 units about 1.21 s, so
  // some 142 frames. The limit of 600 only ends a flight that never lands.
  while (f.controller->InAir && frames < 600) {
    EXPECT_EQ(f.controller->randomAirDir(), dir) << "drawn once per flight";
    w.Step();
    ++frames;
  }
  ASSERT_FALSE(f.controller->InAir);
  EXPECT_TRUE(f.controller->Grounded);
  EXPECT_TRUE(f.brain->enabled());
  EXPECT_TRUE(f.agent->enabled());
  EXPECT_FALSE(f.controller->hasRandomAirDir());
  // It drifted along the drawn direction (x right, y forward) at walking speed.
  Vec3 drift = f.object->position() - start;
  Vec2 flat{drift.x, drift.z};
  // The dot product divided by the length is the cosine of the angle between drift and drawn
  // direction; above 0.95 means within about 18 degrees. The length is checked first, since a tiny
  // drift would make the angle meaningless.
  EXPECT_GT(flat.Length(), 1.0f);
  EXPECT_GT((flat.x * dir.x + flat.y * dir.y) / flat.Length(), 0.95f);
}

TEST(ThirdPersonControllerMove, AcceleratesInRoundedStepsAndHoldsTheTargetSpeed) {
  LocomotionWorld w;
  w.Floor();
  Fighter f = w.Make({0, 0, 0});
  w.Step(3);
  f.input->move = {0, 1};
  w.Step();
  EXPECT_FLOAT_EQ(f.controller->_speed, 0.333f);  // lerp(0, 2, 10/60) rounded
  w.Step(120);
  // Exact equality is right here: close to its target SpeedStep returns the target itself and no
  // longer a rounded interpolation.
  EXPECT_EQ(f.controller->_speed, f.controller->MoveSpeed);
  f.input->sprint = true;
  w.Step(120);
  EXPECT_EQ(f.controller->_speed, f.controller->SprintSpeed);
  EXPECT_GT(f.object->position().z, 5.0f);
  EXPECT_NEAR(f.object->position().x, 0.0f, 1e-3f);
}

TEST(ThirdPersonControllerMove, AnalogStickScalesTheSpeedDigitalDoesNot) {
  struct Case {
    bool analog;
    float expected;
  };
  for (const Case& c : {Case{false, 2.0f}, Case{true, 1.0f}}) {
    LocomotionWorld w;
    w.Floor();
    Fighter f = w.Make({0, 0, 0});
    w.Step(3);
    f.input->move = {0, 0.5f};
    f.input->analogMovement = c.analog;
    w.Step(180);
    // The analog case needs a tolerance. It interpolates towards 2 × 0.5 = 1, outside the band
    // around 2 where the target is taken exactly, and rounding can stop it short: from 0.998 a
    // sixth of the gap is 0.0003, which rounds back to 0.998.
    EXPECT_NEAR(f.controller->_speed, c.expected, 0.002f) << "analog " << c.analog;
    EXPECT_NEAR(f.mover->velocity().Length(), c.expected, 0.02f) << "analog " << c.analog;
  }
}

TEST(ThirdPersonControllerMove, InputIsReadRelativeToTheMainCamera) {
  LocomotionWorld w;
  w.Floor();
  SceneObject& cam = w.tw.Make("Main Camera");
  cam.setTag("MainCamera");
  // Only the yaw may count. The downward pitch of 20 degrees must not change the direction, so
  // stick forward gives a target rotation of 0 + 90 = 90.
  cam.setEulerAngles({20, 90, 0});
  Fighter f = w.Make({0, 0, 0});
  w.Step(3);
  f.input->move = {0, 1};  // forward on the stick: the camera's heading, +x
  w.Step(120);
  EXPECT_NEAR(f.controller->targetRotation(), 90.0f, 1e-3f);
  EXPECT_NEAR(f.object->eulerAngles().y, 90.0f, 0.5f);
  EXPECT_GT(f.object->position().x, 3.0f);
  EXPECT_NEAR(f.object->position().z, 0.0f, 0.05f);
}

TEST(ThirdPersonControllerMove, ZeroInputSlowsAlongTheLastHeadingWithoutTurning) {
  LocomotionWorld w;
  w.Floor();
  Fighter f = w.Make({0, 0, 0});
  w.Step(3);
  f.input->move = {1, 0};  // to the right
  w.Step(90);
  f.input->move = {};
  // Taken after the stick is released but before the next step, so the comparison below covers the
  // very first frame without input.
  Quat heading = f.object->rotation();
  float x = f.object->position().x;
  w.Step();
  EXPECT_EQ(f.object->rotation(), heading);
  EXPECT_GT(f.object->position().x, x) << "still gliding to the right";
  EXPECT_GT(f.controller->_speed, 0.0f);
  w.Step(120);
  // Exactly 0 and not merely small: near a zero target, for example at 0.05, SpeedStep returns 0.
  EXPECT_EQ(f.controller->_speed, 0.0f);
  EXPECT_EQ(f.controller->animationBlend(), 0.0f);
  EXPECT_EQ(f.object->rotation(), heading);
}

TEST(ThirdPersonControllerMove, MovementLockStopsMotionAndTurningButNotGravity) {
  LocomotionWorld w;
  w.Floor({4, 1, 4});
  Fighter f = w.Make({0, 0, 0});
  w.Step(3);
  f.controller->CanMove = false;
  f.input->move = {1, 1};
  Quat rot = f.object->rotation();
  w.Step(30);
  EXPECT_EQ(f.controller->_speed, 0.0f);
  EXPECT_EQ(f.object->rotation(), rot);
  EXPECT_NEAR(f.object->position().x, 0.0f, 1e-4f);
  EXPECT_NEAR(f.object->position().z, 0.0f, 1e-4f);
  // Off the floor's edge the locked fighter still falls.
  f.object->setPosition({10, 0, 0});
  // The floor only reaches 2 units from the centre, so x = 10 is past its edge. Half a second of
  // falling from about -2 covers roughly 2 × 0.5 + 7.5 × 0.25 = 2.9 units, far beyond the bound
  // checked.
  w.Step(30);
  EXPECT_LT(f.object->position().y, -0.5f);
}

TEST(ThirdPersonControllerMove, DisabledComponentDoesNothingAndDisabledCapsuleIsNotMoved) {
  LocomotionWorld w;
  Fighter f = w.Make({0, 10, 0});
  w.Step();
  f.controller->setEnabled(false);
  float vv = f.controller->verticalVelocity();
  w.Step(10);
  EXPECT_FLOAT_EQ(f.controller->verticalVelocity(), vv);
  // The single step before the controller was disabled is the only one that moved the body; the
  // ten frames after it add nothing.
  EXPECT_FLOAT_EQ(f.object->position().y, 10.0f + vv * kDt);

  f.controller->setEnabled(true);
  f.mover->setEnabled(false);
  Vec3 p = f.object->position();
  w.Step(10);
  EXPECT_EQ(f.object->position(), p);
  EXPECT_LT(f.controller->verticalVelocity(), vv) << "gravity bookkeeping still runs";
}

class MouseLook : public ::testing::Test {
 protected:
  // As a fixture member it is constructed before the test body and destroyed after it, so the
  // setting covers the whole life of the test's world.
  testing::PcControlsScope pc_{true};
};

TEST_F(MouseLook, PitchIsClampedAndYawOnlyWrapped) {
  LocomotionWorld w;
  w.Floor();
  Fighter f = w.Make({0, 0, 0});
  auto* scheme = f.object->AddComponent<PlayerInput>();
  scheme->setEnabled(false);  // the test writes the look input itself
  w.Step();
  ASSERT_TRUE(f.controller->IsCurrentDeviceMouse());
  struct Step {
    Vec2 look;
    float yaw, pitch;
  };
  // Rows build on each other, as yaw and pitch accumulate. Yaw 350 + 20 = 370 wraps to 10, and -20
  // - 345 = -365 wraps to -5. Pitch 0 + 100 is clamped to 70, then 70 - 500 = -430 wraps to -70
  // and is clamped to -30.
  const Step steps[] = {
      {{350, 0}, 350, 0},   {{20, 0}, 10, 0},     {{0, 100}, 10, 70},        {{0, -500}, 10, -30},
      {{-30, 0}, -20, -30}, {{-345, 0}, -5, -30}, {{0.05f, 0.05f}, -5, -30},  // below the dead zone
  };
  for (const Step& s : steps) {
    f.input->look = s.look;
    w.Step();
    EXPECT_NEAR(f.controller->_vantageTargetYaw, s.yaw, 1e-3f) << s.look.x << "," << s.look.y;
    EXPECT_NEAR(f.controller->_vantageTargetPitch, s.pitch, 1e-3f);
    Vec3 e = f.cameraTarget->eulerAngles();
    // Compared as an angle difference, because the same heading can be read back as -20 or as 340.
    EXPECT_NEAR(math::DeltaAngle(e.y, s.yaw), 0.0f, 0.01f);
  }
}

TEST_F(MouseLook, SensitivityLockAndNonMouseScaling) {
  LocomotionWorld w;
  w.Floor();
  Fighter f = w.Make({0, 0, 0});
  auto* scheme = f.object->AddComponent<PlayerInput>();
  scheme->setEnabled(false);
  w.Step();
  f.controller->cameraSensitivity = 3.5f;
  f.input->look = {2, 1};
  w.Step();
  EXPECT_NEAR(f.controller->_vantageTargetYaw, 7.0f, 1e-4f);
  EXPECT_NEAR(f.controller->_vantageTargetPitch, 3.5f, 1e-4f);

  f.controller->LockCameraPosition = true;
  // The look input of {2, 1} is still set, so five unlocked frames would add 5 × 7 = 35 degrees of
  // yaw.
  w.Step(5);
  EXPECT_NEAR(f.controller->_vantageTargetYaw, 7.0f, 1e-4f);
  f.controller->LockCameraPosition = false;

  scheme->SwitchCurrentControlScheme("Gamepad");
  ASSERT_FALSE(f.controller->IsCurrentDeviceMouse());
  f.input->look = {60, 0};  // degrees per second on a stick
  w.Step();
  // Mouse input is a distance and is not multiplied by the frame time; stick input is a rate and
  // is. Here 60 × 3.5 / 60 adds 3.5 to the earlier 7, giving 10.5.
  EXPECT_NEAR(f.controller->_vantageTargetYaw, 7.0f + 60 * 3.5f * kDt, 1e-3f);
}

TEST(MouseLookTouchMode, CameraTargetIsLeftToTheOrbitCamera) {
  testing::PcControlsScope pc(false);
  LocomotionWorld w;
  w.Floor();
  Fighter f = w.Make({0, 0, 0});
  w.Step();
  f.input->look = {40, 20};
  w.Step(3);
  EXPECT_EQ(f.controller->_vantageTargetYaw, 0.0f);
  EXPECT_EQ(f.controller->_vantageTargetPitch, 0.0f);
}

TEST(ThirdPersonControllerEvents, FootstepsAndLandingSpawnAtTheCapsuleCentre) {
  LocomotionWorld w;
  w.Floor();
  Fighter f = w.Make({3, 0, 4});
  SceneObject& step = w.tw.Make("StepSound");
  SceneObject& land = w.tw.Make("LandSound");
  step.setPosition({100, 0, 0});
  // Both prefabs stand far from the fighter, so a copy that kept its prefab's position would fail
  // the distance check at the end.
  land.setPosition({100, 0, 0});
  f.controller->FootStepPrefab = &step;
  f.controller->LandingSndPrefab = &land;
  w.Step(2);
  auto count = [&](const char* name) {
    int n = 0;
    for (SceneObject* c : f.object->children())
      if (c->name() == name) ++n;
    return n;
  };
  struct Case {
    bool clips;
    const char* op;
    float weight;
    const char* spawned;  // nullptr: nothing
  };
  // The clip weight must be above 0.5: exactly 0.5 spawns nothing and 0.51 does. A footstep also
  // needs at least one clip name, while a landing spawns its sound with an empty list.
  const Case cases[] = {
      {true, "OnFootstep", 0.5f, nullptr},  {true, "OnFootstep", 0.51f, "StepSound"},
      {false, "OnFootstep", 1.0f, nullptr}, {false, "OnLand", 0.9f, "LandSound"},
      {true, "OnLand", 0.5f, nullptr},
  };
  for (const Case& c : cases) {
    f.controller->FootstepAudioClips =
        c.clips ? std::vector<std::string>{"step1"} : std::vector<std::string>{};
    int steps = count("StepSound"), lands = count("LandSound");
    FieldValue weight = FieldValue::Float(c.weight);
    // Animation clips reach the handlers by name with the clip weight.
    EXPECT_EQ(w.tw->registry().InvokeOnObject(*f.object, c.op, &weight), 1);
    // Copies from earlier rows remain children of the fighter, so only the difference in count
    // belongs to this call.
    int newSteps = count("StepSound") - steps, newLands = count("LandSound") - lands;
    if (!c.spawned) {
      EXPECT_EQ(newSteps + newLands, 0) << c.op << " " << c.weight;
    } else {
      EXPECT_EQ(std::string(c.spawned) == "StepSound" ? newSteps : newLands, 1) << c.op;
    }
  }
  for (SceneObject* c : f.object->children()) {
    if (c->name() != "StepSound" && c->name() != "LandSound") continue;
    Vec3 d = c->position() - f.mover->worldCenter();
    EXPECT_LT(d.Length(), 1e-4f);
    EXPECT_EQ(c->rotation(), Quat::Identity());
  }
}

TEST(ThirdPersonControllerDust, PlaysWhileRunningOnTheGroundAndStopsWhenSlow) {
  LocomotionWorld w;
  w.Floor();
  Fighter f = w.Make({0, 0, 0});
  SceneObject& dust = w.tw.Make("RunDust", f.object);
  dust.SetActive(false);  // inactive first, so the effect wakes with the fields below
  auto* fx = dust.AddComponent<ParticleEffect>();
  fx->Preset = "RunDust";
  // With automatic play off, any emission seen later was started by the controller.
  fx->PlayOnAwake = false;
  fx->Loop = true;
  f.controller->RunDustFx = &dust;
  w.Step(3);
  EXPECT_FALSE(f.controller->dustIsPlaying());
  f.input->move = {0, 1};
  w.Step(60);
  EXPECT_TRUE(f.controller->dustIsPlaying());
  EXPECT_TRUE(dust.activeSelf());
  EXPECT_TRUE(fx->isEmitting());
  f.input->move = {};
  w.Step(120);
  EXPECT_FALSE(f.controller->dustIsPlaying());
  EXPECT_FALSE(fx->isEmitting());
  EXPECT_TRUE(dust.activeSelf()) << "stopping keeps the object active";
}

}  // namespace
}  // namespace ka

namespace ka {
namespace {

TEST(ThirdPersonControllerAnimation, LocomotionParametersFollowTheController) {
  LocomotionWorld w;
  // The edge is 3 units from the centre. One second of walking at no more than 2 units per second
  // stays on the floor.
  w.Floor({6, 1, 6});
  Fighter f = w.Make({0, 0, 0});
  auto* graph = f.object->AddComponent<AnimationGraph>();
  graph->Controller = "fighter";
  w.Step(3);
  EXPECT_TRUE(graph->GetBool("Grounded"));
  EXPECT_FALSE(graph->GetBool("FreeFall"));

  f.input->move = {0, 1};
  w.Step(60);
  EXPECT_FLOAT_EQ(graph->GetFloat("Speed"), f.controller->animationBlend());
  EXPECT_NEAR(graph->GetFloat("Speed"), 2.0f, 0.01f);
  EXPECT_FLOAT_EQ(graph->GetFloat("MotionSpeed"), 1.0f);

  // Locked: "Speed" keeps its value, "MotionSpeed" drops to 0.
  float speed = graph->GetFloat("Speed");
  f.controller->CanMove = false;
  w.Step(5);
  EXPECT_FLOAT_EQ(graph->GetFloat("Speed"), speed);
  EXPECT_FLOAT_EQ(graph->GetFloat("MotionSpeed"), 0.0f);
  f.controller->CanMove = true;
  f.input->move = {};

  // A jump raises "Jump"; the landing clears it again.
  f.controller->Jump(1.2f);
  EXPECT_TRUE(graph->GetBool("Jump"));
  // Height 1.2 gives a launch speed of 6 and an air time of 2 × 6 / 15 = 0.8 s, or 48 frames, so
  // 90 frames include the landing.
  w.Step(90);
  EXPECT_TRUE(f.controller->Grounded);
  EXPECT_FALSE(graph->GetBool("Jump"));

  // Off the edge: "FreeFall" only once the fall countdown is spent.
  f.object->setPosition({0, 20, 0});
  w.Step(1);
  EXPECT_FALSE(graph->GetBool("Grounded"));
  // Starts at 1 because the step above was already spent in the air.
  int frames = 1;
  while (!graph->GetBool("FreeFall") && frames < 60) {
    w.Step();
    ++frames;
  }
  // "FreeFall" may not come before FallTimeout has passed and may lag it by up to three frames:
  // with 0.15 s that is frame 9 to 12.
  EXPECT_GE(frames * kDt, f.controller->FallTimeout);
  EXPECT_LE(frames * kDt, f.controller->FallTimeout + 3 * kDt);
}

}  // namespace
}  // namespace ka
