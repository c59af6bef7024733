// Bodies come to rest and sleep on flat ground within a few seconds, and wake on an impulse, on
// contact with a moving body and on a kinematic switch.
#include "physics_fixture.h"
#include "platform/physics/test_ragdoll.h"

namespace ka::testing {
namespace {

using SleepTest = PhysicsTest;

// AllAsleep being false still allows some sleepers, so the tests wait on this one and prove a full
// wake-up with AnyAsleep being false.
bool AllAsleep(const TestRagdoll& r) {
  for (auto* b : r.bodies)
    if (!b->IsSleeping()) return false;
  return true;
}

bool AnyAsleep(const TestRagdoll& r) {
  for (auto* b : r.bodies)
    if (b->IsSleeping()) return true;
  return false;
}

TEST_F(SleepTest, RagdollsAndCratesSleepWithinFiveSecondsOnFlatGround) {
  BuildFallingScene(world(), 8, 50);
  Steps(250);
  const size_t dynamic = physics().dynamicBodyCount();
  ASSERT_EQ(dynamic, 8u * 11u + 50u);
  // Compared in whole numbers to avoid rounding: of 8 * 11 + 50 = 138 bodies, 1242 / 10 rounded
  // up, that is 125, must sleep after 250 steps of 0.02 s.
  EXPECT_GE(physics().sleepingBodyCount() * 10, dynamic * 9)
      << physics().sleepingBodyCount() << " of " << dynamic << " asleep";
}

class SleepingRagdollTest : public PhysicsTest {
 protected:
  void SetUp() override {
    StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    doll_ = BuildTestRagdoll(world(), {0, 0.3f, 0});
    doll_.SetRagdoll(true);
    // Waits for at most 8 s of simulated time and stops as soon as the last body sleeps.
    for (int i = 0; i < 400 && !AllAsleep(doll_); ++i) Steps(1);
    // A fatal failure in SetUp keeps the test body from running, so the tests below can count on a
    // sleeping figure.
    ASSERT_TRUE(AllAsleep(doll_));
  }
  TestRagdoll doll_;
};

TEST_F(SleepingRagdollTest, AnImpulseWakesTheWholeRagdoll) {
  doll_.bodies[5]->AddForce({0, 0, 40}, ForceMode::Impulse);
  // AddForce itself must wake the body, before any step; the joints then have one step to wake the
  // rest.
  EXPECT_FALSE(doll_.bodies[5]->IsSleeping());
  Steps(1);
  EXPECT_FALSE(AnyAsleep(doll_));
  EXPECT_GT(doll_.bodies[5]->speed(), 0.5f);
}

TEST_F(SleepingRagdollTest, SwitchingToAnimatedAndBackWakesIt) {
  doll_.SetRagdoll(false);
  Steps(1);
  doll_.SetRagdoll(true);
  Steps(1);
  EXPECT_FALSE(AnyAsleep(doll_));
}

TEST_F(SleepingRagdollTest, ABoneSwitchedKinematicAndMovedDragsTheRestAwake) {
  // Bullet's islands do not join through a kinematic body: the joints must wake the others.
  doll_.bodies[0]->setIsKinematic(true);
  Steps(1);
  // Neither the upper leg nor the spine was touched; one step after the pelvis turned kinematic,
  // both must be awake.
  EXPECT_FALSE(doll_.bodies[1]->IsSleeping());
  EXPECT_FALSE(doll_.bodies[5]->IsSleeping());
  for (int i = 0; i < 10; ++i) {
    // Ten moves of 0.05 m lift the pelvis by 0.5 m in 0.2 s.
    doll_.bones[0]->Translate({0, 0.05f, 0});
    Steps(1);
  }
  EXPECT_FALSE(doll_.bodies[8]->IsSleeping());  // the head follows the lifted pelvis
  EXPECT_GT(doll_.bones[8]->position().y, 0.3f);
}

TEST_F(SleepTest, AStillKinematicBodyLetsWhatRestsOnItSleepAndWakesItWhenItMoves) {
  SceneObject& platform = tw_.Make("Platform");
  platform.AddComponent<PhysicsBody>()->IsKinematic = true;
  platform.AddComponent<BoxCollider>()->Size = {4, 0.5f, 4};
  SceneObject& crate = tw_.Make("Crate");
  // The platform's top is at 0.25 and the crate is 0.25 from centre to base, so it drops 0.1 m and
  // rests at y = 0.5.
  crate.setPosition({0, 0.6f, 0});
  auto* body = crate.AddComponent<PhysicsBody>();
  crate.AddComponent<BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
  // The platform is kinematic all along; if that alone kept its neighbours awake, this loop would
  // run out after 5 s.
  for (int i = 0; i < 250 && !body->IsSleeping(); ++i) Steps(1);
  ASSERT_TRUE(body->IsSleeping()) << "a crate on a kinematic body that stands still sleeps";
  platform.Translate({0.05f, 0, 0});
  Steps(1);
  EXPECT_FALSE(body->IsSleeping()) << "a moving kinematic body wakes what rests on it";
}

TEST_F(SleepTest, ABodyHitByAMovingBodyWakes) {
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& crate = tw_.Make("Crate");
  crate.setPosition({0, 0.25f, 0});
  auto* body = crate.AddComponent<PhysicsBody>();
  crate.AddComponent<BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
  for (int i = 0; i < 250 && !body->IsSleeping(); ++i) Steps(1);
  ASSERT_TRUE(body->IsSleeping());
  // The ball's front is at x = -1.8 and the crate's side at -0.25. At 6 m/s the gap of 1.55 m
  // takes about 13 steps, well within the 30 allowed below.
  SceneObject& ball = BodySphere("Ball", {-2, 0.25f, 0}, 0.2f);
  ball.GetComponent<PhysicsBody>()->setVelocity({6, 0, 0});
  for (int i = 0; i < 30 && body->IsSleeping(); ++i) Steps(1);
  EXPECT_FALSE(body->IsSleeping());
}

TEST_F(SleepTest, ASlowRollingBallStaysAwake) {
  StaticBox("Floor", {0, -0.5f, 0}, {200, 1, 200});
  SceneObject& ball = BodySphere("Ball", {0, 0.3f, 0}, 0.3f);
  auto* body = ball.GetComponent<PhysicsBody>();
  body->setVelocity({0.6f, 0, 0});
  Steps(200);
  EXPECT_FALSE(body->IsSleeping());
  // Without losses 0.6 m/s would carry the ball 2.4 m in 4 s; half of that proves it kept rolling
  // and was not stopped by sleep.
  EXPECT_GT(ball.position().x, 1.2f);
}

TEST_F(SleepTest, RemovingWhatABodySleepsOnWakesIt) {
  SceneObject& shelf = StaticBox("Shelf", {0, -0.5f, 0}, {4, 1, 4});
  SceneObject& crate = tw_.Make("Crate");
  crate.setPosition({0, 0.25f, 0});
  auto* body = crate.AddComponent<PhysicsBody>();
  crate.AddComponent<BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
  for (int i = 0; i < 250 && !body->IsSleeping(); ++i) Steps(1);
  ASSERT_TRUE(body->IsSleeping());
  world().Remove(shelf);
  // Free fall over 0.4 s is about 0.78 m, which takes the crate from 0.25 to roughly -0.53.
  Steps(20);
  EXPECT_LT(crate.position().y, 0.0f) << "the crate must fall, not hang in the air asleep";
}

}  // namespace
}  // namespace ka::testing
