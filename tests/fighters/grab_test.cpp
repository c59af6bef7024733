// Grab and throw in the test arena: the grab zone, refusals, the hold, the throw and the drop.
#include <gtest/gtest.h>

#include "ai/ai_character_control.h"
#include "fighters/character_init.h"
#include "fighters/grab_zone.h"
#include "fighters/player.h"
#include "game_registry.h"
#include "hazards/dynamite.h"
#include "hazards/hit_physic.h"
#include "locomotion/third_person_controller.h"
#include "platform/anim/animation_graph.h"
#include "platform/data/scene_manager.h"
#include "platform/input/control_input.h"
#include "platform/input/player_input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "testkit/still_arena.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// The still arena and its first crate.
struct GrabArena : testing::StillArena {
  explicit GrabArena(bool pc = true) : StillArena(pc) { crate = tw->FindByName("Crate 1"); }
  /// Puts `prop` on the ground just in front of `p`, inside its grab zone, and lets it settle.
  void InReach(Player& p, SceneObject& prop) {
    SceneObject& o = p.object();
    prop.SetPositionAndRotation(o.position() + o.forward() * 0.75f + Vec3{0, 0.36f, 0},
                                o.rotation());
    if (auto* b = prop.GetComponent<PhysicsBody>()) b->setVelocity({});
    tw.Step(6, kDt);
  }
  SceneObject* Grip(Player& p) {
    return p.CurrentCharacter->GetComponent<CharacterInit>()->GrabPoint.get();
  }
  SceneObject* crate = nullptr;
};

// Counts how often its object was switched off.
struct DisableCounter : Component {
  int disabled = 0;
  void OnDisable() override { ++disabled; }
};

bool CollidersOn(const SceneObject& o) {
  for (Collider* c : o.GetComponents<Collider>())
    if (!c->enabled()) return false;
  return true;
}

TEST(Grab, NothingInReachDoesNothing) {
  GrabArena a;
  ASSERT_NE(a.human, nullptr);
  a.human->Grab();
  EXPECT_FALSE(a.human->Grabbed);
  EXPECT_FALSE(a.human->Projectile);
}

TEST(Grab, TakesTheObjectInReachIntoTheHand) {
  GrabArena a;
  Player& h = *a.human;
  a.InReach(h, *a.crate);
  auto* zone = h.GrabZone->GetComponent<GrabZone>();
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->Projectile.get(), a.crate);

  h.Grab();
  ASSERT_TRUE(h.Grabbed);
  EXPECT_EQ(h.Projectile.get(), a.crate);
  EXPECT_EQ(a.crate->parent(), a.Grip(h));
  EXPECT_TRUE(a.crate->GetComponent<PhysicsBody>()->isKinematic());
  EXPECT_FALSE(a.crate->GetComponent<Collider>()->enabled());
  EXPECT_FLOAT_EQ(h.m_Animator->GetLayerWeight(2), 1.0f);

  // It rides the hand: it stays on the grip point while the fighter walks.
  h.object().GetComponent<ControlInput>()->move = {0, 1};
  a.tw.StepSeconds(1.0f, kDt);
  h.object().GetComponent<ControlInput>()->move = {};
  EXPECT_LT(Distance(a.crate->position(), a.Grip(h)->position()), 1e-3f);
  EXPECT_TRUE(h.m_Animator->IsState(2, "Grab"));
}

