/*
 * Drives a capsule character through small static scenes and checks where it ends up. The fixture
 * builds a floor and a fighter, and Walk alternates one Move with one world step, so each test
 * only adds its obstacle and compares the final position, the grounded flag or the reported
 * velocity with values worked out from the geometry. Parameterized tests cover step heights, slope
 * angles and frame times.
 */
#include "physics_fixture.h"

namespace ka::testing {
namespace {

class MoverTest : public PhysicsTest {
 protected:
  MoverTest() {
    // The floor's top face lies at y = 0. With a height of 1.8 and a centre at 0.9 the capsule's
    // bottom is at the fighter's origin, so position().y reads directly as the height of the feet.
    StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
    fighter_ = &tw_.Make("Fighter");
    mover_ = fighter_->AddComponent<CapsuleMover>();
    mover_->Radius = 0.3f;
    mover_->Height = 1.8f;
    mover_->Center = {0, 0.9f, 0};
    mover_->StepOffset = 0.3f;
    mover_->SlopeLimit = 45;
    fighter_->setPosition({0, 0.02f, 0});
    Steps(1);
  }
  /// Frames of `dt` moving by `velocity` per second plus a small downward push, as the
  /// locomotion controller does on the ground.
  void Walk(Vec3 velocity, int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) {
      // Move takes a displacement, not a velocity: at 3 m/s and 1/60 s it is 0.05 m along x and
      // 0.033 m down.
      mover_->Move((velocity + Vec3{0, -2, 0}) * dt);
      tw_.Step(1, dt);
    }
  }
  SceneObject* fighter_ = nullptr;
  CapsuleMover* mover_ = nullptr;
};

TEST_F(MoverTest, WalksOnFlatGroundAndReportsItsVelocity) {
  Walk({3, 0, 0}, 60);
  EXPECT_NEAR(fighter_->position().x, 3, 0.01f);
  EXPECT_NEAR(fighter_->position().y, 0, 0.03f);
  EXPECT_TRUE(mover_->isGrounded());
  EXPECT_NEAR(mover_->velocity().x, 3, 0.01f);
  // The downward push of 2 m/s is absorbed by the floor, so the reported velocity must be the
  // motion achieved, not the one requested.
  EXPECT_NEAR(mover_->velocity().y, 0, 0.01f);
}

TEST_F(MoverTest, SlidesAlongAWallItWalksInto) {
  StaticBox("Wall", {2, 1.5f, 0}, {0.2f, 3, 20});
  // 45 degrees into the wall: the part along the wall survives.
  Walk({2, 0, 2}, 120);
  // Wall centre, less half its thickness, less the capsule radius: 1.6. Along z nothing is lost: 2
  // m/s for 2 s gives 4 m.
  EXPECT_NEAR(fighter_->position().x, 2 - 0.1f - 0.3f, 0.03f);
  EXPECT_NEAR(fighter_->position().z, 4, 0.05f);
  EXPECT_NEAR(mover_->velocity().z, 2, 0.05f);
  EXPECT_NEAR(mover_->velocity().x, 0, 0.05f);
  EXPECT_TRUE(mover_->collidedSides());
}

struct StepCase {
  float height;
  bool climbs;
};

class StepTest : public MoverTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, ClimbsStepsButNotWalls) {
  const float h = GetParam().height;
  StaticBox("Step", {5.5f, h / 2, 0}, {8, h, 4});  // from x = 1.5 on
  Walk({2, 0, 0}, 90);                             // 3 m: onto the step, if at all
  if (GetParam().climbs) {
    EXPECT_NEAR(fighter_->position().x, 3, 0.01f);
    EXPECT_NEAR(fighter_->position().y, h, 0.03f);
    EXPECT_TRUE(mover_->isGrounded());
  } else {
    // Stopped in front of it (the rounded bottom may rest a few centimetres short).
    EXPECT_LE(fighter_->position().x, 1.5f - 0.3f + 0.001f);
    EXPECT_GT(fighter_->position().x, 1.1f);
    EXPECT_NEAR(fighter_->position().y, 0, 0.03f);
  }
}

// The heights lie on both sides of the fixture's StepOffset of 0.3.
INSTANTIATE_TEST_SUITE_P(Heights, StepTest,
                         ::testing::Values(StepCase{0.15f, true}, StepCase{0.28f, true},
                                           StepCase{0.4f, false}, StepCase{1.5f, false}));

struct SlopeCase {
  float degrees;
  bool walksUp;
};

