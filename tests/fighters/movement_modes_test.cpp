/*
 * Checks the Player operations that lock, slow and release a fighter and fade its animation
 * layers, on a bare fighter built in code with no scene. Rig makes a floor and a fighter and runs
 * one step, after which a test calls an operation and reads the result from the controller, the
 * graph or the brain. The locks work on state shared with ThirdPersonController: its CanMove flag
 * and its two speeds. Fades run as routines over later frames, so the tests step the world to see
 * them progress.
 */
#include <gtest/gtest.h>

#include "ai/ai_character_control.h"
#include "fighters/player.h"
#include "game_registry.h"
#include "locomotion/third_person_controller.h"
#include "platform/anim/animation_graph.h"
#include "platform/input/control_input.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Rig {
  // The world must outlive the rig, which keeps plain pointers into it. The floor's box is 1 high
  // and centred at -0.5, so its top lies at y = 0, where the fighter stands by default.
  explicit Rig(testing::TestWorld& tw, bool human, Vec3 at = {0, 0, 0}) {
    SceneObject& floor = tw.Make("Floor");
    floor.setPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>()->Size = {40, 1, 40};
    SceneObject& o = tw.Make("Fighter");
    o.setLayer(7);  // "Player"
    o.setPosition(at);
    object = &o;
    player = o.AddComponent<Player>();
    player->Controlable = human;
    graph = o.AddComponent<AnimationGraph>();
    graph->Controller = "fighter";
    o.AddComponent<ControlInput>();
    o.AddComponent<CapsuleMover>()->Center = {0, 1, 0};
    // Only an AI fighter gets an agent and a brain, so for a human `brain` stays null.
    if (!human) {
      o.AddComponent<NavAgent>();
      brain = o.AddComponent<AICharacterControl>();
    }
    controller = o.AddComponent<ThirdPersonController>();
    controller->GroundLayers = 1;
    controller->VantageCameraTarget = &o;
    // The first step lets the player's set-up find its companion components, so it must come after
    // all of them are added and before a test calls an operation.
    tw.Step();
  }
  SceneObject* object;
  Player* player;
  AnimationGraph* graph;
  ThirdPersonController* controller;
  AICharacterControl* brain = nullptr;
};

TEST(LayerFade, RunsLinearlyFromTheCurrentWeightToTheTarget) {
  struct Case {
    float start;
  };
  for (const Case& c : {Case{0.4f}, Case{1.0f}, Case{0.0f}}) {
    testing::TestWorld tw(RegisterAllTypes);
    Rig r(tw, true);
    r.graph->SetLayerWeight(1, c.start);
    r.player->LayerTopOff();
    EXPECT_TRUE(r.player->IsRunning(r.player->ChangeTopLayerWeight));
    // The fade's own first step happened at once: still the start weight.
    EXPECT_FLOAT_EQ(r.graph->GetLayerWeight(1), c.start);
    // The fade takes 0.15 s whatever the start weight. From 0.4, frame 3 is at 0.05 s and expects
    // 0.4 * (1 - 1/3) = 0.267. Eight frames reach 0.133 s, still inside the fade; the two steps
    // after the loop reach 0.167 s, where the weight must be zero and the routine finished.
    for (int i = 1; i <= 8; ++i) {
      tw.Step(1, kDt);
      float expected = i * kDt < 0.15f ? c.start * (1 - i * kDt / 0.15f) : 0.0f;
      EXPECT_NEAR(r.graph->GetLayerWeight(1), expected, 1e-4f) << c.start << " frame " << i;
      EXPECT_GE(r.graph->GetLayerWeight(1), 0.0f);
    }
    tw.Step(2, kDt);
    EXPECT_FLOAT_EQ(r.graph->GetLayerWeight(1), 0.0f);
    EXPECT_FALSE(r.player->IsRunning(r.player->ChangeTopLayerWeight));
  }
}