TEST(Grab, RefusedDuringAHitReactionWhileStoppedAndInTheAir) {
  struct Case {
    const char* name;
    void (*set)(Player&);
  };
  const Case cases[] = {
      {"hit reaction", [](Player& p) { p.m_Animator->Play("Impact2", 0, 0.0f); }},
      {"cannot move", [](Player& p) { p.m_ThirdPersonController->CanMove = false; }},
      {"airborne", [](Player& p) { p.m_ThirdPersonController->Grounded = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GrabArena a;
    Player& h = *a.human;
    a.InReach(h, *a.crate);
    c.set(h);
    h.Grab();
    EXPECT_FALSE(h.Grabbed);
    EXPECT_NE(a.crate->parent(), a.Grip(h));
    EXPECT_FALSE(a.crate->GetComponent<PhysicsBody>()->isKinematic());
    EXPECT_TRUE(CollidersOn(*a.crate));
  }
}

TEST(Grab, GrabOrPunchWhileHoldingThrows) {
  for (bool punch : {false, true}) {
    SCOPED_TRACE(punch ? "punch" : "grab");
    GrabArena a;
    Player& h = *a.human;
    a.InReach(h, *a.crate);
    h.Grab();
    a.tw.StepSeconds(0.4f, kDt);  // into the carrying pose
    ASSERT_TRUE(h.m_Animator->IsState(2, "Grab"));
    if (punch)
      h.Punch();
    else
      h.Grab();
    // The throw clip releases the crate at its event and ends the pose.
    bool released = false;
    for (int i = 0; i < 90 && !released; ++i) {
      a.tw.Step(1, kDt);
      released = a.crate->parent() == nullptr;
    }
    EXPECT_TRUE(released);
    EXPECT_FALSE(h.Projectile);
    a.tw.StepSeconds(1.0f, kDt);
    EXPECT_FALSE(h.Grabbed) << "LayerTopGrabOff at the end of the throw";
    EXPECT_FALSE(h.m_Animator->GetTrigger("Throw"));
  }
}

TEST(Grab, ThrowLeavesFromTheThrowPointWithItsImpulseAndCreditsTheThrower) {
  GrabArena a;
  Player& h = *a.human;
  a.InReach(h, *a.crate);
  h.Grab();
  a.tw.Step(3, kDt);
  h.ThrowProjectile();
  auto* body = a.crate->GetComponent<PhysicsBody>();
  EXPECT_EQ(a.crate->parent(), nullptr);
  EXPECT_LT(Distance(a.crate->position(), h.ThrowPoint->position()), 1e-4f);
  EXPECT_FALSE(body->isKinematic());
  EXPECT_TRUE(CollidersOn(*a.crate));
  EXPECT_FALSE(h.Projectile);
  EXPECT_TRUE(h.Grabbed) << "kept until the end of the throw pose";
  EXPECT_EQ(a.crate->GetComponent<HitPhysic>()->HittedCharacter.get(), &h.object());
  // Impulse 20 along the throw point's forward on a 2 kg crate: 10 m/s.
  const Vec3 v = body->velocity();
  EXPECT_NEAR(Dot(v, h.ThrowPoint->forward()), 20.0f / body->Mass, 0.05f);
  EXPECT_NEAR(v.Length(), 20.0f / body->Mass, 0.05f);
  EXPECT_GT(body->angularVelocity().Length(), 1.0f);
  a.tw.Step(2, kDt);
  EXPECT_TRUE(a.crate->GetComponent<HitPhysic>()->Bullet);
  // Nothing left in the hand: a second release does nothing.
  const Vec3 p = a.crate->position();
  h.ThrowProjectile();
  EXPECT_EQ(a.crate->position(), p);
}

TEST(Grab, GuaranteedHitSwitchesToContinuousDetection70msAfterTheRelease) {
  GrabArena a;
  Player& h = *a.human;
  a.crate->GetComponent<HitPhysic>()->NeedGuaranteedHit = true;
  auto* body = a.crate->GetComponent<PhysicsBody>();
  body->setCollisionDetection(1);
  a.InReach(h, *a.crate);
  h.Grab();
  EXPECT_EQ(body->CollisionDetection, 0) << "discrete while held";
  a.tw.Step(3, kDt);
  h.ThrowProjectile();
  a.tw.StepSeconds(0.05f, 0.01f);
  EXPECT_EQ(body->CollisionDetection, 0);
  a.tw.StepSeconds(0.03f, 0.01f);
  EXPECT_EQ(body->CollisionDetection, 1);
}

TEST(Grab, DropPopsTheHeldObjectUpAndForgetsIt) {
  GrabArena a;
  Player& h = *a.human;
  a.InReach(h, *a.crate);
  h.Grab();
  a.tw.Step(3, kDt);
  h.DropProjectile();
  auto* body = a.crate->GetComponent<PhysicsBody>();
  EXPECT_FALSE(h.Grabbed);
  EXPECT_FALSE(h.Projectile);
  EXPECT_EQ(a.crate->parent(), nullptr);
  EXPECT_FALSE(body->isKinematic());
  EXPECT_TRUE(CollidersOn(*a.crate));
  // Impulse 4 along the throw point's up on 2 kg: 2 m/s, a light pop.
  EXPECT_NEAR(Dot(body->velocity(), h.ThrowPoint->up()), 4.0f / body->Mass, 0.05f);
}

TEST(Grab, DropLeavesAloneWhatThisFighterDoesNotHold) {
  GrabArena a;
  Player& h = *a.human;
  Player& robot = *a.ai[0];
  // In reach only: the drop must not pull it about.
  a.InReach(h, *a.crate);
  h.Projectile = a.crate;
  const Vec3 p = a.crate->position();
  h.DropProjectile();
  a.tw.Step(1, kDt);
  EXPECT_LT(Distance(a.crate->position(), p), 0.01f);
  EXPECT_LT(a.crate->GetComponent<PhysicsBody>()->velocity().Length(), 0.1f);

  // In another fighter's hand: it stays there.
  a.InReach(robot, *a.crate);
  robot.Projectile = a.crate;
  robot.Grab();
  ASSERT_TRUE(robot.Grabbed);
  h.Projectile = a.crate;
  h.DropProjectile();
  EXPECT_EQ(a.crate->parent(), a.Grip(robot));
  EXPECT_TRUE(robot.Grabbed);
  EXPECT_TRUE(a.crate->GetComponent<PhysicsBody>()->isKinematic());
}

TEST(Grab, RefusesAnObjectAnotherFighterHolds) {
  GrabArena a;
  Player& robot = *a.ai[0];
  Player& viking = *a.ai[2];
  a.InReach(robot, *a.crate);
  robot.Projectile = a.crate;
  robot.Grab();
  ASSERT_TRUE(robot.Grabbed);
  viking.Projectile = a.crate;  // chosen by its brain before the robot took it
  viking.Grab();
  EXPECT_FALSE(viking.Grabbed);
  EXPECT_EQ(a.crate->parent(), a.Grip(robot));
}

TEST(Grab, ThrownChargeCarriesTheThrowersTag) {
  GrabArena a;
  // A charge of our own: a pick-up object with a Dynamite.
  SceneObject& charge = a.tw.Make("Charge");
  charge.AddComponent<PhysicsBody>()->Mass = 1;
  charge.AddComponent<BoxCollider>()->Size = {0.2f, 0.4f, 0.2f};
  charge.AddComponent<Grabbed>();
  auto* dynamite = charge.AddComponent<Dynamite>();
  dynamite->TimeToExplode = 100;
  Player& h = *a.human;
  Player& robot = *a.ai[0];

  a.InReach(h, charge);
  h.Grab();
  ASSERT_TRUE(h.Grabbed);
  a.tw.Step(2, kDt);
  h.ThrowProjectile();
  EXPECT_TRUE(dynamite->PlayerTagged);

  a.tw.StepSeconds(1.5f, kDt);
  a.InReach(robot, charge);
  robot.Projectile = &charge;
  robot.Grab();
  ASSERT_TRUE(robot.Grabbed);
  a.tw.Step(2, kDt);
  robot.ThrowProjectile();
  EXPECT_FALSE(dynamite->PlayerTagged) << "an AI throw clears the human's tag";
}

TEST(Grab, AHitAfterTheReleaseEndsTheGrabPose) {
  GrabArena a;
  Player& h = *a.human;
  a.InReach(h, *a.crate);
  h.Grab();
  a.tw.Step(3, kDt);
  h.ThrowProjectile();
  ASSERT_TRUE(h.Grabbed);
  h.Damage(5, nullptr, 0);
  EXPECT_FALSE(h.Grabbed);
  EXPECT_FLOAT_EQ(h.m_Animator->GetLayerWeight(2), 0.0f);
  // Back on its feet after the hit reaction: a kick is accepted again.
  a.tw.StepSeconds(2.0f, kDt);
  h.Kick();
  EXPECT_TRUE(h.m_Animator->GetTrigger("Kick") || h.m_Animator->IsState(0, "Kick"));
}

TEST(Grab, UseButtonShownExactlyWhileSomethingIsInReach) {
  GrabArena a(/*pc=*/false);
  Player& h = *a.human;
  // The level's own button when its touch controls carry one, else one for the test.
  if (!h.UseBtn) h.UseBtn = &a.tw.Make("UseBtn");
  a.tw.Step(3, kDt);
  EXPECT_FALSE(h.UseBtn->activeSelf());
  a.InReach(h, *a.crate);
  EXPECT_TRUE(h.UseBtn->activeSelf());
  // Up for as long as the crate stays: never switched off in between, so a press on it holds.
  auto* counter = h.UseBtn->AddComponent<DisableCounter>();
  a.tw.Step(30, kDt);
  EXPECT_TRUE(h.UseBtn->activeSelf());
  EXPECT_EQ(counter->disabled, 0);
  a.crate->setPosition(h.object().position() + Vec3{0, 0.36f, -4});
  a.tw.Step(4, kDt);
  EXPECT_FALSE(h.UseBtn->activeSelf());
  EXPECT_FALSE(h.GrabZone->GetComponent<GrabZone>()->Projectile);
}

}  // namespace
}  // namespace ka