class SlopeTest : public MoverTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeTest, WalksUpGentleSlopesOnly) {
  // A ramp whose top face rises from the floor at z = 0 towards +z.
  Quat tilt = Quat::Euler(-GetParam().degrees, 0, 0);
  SceneObject& ramp = StaticBox("Ramp", {0, 0, 0}, {4, 0.2f, 20});
  ramp.setRotation(tilt);
  // The top face's centre is 0.1 above the box's centre in the ramp's own frame. Subtracting that
  // offset after rotating it puts the point at {5, 0, 0}, so the face meets the floor at z = 0 for
  // every angle.
  ramp.setPosition(Vec3{5, 0, 0} - tilt * Vec3{0, 0.1f, 0});
  fighter_->setPosition({5, 0.02f, -1});
  Walk({0, 0, 2}, 90);  // 1 m of floor, then 2 m towards the ramp's top
  // The walk ends at z = 2, so 20 degrees gives 0.73 m and 35 degrees 1.40 m. On a slope the round
  // bottom touches beside its lowest point, which lifts the origin by up to 0.066 m at 35 degrees;
  // the 0.1 tolerance covers that.
  float rise = 2 * std::tan(GetParam().degrees * kDeg2Rad);
  if (GetParam().walksUp)
    EXPECT_NEAR(fighter_->position().y, rise, 0.1f);
  else
    EXPECT_LT(fighter_->position().y, 0.35f);
}

INSTANTIATE_TEST_SUITE_P(Angles, SlopeTest,
                         ::testing::Values(SlopeCase{20, true}, SlopeCase{35, true},
                                           SlopeCase{60, false}));

struct TunnelCase {
  float dt;
};

class TunnelTest : public MoverTest, public ::testing::WithParamInterface<TunnelCase> {};

TEST_P(TunnelTest, NeverPassesAThinWallAtSpeed) {
  StaticBox("Wall", {3, 1.5f, 0}, {0.1f, 3, 10});
  // About one second at any frame time. A single Move asks for 0.33 m, 1 m or 6.7 m; the last
  // would jump from the start to beyond the 0.1 m wall if only the end position were tested.
  Walk({20, 0, 0}, static_cast<int>(1.0f / GetParam().dt), GetParam().dt);
  EXPECT_LT(fighter_->position().x, 3 - 0.05f - 0.3f + 0.001f);
  EXPECT_GT(fighter_->position().x, 2.5f);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, TunnelTest,
                         ::testing::Values(TunnelCase{1.0f / 60}, TunnelCase{1.0f / 20},
                                           TunnelCase{1.0f / 3}));

TEST_F(MoverTest, FallsWhenNotOnGroundAndLands) {
  fighter_->setPosition({0, 3, 0});
  float vy = 0;
  for (int i = 0; i < 120; ++i) {
    // Move applies no gravity here, so the test integrates it. The 3 m drop takes about 0.8 s of
    // the 2 s simulated.
    vy -= 9.81f / 60;
    mover_->Move({0, vy / 60, 0});
    tw_.Step(1, 1.0f / 60);
    // After landing, the speed is reset to a small push that keeps contact instead of growing each
    // frame.
    if (mover_->isGrounded()) vy = -2;
  }
  EXPECT_TRUE(mover_->isGrounded());
  EXPECT_NEAR(fighter_->position().y, 0, 0.03f);
}

TEST_F(MoverTest, BlockedByDynamicBodies) {
  SceneObject& crate = tw_.Make("Crate");
  crate.setPosition({2, 0.5f, 0});
  crate.AddComponent<PhysicsBody>()->Mass = 50;
  crate.AddComponent<BoxCollider>();
  Walk({2, 0, 0}, 30);  // 1 m: not yet there
  Walk({2, 0, 0}, 30);
  // Unobstructed, the fighter would reach x = 2. The crate's near face is at 1.5, so the capsule's
  // centre must stop near 1.2.
  EXPECT_LT(fighter_->position().x, 2 - 0.5f - 0.3f + 0.02f);
}

TEST_F(MoverTest, DisabledItDoesNotMoveAndLeavesTheWorld) {
  mover_->setEnabled(false);
  Vec3 before = fighter_->position();
  mover_->Move({1, 0, 0});
  EXPECT_EQ(fighter_->position(), before);
  EXPECT_EQ(mover_->velocity(), Vec3{});
  // Nothing of it is left for queries.
  EXPECT_TRUE(physics().OverlapSphere({0, 1, 0}, 0.1f).empty());
  mover_->setEnabled(true);
  ASSERT_EQ(physics().OverlapSphere({0, 1, 0}, 0.1f).size(), 1u);
  // The sphere's lowest point is at y = 0.9, clear of the floor, so the single result can only be
  // the mover, which queries report as a collider.
  EXPECT_EQ(physics().OverlapSphere({0, 1, 0}, 0.1f)[0], mover_);
}

TEST_F(MoverTest, IgnoresItsOwnChildrenColliders) {
  SceneObject& hips = tw_.Make("Hips", fighter_);
  hips.setLocalPosition({0, 1, 0});
  hips.AddComponent<PhysicsBody>()->IsKinematic = true;
  // The box lies wholly inside the capsule, so it would obstruct the walk from the first frame if
  // it counted.
  hips.AddComponent<BoxCollider>()->Size = {0.3f, 0.2f, 0.2f};
  Walk({2, 0, 0}, 60);
  EXPECT_NEAR(fighter_->position().x, 2, 0.01f);
}

}  // namespace
}  // namespace ka::testing
