/*
 * Checks how a PhysicsBody moves: gravity, pushes, spin, drag, sleep, fast flight, and the
 * hand-over of poses between an object and its body. Each test builds its bodies through the
 * fixture, runs fixed steps and compares the resulting position or velocity with a value worked
 * out by hand. Those values rest on 50 steps to the second, 0.02 s each, so changing the step
 * length changes many of the expected numbers. Many tests turn gravity off so that only the effect
 * under test shows.
 */
#include <cmath>

#include "physics_fixture.h"

namespace ka::testing {
namespace {

using BodyTest = PhysicsTest;

// The velocity is updated before the position in each step, so after 50 steps the fall is 9.81 *
// 0.02 * 0.02 * (1 + 2 + ... + 50) = 5.0 m instead of 4.905 m. The tolerance of 0.15 covers that
// difference.
TEST_F(BodyTest, FallsUnderGravityOnlyWhenAsked) {
  SceneObject& falling = BodySphere("Falling", {0, 10, 0}, 0.5f);
  SceneObject& floating = BodySphere("Floating", {5, 10, 0}, 0.5f, 1, false);
  Steps(50);  // 1 s
  // Free fall for 1 s: 4.9 m (semi-implicit Euler lands a few centimetres further).
  EXPECT_NEAR(falling.position().y, 10 - 4.905f, 0.15f);
  EXPECT_NEAR(falling.GetComponent<PhysicsBody>()->velocity().y, -9.81f, 0.05f);
  EXPECT_FLOAT_EQ(floating.position().y, 10);
}

struct PushCase {
  const char* name;
  float mass;
  ForceMode mode;
  float amount;
  float expectedSpeed;
};

class PushTest : public PhysicsTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushTest, GivesTheSpeedOfItsMode) {
  const PushCase& c = GetParam();
  SceneObject& o = BodySphere("Body", {0, 5, 0}, 0.5f, c.mass, false);
  auto* body = o.GetComponent<PhysicsBody>();
  // The body is stepped once before the push and once after it, so the second step is the one that
  // turns the push into motion.
  Steps(1);
  body->AddForce({c.amount, 0, 0}, c.mode);
  Steps(1);
  EXPECT_NEAR(body->velocity().x, c.expectedSpeed, 1e-3f) << c.name;
  EXPECT_GT(o.position().x, 0) << c.name;
}

// An impulse is divided by the mass: 10 / 2 = 5 m/s. A force also acts only for the 0.02 s of one
// step: 100 * 0.02 / 2 = 1 m/s. An acceleration leaves the mass out: 50 * 0.02 = 1 m/s.
INSTANTIATE_TEST_SUITE_P(
    Modes, PushTest,
    ::testing::Values(PushCase{"impulse on 1 kg", 1, ForceMode::Impulse, 10, 10},
                      PushCase{"impulse on 2 kg gives half", 2, ForceMode::Impulse, 10, 5},
                      PushCase{"velocity change ignores mass", 2, ForceMode::VelocityChange, 10,
                               10},
                      PushCase{"force acts over one step", 2, ForceMode::Force, 100, 1},
                      PushCase{"acceleration ignores mass", 4, ForceMode::Acceleration, 50, 1}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "impulse on 1 kg" becomes
      // "impulse_on_1_kg". Two case names that differ only in punctuation would collide.
      std::string n = info.param.name;
      for (auto& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

struct SpinCase {
  float cap;
  ForceMode mode;
  float torque;
};

class SpinCapTest : public PhysicsTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(SpinCapTest, SaturatesWithoutBlowingUp) {
  const SpinCase& c = GetParam();
  SceneObject& o = BodySphere("Spinner", {0, 5, 0}, 0.3f, 3, true);
  auto* body = o.GetComponent<PhysicsBody>();
  // Cases with 7 leave the field untouched, so they also check the default itself.
  if (c.cap != 7) body->MaxAngularVelocity = c.cap;  // 7 rad/s is the default cap
  SceneObject& floor = StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  (void)floor;
  Steps(1);
  // The torque acts on two axes because the cap applies to the length of the spin. Capping each
  // axis alone at 7 would give a length of about 9.9 and fail the check below.
  body->AddTorque({c.torque, 0, c.torque * 0.5f}, c.mode);
  Steps(1);
  // Saturated, not exploded: exactly at the cap (falling in the air, nothing slows it yet).
  EXPECT_NEAR(body->angularVelocity().Length(), c.cap, c.cap * 0.01f);
  // 150 steps are 3 s. The sphere falls 4.7 m and reaches the floor after about 1 s, so the limit
  // is also checked while the spinning body is in contact.
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    ASSERT_TRUE(Finite(o.position())) << "step " << i;
    ASSERT_LE(body->angularVelocity().Length(), c.cap * 1.001f) << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Caps, SpinCapTest,
                         ::testing::Values(SpinCase{7, ForceMode::Impulse, 1e10f},
                                           SpinCase{7, ForceMode::VelocityChange, 1e10f},
                                           SpinCase{7, ForceMode::Force, 1e10f},
                                           SpinCase{3, ForceMode::Impulse, 1e10f}));

TEST_F(BodyTest, KinematicFollowsItsObjectAndDynamicWritesBack) {
  SceneObject& kin = BodySphere("Kinematic", {0, 1, 0}, 0.5f);
  kin.GetComponent<PhysicsBody>()->IsKinematic = true;
  SceneObject& ball = BodySphere("Ball", {0.2f, 3, 0}, 0.25f);
  Steps(1);
  kin.setPosition({4, 1, 0});
  Steps(1);
  // The kinematic body went along: a ray down at its new place hits it.
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({4, 5, 0}, {0, -1, 0}, 10, ~0u, false, &hit));
  EXPECT_EQ(hit.collider->object().name(), "Kinematic");
  // The ray starts at y = 5 and meets the top of the sphere at 1 + 0.5 = 1.5, hence 3.5.
  EXPECT_NEAR(hit.distance, 3.5f, 0.01f);
  EXPECT_FALSE(physics().Raycast({0, 5, 3}, {0, -1, 0}, 10));
  EXPECT_LT(ball.position().y, 3);       // written back
  EXPECT_FLOAT_EQ(kin.position().x, 4);  // never moved by physics
}

TEST_F(BodyTest, MovingADynamicObjectByHandTeleportsItsBody) {
  SceneObject& ball = BodySphere("Ball", {0, 3, 0}, 0.25f, 1, false);
  ball.GetComponent<PhysicsBody>()->setVelocity({1, 0, 0});
  Steps(2);
  ball.setPosition({10, 3, 0});
  Steps(1);
  // The body takes the new place and then moves on for one step at its old speed: 10 + 1 * 0.02.
  // Were the jump read as motion, 9.96 m in one step would give 498 m/s.
  EXPECT_NEAR(ball.position().x, 10.02f, 1e-3f);
  EXPECT_NEAR(ball.GetComponent<PhysicsBody>()->velocity().x, 1, 1e-4f);
}

TEST_F(BodyTest, KinematicToDynamicKeepsTheAnimatedVelocity) {
  SceneObject& o = BodySphere("Bone", {0, 2, 0}, 0.2f, 2, false);
  auto* body = o.GetComponent<PhysicsBody>();
  body->setIsKinematic(true);
  for (int i = 1; i <= 10; ++i) {
    o.setPosition({0.06f * static_cast<float>(i), 2, 0});  // 3 m/s along x
    Steps(1);
  }
  body->setIsKinematic(false);
  // Read before any further step: the speed comes from the poses set while the body was kinematic,
  // 0.06 m per 0.02 s.
  EXPECT_NEAR(body->velocity().x, 3, 0.01f);
  float before = o.position().x;
  Steps(5);
  EXPECT_NEAR(o.position().x - before, 0.3f, 0.01f);  // no pop, no stop
}

TEST_F(BodyTest, ImpulseWakesASleepingBody) {
  SceneObject& o = BodySphere("Sleeper", {0, 5, 0}, 0.5f, 1, false);
  auto* body = o.GetComponent<PhysicsBody>();
  Steps(1);
  body->Sleep();
  Steps(1);
  ASSERT_TRUE(body->IsSleeping());
  body->AddForce({0, 4, 0}, ForceMode::Impulse);
  Steps(1);
  EXPECT_FALSE(body->IsSleeping());
  EXPECT_NEAR(body->velocity().y, 4, 1e-3f);
}

struct ThinWallCase {
  int detection;
  bool stopped;
};

class ThinWallTest : public PhysicsTest, public ::testing::WithParamInterface<ThinWallCase> {};

// The wall is only 0.05 m thick around z = 5. At 3 m per step the bullet stands at z = 3 and then
// at z = 6, so checking end positions alone misses it; detection mode 1 must catch the wall in
// between.
TEST_P(ThinWallTest, FastSmallBodyMeetsAThinWall) {
  StaticBox("Wall", {0, 1, 5}, {4, 4, 0.05f});
  SceneObject& bullet = BodySphere("Bullet", {0, 1, 0}, 0.05f, 0.1f, false);
  auto* body = bullet.GetComponent<PhysicsBody>();
  body->CollisionDetection = GetParam().detection;
  body->setVelocity({0, 0, 150});  // 3 m per step
  Steps(10);
  EXPECT_EQ(bullet.position().z < 5, GetParam().stopped) << "z = " << bullet.position().z;
}

INSTANTIATE_TEST_SUITE_P(Modes, ThinWallTest,
                         ::testing::Values(ThinWallCase{0, false}, ThinWallCase{1, true}));

TEST_F(BodyTest, ExplosionPushesAwayAndFadesWithDistance) {
  SceneObject& near = BodySphere("Near", {1, 0, 0}, 0.2f, 1, false);
  SceneObject& far = BodySphere("Far", {0, 0, 3}, 0.2f, 1, false);
  SceneObject& out = BodySphere("Out", {-6, 0, 0}, 0.2f, 1, false);
  Steps(1);
  for (auto* o : {&near, &far, &out})
    o->GetComponent<PhysicsBody>()->AddExplosionForce(10, {0, 0, 0}, 5, 0, ForceMode::Impulse);
  Vec3 vn = near.GetComponent<PhysicsBody>()->velocity();
  Vec3 vf = far.GetComponent<PhysicsBody>()->velocity();
  // The push fades linearly with the distance to the body's centre: 10 * (1 - 1/5) = 8 and 10 * (1
  // - 3/5) = 4. At 6 m the same formula would give -2, a pull, so anything beyond the radius must
  // get exactly nothing.
  EXPECT_NEAR(vn.x, 8, 1e-3f);
  EXPECT_NEAR(vf.z, 4, 1e-3f);
  EXPECT_EQ(out.GetComponent<PhysicsBody>()->velocity(), Vec3{});
}

}  // namespace
}  // namespace ka::testing

namespace ka::testing {
namespace {

struct DragCase {
  float drag;
  float speedAfterOneSecond;
};

class DragTest : public PhysicsTest, public ::testing::WithParamInterface<DragCase> {};

// The expected speeds are 10 * exp(-drag * 1 s), which gives 3.68 for drag 1 and 0.5 for drag 3.
// The mass of 3 plays no part.
TEST_P(DragTest, DragSlowsExponentially) {
  SceneObject& o = BodySphere("Sliding", {0, 5, 0}, 0.2f, 3, false);
  auto* body = o.GetComponent<PhysicsBody>();
  body->Drag = GetParam().drag;
  Steps(1);
  body->setVelocity({10, 0, 0});
  Steps(50);
  EXPECT_NEAR(body->speed(), GetParam().speedAfterOneSecond, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Drags, DragTest,
                         ::testing::Values(DragCase{0, 10}, DragCase{1, 3.68f}, DragCase{3, 0.5f}));

}  // namespace
}  // namespace ka::testing