TEST(LayerFade, OnAndOffAndOnlyTheLastFadeIsRemembered) {
  testing::TestWorld tw(RegisterAllTypes);
  Rig r(tw, true);
  r.player->LayerTopOn();
  EXPECT_FLOAT_EQ(r.graph->GetLayerWeight(1), 1.0f);
  r.player->LayerTopGrabOn();
  EXPECT_FLOAT_EQ(r.graph->GetLayerWeight(2), 1.0f);

  // Set by hand, so that its clearing by LayerTopGrabOff can be seen.
  r.player->Grabbed = true;
  r.player->LayerTopOff();
  // Both layers' fades store their handle in this one field, so the first handle has to be copied
  // before the next call replaces it.
  RoutineHandle first = r.player->ChangeTopLayerWeight;
  r.player->LayerTopGrabOff();
  EXPECT_FALSE(r.player->Grabbed) << "cleared before the grab layer has faded";
  EXPECT_FLOAT_EQ(r.graph->GetLayerWeight(2), 1.0f);
  EXPECT_NE(r.player->ChangeTopLayerWeight, first);
  // The earlier fade is forgotten but still runs to its end.
  EXPECT_TRUE(r.player->IsRunning(first));
  // LayerTopOn does not stop a running fade: the fade overwrites it next frame.
  r.player->LayerTopOn();
  tw.Step(1, kDt);
  EXPECT_LT(r.graph->GetLayerWeight(1), 1.0f);
  // Together with the frame before, this makes 13 frames or about 0.217 s, past the end of both
  // fades.
  tw.Step(12, kDt);
  EXPECT_FLOAT_EQ(r.graph->GetLayerWeight(1), 0.0f);
  EXPECT_FLOAT_EQ(r.graph->GetLayerWeight(2), 0.0f);
}

TEST(MovementModes, StopSlowAndRelease) {
  testing::TestWorld tw(RegisterAllTypes);
  Rig r(tw, true);
  ThirdPersonController* c = r.controller;
  EXPECT_FLOAT_EQ(r.player->NormalSpeed, 2.0f);

  r.player->SlowWalk();
  EXPECT_FLOAT_EQ(c->MoveSpeed, 3.0f);
  EXPECT_TRUE(r.player->Slowed);
  r.player->NormalWalk();
  EXPECT_FLOAT_EQ(c->MoveSpeed, 2.0f);
  EXPECT_FALSE(r.player->Slowed);
  EXPECT_TRUE(r.player->IsRunning(r.player->ChangeTopLayerWeight)) << "NormalWalk fades layer 1";

  // The timer is given non-zero values first, so the checks below prove that MoveForwardStart
  // resets it.
  r.player->HeavyAtackTimerRun = true;
  r.player->HeavyAtackTimer = 0.3f;
  r.player->MoveForwardStart();
  EXPECT_TRUE(r.player->MoveForward);
  EXPECT_FALSE(c->CanMove);
  EXPECT_FLOAT_EQ(c->MoveSpeed, 0.0f);
  EXPECT_FLOAT_EQ(c->SprintSpeed, 0.0f);
  EXPECT_FALSE(r.player->HeavyAtackTimerRun);
  EXPECT_FLOAT_EQ(r.player->HeavyAtackTimer, 0.0f);
  r.player->MoveForwardEnd();
  EXPECT_FALSE(r.player->MoveForward);

  // Started again without MoveForwardEnd: CanMove alone has to end the forward move, lift the lock
  // and restore both speeds.
  r.player->MoveForwardStart();
  r.player->CanMove();
  EXPECT_TRUE(c->CanMove);
  EXPECT_FALSE(r.player->MoveForward);
  EXPECT_FLOAT_EQ(c->MoveSpeed, 2.0f);
  EXPECT_FLOAT_EQ(c->SprintSpeed, 5.335f) << "the designer sprint speed comes back with the walk";
}

TEST(MovementModes, AiBrainFollowsTheLockOnlyOnTheGround) {
  testing::TestWorld tw(RegisterAllTypes);
  Rig r(tw, false);
  tw.Step(3, kDt);
  ASSERT_TRUE(r.controller->Grounded);
  r.player->CantMove();
  EXPECT_FALSE(r.brain->enabled());
  r.player->CanMove();
  EXPECT_TRUE(r.brain->enabled());

  // Airborne: the controller is freed but the brain stays off.
  r.player->CantMove();
  // No step follows this write, so the controller has no chance to work out Grounded afresh before
  // CanMove looks at it.
  r.controller->Grounded = false;
  r.player->CanMove();
  EXPECT_TRUE(r.controller->CanMove);
  EXPECT_FALSE(r.brain->enabled());
}

