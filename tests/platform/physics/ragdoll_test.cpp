/*
 * Tests the eleven-bone test figure in its two modes: kinematic bones that stay where their
 * objects put them, and jointed dynamic bodies that fall. The fixture lays a floor, builds the
 * figure and runs one step; the tests then flip the mode with SetRagdoll, push bodies, advance the
 * world with Steps and read positions and velocities back. Bones, bodies and colliders are
 * parallel arrays under one index, so 0 is the pelvis, 5 the spine and 8 the head.
 */
#include "physics_fixture.h"
#include "platform/physics/joints.h"
#include "platform/physics/test_ragdoll.h"

namespace ka::testing {
namespace {

class RagdollTest : public PhysicsTest {
 protected:
  RagdollTest() {
    // The box is 1 m thick and centred at -0.5, so its top is the plane y = 0 that the height
    // checks measure from.
    StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
    doll_ = BuildTestRagdoll(world(), {0, 0, 0});
    Steps(1);
  }
  /// Largest distance between a bone's joint and the same point on its parent bone.
  float WorstJointGap() const {
    float worst = 0;
    const auto& layout = TestRagdollBones();
    for (size_t i = 0; i < layout.size(); ++i) {
      // The root has no parent, hence no joint that could open.
      if (layout[i].parent < 0) continue;
      SceneObject* bone = doll_.bones[i];
      SceneObject* parent = doll_.bones[static_cast<size_t>(layout[i].parent)];
      // Measured in the parent's own space, where the rest offset stays the same however the
      // figure has turned or travelled. What distance remains is the joint pulled apart.
      Vec3 inParent = parent->InverseTransformPoint(bone->position());
      Vec3 rest = layout[i].joint - layout[static_cast<size_t>(layout[i].parent)].joint;
      worst = std::max(worst, Distance(inParent, rest));
    }
    return worst;
  }
  TestRagdoll doll_;
};

TEST_F(RagdollTest, BonesInFighterOrderStartAnimated) {
  const char* names[] = {"Pelvis",        "LeftUpperLeg",  "LeftLowerLeg", "RightUpperLeg",
                         "RightLowerLeg", "Spine",         "LeftUpperArm", "LeftForearm",
                         "Head",          "RightUpperArm", "RightForearm"};
  ASSERT_EQ(doll_.bones.size(), 11u);
  for (size_t i = 0; i < 11; ++i) {
    EXPECT_EQ(doll_.bones[i]->name(), names[i]);
    EXPECT_TRUE(doll_.bodies[i]->isKinematic());
    EXPECT_FALSE(doll_.bodies[i]->useGravity());
    EXPECT_EQ(doll_.colliders[i]->enabled(), i == 0) << i;
  }
  EXPECT_EQ(doll_.bones[0]->tag(), "Hips");
  EXPECT_EQ(doll_.bones[5]->GetComponent<ConeTwistJoint>()->ConnectedBody.get(), doll_.bodies[0]);
  EXPECT_NE(doll_.bones[2]->GetComponent<HingeJoint>(), nullptr);
  // Animated: it stands where the animation holds it.
  Vec3 head = doll_.bones[8]->position();
  Steps(50);
  // Exact equality is meant: a kinematic bone is not integrated, so a second of steps may not
  // shift it even by rounding.
  EXPECT_EQ(doll_.bones[8]->position(), head);
  // Only the pelvis collider is there for queries.
  EXPECT_EQ(physics().OverlapSphere(doll_.bones[0]->position(), 0.05f).size(), 1u);
  EXPECT_TRUE(
      physics().OverlapSphere(doll_.bones[8]->position() + Vec3{0, 0.12f, 0}, 0.05f).empty());
}

TEST_F(RagdollTest, SwitchKeepsTheAnimatedMotion) {
  // The animation carries the whole figure forward at 3 m/s.
  for (int i = 1; i <= 10; ++i) {
    // 0.06 m in each step of 0.02 s makes the 3 m/s.
    doll_.root->setPosition({0, 0, 0.06f * static_cast<float>(i)});
    Steps(1);
  }
  doll_.SetRagdoll(true);
  // No step runs between the switch and this loop, so the velocities have to be in place as soon
  // as SetRagdoll returns.
  for (size_t i = 0; i < 11; ++i) {
    EXPECT_NEAR(doll_.bodies[i]->velocity().z, 3, 0.05f) << doll_.bones[i]->name();
    EXPECT_FALSE(doll_.bodies[i]->isKinematic());
  }
  Vec3 before = doll_.bones[5]->position();
  Steps(1);
  Vec3 moved = doll_.bones[5]->position() - before;
  EXPECT_NEAR(moved.z, 0.06f, 0.01f);  // no pop, no stop
  EXPECT_LT(std::fabs(moved.x), 0.01f);
}

TEST_F(RagdollTest, FallsAndComesToRestInOnePiece) {
  doll_.SetRagdoll(true);
  // On the 14 kg spine this impulse alone is worth 60 / 14, about 4.3 m/s, enough to topple the
  // figure.
  doll_.bodies[5]->AddForce({0, 0, 60}, ForceMode::Impulse);
  float worstGap = 0;
  for (int i = 0; i < 250; ++i) {
    Steps(1);
    // Sampled after each of the 250 steps (5 s), since a joint that opens at the impact may have
    // closed again a step later.
    worstGap = std::max(worstGap, WorstJointGap());
  }
  EXPECT_LT(worstGap, 0.08f);         // joints give a little at the impact
  EXPECT_LT(WorstJointGap(), 0.02f);  // and close again at rest
  EXPECT_LT(doll_.bodies[5]->speed(), 0.5f);
  for (size_t i = 0; i < 11; ++i) {
    EXPECT_GT(doll_.bones[i]->position().y, -0.02f) << doll_.bones[i]->name();
    EXPECT_LT(doll_.bones[i]->position().y, 0.6f) << doll_.bones[i]->name();
  }
  // Fell over: the head is near the floor, not 1.5 m up.
  EXPECT_LT(doll_.bones[8]->position().y, 0.5f);
}

TEST_F(RagdollTest, HugeTorqueImpulseOnAJointedBoneSaturates) {
  doll_.SetRagdoll(true);
  Steps(1);
  doll_.bodies[5]->AddForce({0, 80, 0}, ForceMode::Impulse);
  doll_.bodies[5]->AddForce({0, 0, 150}, ForceMode::Impulse);
  doll_.bodies[5]->AddTorque({1e10f, 0, 0}, ForceMode::Impulse);
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    // Every bone is checked, as joints can pass the spin on. The limit is 7 rad/s plus rounding,
    // and ASSERT stops at the first step and bone that break it.
    for (size_t b = 0; b < 11; ++b) {
      ASSERT_TRUE(Finite(doll_.bones[b]->position())) << "step " << i << " bone " << b;
      ASSERT_LE(doll_.bodies[b]->angularVelocity().Length(), 7.001f)
          << "step " << i << " bone " << b;
    }
  }
  EXPECT_LT(WorstJointGap(), 0.1f);
}

TEST_F(RagdollTest, BackToAnimatedFollowsTheObjectsAgain) {
  doll_.SetRagdoll(true);
  Steps(100);
  doll_.SetRagdoll(false);
  Steps(1);
  for (size_t i = 0; i < 11; ++i) {
    EXPECT_TRUE(doll_.bodies[i]->isKinematic());
    EXPECT_EQ(doll_.colliders[i]->enabled(), i == 0);
  }
  doll_.bones[0]->setPosition({5, 1, 5});
  // Read after the pelvis was moved, so a shift inherited through the hierarchy is already in the
  // value and the steps must add nothing.
  Vec3 spine = doll_.bones[5]->position();
  Steps(20);
  EXPECT_EQ(doll_.bones[5]->position(), spine);  // physics no longer moves it
  // The probe ends 0.95 m above the floor, so the one hit is the pelvis collider, which followed
  // its object.
  EXPECT_EQ(physics().OverlapSphere({5, 1, 5}, 0.05f).size(), 1u);
}

TEST_F(RagdollTest, RemovingTheRagdollMidFlightIsClean) {
  doll_.SetRagdoll(true);
  Steps(10);
  world().Remove(*doll_.root);
  Steps(5);
  EXPECT_EQ(physics().bodyCount(), 0u);
  // The sphere reaches from y = 3 down to y = -1 and so takes in the floor's top.
  EXPECT_TRUE(physics().OverlapSphere({0, 1, 0}, 2).size() == 1u);  // the floor only
}

}  // namespace
}  // namespace ka::testing

namespace ka::testing {
namespace {

TEST_F(RagdollTest, ImpulseInTheSameFrameAsTheSwitchCounts) {
  doll_.SetRagdoll(true);
  doll_.bodies[5]->AddForce({0, 0, 70}, ForceMode::Impulse);  // the body bone weighs 14 kg
  // 70 / 14 = 5 m/s, read without a step in between: the impulse must act on a body that is
  // already dynamic.
  EXPECT_NEAR(doll_.bodies[5]->velocity().z, 5, 1e-3f);
}

}  // namespace
}  // namespace ka::testing