namespace ka {
namespace {

TEST(Grab, AnAiFighterKeepsWhatItGrabbedAndThrowsIt) {
  // Switching the held collider off reports its trigger exits at once; the fighter's exit step
  // must not forget an object it has just taken.
  GrabArena a;
  Player& robot = *a.ai[0];
  a.InReach(robot, *a.crate);
  robot.Projectile = a.crate;
  robot.Grab();
  ASSERT_TRUE(robot.Grabbed);
  EXPECT_EQ(robot.Projectile.get(), a.crate);
  a.tw.Step(3, kDt);
  robot.ThrowProjectile();
  EXPECT_EQ(a.crate->parent(), nullptr);
  EXPECT_FALSE(robot.Projectile);
}

}  // namespace
}  // namespace ka

namespace ka {
namespace {

TEST(Grab, AHitWhileHoldingDropsTheObjectWithALightPop) {
  GrabArena a;
  Player& h = *a.human;
  a.InReach(h, *a.crate);
  h.Grab();
  a.tw.StepSeconds(0.4f, kDt);
  h.Damage(5, nullptr, 0);
  EXPECT_FALSE(h.Grabbed);
  EXPECT_FALSE(h.Projectile);
  EXPECT_EQ(a.crate->parent(), nullptr);
  auto* body = a.crate->GetComponent<PhysicsBody>();
  EXPECT_FALSE(body->isKinematic());
  EXPECT_GT(body->velocity().y, 1.0f);
  EXPECT_LT(body->velocity().Length(), 3.0f) << "a pop, not a throw";
}

TEST(Grab, ASecondThrowPressDuringTheThrowDoesNothing) {
  GrabArena a;
  Player& h = *a.human;
  a.InReach(h, *a.crate);
  h.Grab();
  a.tw.StepSeconds(0.4f, kDt);
  h.ThrowAnim();
  EXPECT_TRUE(h.m_Animator->GetTrigger("Throw"));
  a.tw.Step(4, kDt);  // the cross-fade into "Throw" has begun
  ASSERT_FALSE(h.m_Animator->GetTrigger("Throw"));
  h.ThrowAnim();
  EXPECT_FALSE(h.m_Animator->GetTrigger("Throw"));
}

}  // namespace
}  // namespace ka