// The lock and release must cope with a fighter that has no brain component, and must not add one.
TEST(MovementModes, HumanLockLeavesNoBrainToTouch) {
  testing::TestWorld tw(RegisterAllTypes);
  Rig r(tw, true);
  r.player->CantMove();
  r.player->CanMove();
  EXPECT_EQ(r.object->GetComponent<AICharacterControl>(), nullptr);
  EXPECT_TRUE(r.controller->CanMove);
}

TEST(MovementModes, TimedControllerReEnableAndAnimationEventsByName) {
  testing::TestWorld tw(RegisterAllTypes);
  Rig r(tw, true);
  r.controller->setEnabled(false);
  r.graph->SetTrigger("AirHit");
  ASSERT_GT(tw->registry().InvokeOnObject(*r.object, "TPControllerOnDelay"), 0);
  // The checks at 0.15 s and 0.25 s bracket the delay before the controller returns. The trigger
  // outlasts it and must be gone by 0.45 s.
  tw.StepSeconds(0.15f, kDt);
  EXPECT_FALSE(r.controller->enabled());
  tw.StepSeconds(0.1f, kDt);
  EXPECT_TRUE(r.controller->enabled());
  EXPECT_TRUE(r.graph->GetTrigger("AirHit")) << "a standing fighter keeps the trigger until reset";
  tw.StepSeconds(0.2f, kDt);
  EXPECT_FALSE(r.graph->GetTrigger("AirHit"));

  for (const char* op : {"LayerTopOn", "LayerTopOff", "LayerTopGrabOn", "LayerTopGrabOff",
                         "SlowWalk", "NormalWalk", "CanMove", "CantMove", "MoveForwardStart",
                         "MoveForwardEnd", "PlaceHolder", "OffHitBoxes"}) {
    // The same float goes along with every name, including operations that take no argument when
    // called directly; each must still be found exactly once.
    FieldValue weight = FieldValue::Float(1.0);
    EXPECT_EQ(tw->registry().InvokeOnObject(*r.object, op, &weight), 1) << op;
  }
  EXPECT_FALSE(r.player->MoveForward);
  // The order of the names matters here: nothing after CantMove and MoveForwardStart frees the
  // fighter, and MoveForwardEnd clears only MoveForward, not the lock.
  EXPECT_FALSE(r.controller->CanMove);
}

// Every stop (kick, uppercut, roll, ragdoll, hit) goes through CantMove, which zeroes the sprint
// speed; the release must give it back or holding sprint would stop the fighter dead.
TEST(MovementModes, SprintWorksAgainAfterAStop) {
  struct Case {
    const char* name;
    void (Player::*release)();
  };
  for (const Case& c :
       {Case{"CanMove", &Player::CanMove}, Case{"NormalWalk", &Player::NormalWalk}}) {
    SCOPED_TRACE(c.name);
    testing::TestWorld tw(RegisterAllTypes);
    Rig r(tw, true);
    auto* in = r.object->GetComponent<ControlInput>();
    // Stopping twice with a release between them checks that the speed given back is still the
    // original one, not the zero left by a stop.
    r.player->CantMove();
    r.player->CanMove();  // the clip end that frees the fighter
    r.player->CantMove();
    (r.player->*c.release)();
    // Set directly so that the sprint below can run after either release, whichever of them lifts
    // the lock.
    r.controller->CanMove = true;
    EXPECT_FLOAT_EQ(r.controller->SprintSpeed, 5.335f);
    const Vec3 start = r.object->position();
    in->move = {0, 1};
    in->sprint = true;
    tw.StepSeconds(1.0f, kDt);
    EXPECT_FLOAT_EQ(r.controller->_speed, 5.335f);
    EXPECT_GT(Distance(r.object->position(), start), 3.0f);
  }
}

}  // namespace
}  // namespace ka
