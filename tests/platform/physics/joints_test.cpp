/*
 * Checks that joints hold an arm against gravity. One parameterized test hangs an arm from a
 * kinematic shoulder by a hinge or a cone-twist joint, lets it fall and compares the final droop
 * with the configured limit. The other leaves a hinge without a connected body, supplies one
 * between steps and checks that the arm stops falling.
 */
#include <cmath>

#include "physics_fixture.h"
#include "platform/physics/joints.h"

namespace ka::testing {
namespace {

struct LimitCase {
  bool hinge;
  float limit;  ///< degrees, symmetric
};

class JointLimitTest : public PhysicsTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(JointLimitTest, ALimbDroopsToItsLimitAndStops) {
  const LimitCase& c = GetParam();
  SceneObject& shoulder = tw_.Make("Shoulder");
  shoulder.setPosition({0, 2, 0});
  shoulder.AddComponent<PhysicsBody>()->IsKinematic = true;
  shoulder.AddComponent<SphereCollider>()->Radius = 0.1f;
  // A 1 m arm held out forward from the joint, free to fall under gravity.
  SceneObject& arm = tw_.Make("Arm");
  arm.setPosition({0, 2, 0});
  arm.AddComponent<PhysicsBody>()->Mass = 2;
  auto* capsule = arm.AddComponent<CapsuleCollider>();
  capsule->Direction = 2;
  capsule->Radius = 0.05f;
  capsule->Height = 1;
  // The capsule spans z 0.1 to 1.1, starting where the 0.1 m shoulder sphere ends, so its weight
  // sits off the joint and turns it.
  capsule->Center = {0, 0, 0.6f};
  if (c.hinge) {
    auto* j = arm.AddComponent<HingeJoint>();
    j->ConnectedBody = shoulder.GetComponent<PhysicsBody>();
    j->Axis = {1, 0, 0};
    j->LowerLimit = -c.limit;
    j->UpperLimit = c.limit;
  } else {
    auto* j = arm.AddComponent<ConeTwistJoint>();
    j->ConnectedBody = shoulder.GetComponent<PhysicsBody>();
    j->Axis = {0, 0, 1};
    j->SwingAxis = {0, 1, 0};
    j->Swing1Limit = c.limit;
    j->Swing2Limit = c.limit;
    j->TwistLimit = 10;
  }
  Steps(200);
  Vec3 f = arm.forward();
  // Positive when the arm points below the horizontal: a 20 degree droop gives f.y = -0.342 and a
  // horizontal length of 0.940.
  float droop = std::atan2(-f.y, std::sqrt(f.x * f.x + f.z * f.z)) * kRad2Deg;
  EXPECT_NEAR(droop, c.limit, 4.0f);
  EXPECT_NEAR(Distance(arm.position(), Vec3{0, 2, 0}), 0, 0.02f);  // still at the joint
  if (c.hinge) {
    EXPECT_NEAR(f.x, 0, 0.02f);  // a hinge turns about its axis only
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, JointLimitTest,
                         ::testing::Values(LimitCase{true, 20}, LimitCase{true, 60},
                                           LimitCase{false, 25}, LimitCase{false, 50}));

TEST_F(PhysicsTest, JointWaitsForItsConnectedBody) {
  SceneObject& arm = tw_.Make("Arm");
  arm.setPosition({0, 2, 0});
  arm.AddComponent<PhysicsBody>();
  arm.AddComponent<SphereCollider>()->Radius = 0.1f;
  auto* j = arm.AddComponent<HingeJoint>();
  Steps(5);
  EXPECT_FALSE(j->active());  // nothing to join yet: the arm just falls
  SceneObject& anchor = tw_.Make("Anchor");
  // Both origins coincide when the joint forms, so it has no gap to pull shut.
  anchor.setPosition(arm.position());
  anchor.AddComponent<PhysicsBody>()->IsKinematic = true;
  j->ConnectedBody = anchor.GetComponent<PhysicsBody>();
  j->setEnabled(false);
  j->setEnabled(true);
  Steps(1);
  EXPECT_TRUE(j->active());
  // Taken once the joint is active; a free fall would cover metres in the next 50 steps, one
  // second.
  Vec3 held = arm.position();
  Steps(50);
  EXPECT_LT(Distance(arm.position(), held), 0.02f);
}

}  // namespace
}  // namespace ka::testing
