// Queries see every move made before them, although the physics world syncs only the objects the
// core lists as moved: moves of a collider, of its parent, a parent's scale, animated bones.
#include "physics_fixture.h"

namespace ka::testing {
namespace {

using MovedSyncTest = PhysicsTest;

enum class Move { kSelf, kParent, kParentScale };

struct MoveCase {
  const char* name;
  Move move;
};

class MoveBetweenQueriesTest : public PhysicsTest,
                               public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveBetweenQueriesTest, TheNextQuerySeesTheNewPose) {
  SceneObject& parent = tw_.Make("Parent");
  SceneObject& box = tw_.Make("Box", &parent);
  box.setLocalPosition({2, 0, 0});
  box.AddComponent<BoxCollider>()->Size = {1, 1, 1};
  // First queries: build and sync what is there.
  ASSERT_EQ(physics().OverlapSphere({2, 0, 0}, 0.1f).size(), 1u);
  ASSERT_TRUE(physics().OverlapSphere({5, 0, 0}, 0.1f).empty());
  Vec3 probe;
  switch (GetParam().move) {
    case Move::kSelf:
      box.setLocalPosition({5, 0, 0});
      probe = {5, 0, 0};
      break;
    case Move::kParent:
      parent.setPosition({3, 0, 0});  // the box is now at 5
      probe = {5, 0, 0};
      break;
    case Move::kParentScale:
      parent.setLocalScale({2, 2, 2});  // the box is now at 4, two metres wide
      probe = {4.9f, 0, 0};
      break;
  }
  // No step in between: the query itself brings Bullet up to date.
  auto found = physics().OverlapSphere(probe, 0.05f);
  ASSERT_EQ(found.size(), 1u) << GetParam().name;
  EXPECT_EQ(&found[0]->object(), &box);
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast(probe + Vec3{0, 5, 0}, {0, -1, 0}, 10, ~0u, false, &hit));
  EXPECT_EQ(&hit.collider->object(), &box);
  EXPECT_TRUE(physics().OverlapSphere({2, 0, 0}, 0.05f).empty()) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveBetweenQueriesTest,
                         ::testing::Values(MoveCase{"collider", Move::kSelf},
                                           MoveCase{"parent", Move::kParent},
                                           MoveCase{"parent scale", Move::kParentScale}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

TEST_F(MovedSyncTest, ABoneTurnedByAnimationIsSeenByTheNextSweep) {
  // An arm: a kinematic bone body with a capsule, turned about its shoulder the way the
  // animation turns bones (a local rotation of the parent).
  SceneObject& shoulder = tw_.Make("Shoulder");
  shoulder.setPosition({0, 1, 0});
  SceneObject& arm = tw_.Make("Arm", &shoulder);
  arm.setLocalPosition({0, 0, 1});
  arm.AddComponent<PhysicsBody>()->IsKinematic = true;
  auto* cap = arm.AddComponent<CapsuleCollider>();
  cap->Radius = 0.2f;
  cap->Height = 1;
  Steps(1);
  RaycastHit hit;
  // A capsule swept along x at the arm's height meets it at z = 1.
  ASSERT_TRUE(physics().CapsuleSweep(0.2f, 0.6f, {-3, 1, 1}, {1, 0, 0}, 6, ~0u, nullptr, &hit));
  EXPECT_EQ(&hit.collider->object(), &arm);
  shoulder.setLocalRotation(Quat::Euler(0, 90, 0));  // the arm swings to x = ±1, z = 0
  const Vec3 at = arm.position();
  ASSERT_NEAR(std::fabs(at.x), 1, 1e-4f);
  EXPECT_FALSE(physics().CapsuleSweep(0.2f, 0.6f, {-3, 1, 1}, {1, 0, 0}, 6, ~0u, nullptr, &hit));
  ASSERT_TRUE(physics().CapsuleSweep(0.2f, 0.6f, {at.x, 1, -3}, {0, 0, 1}, 6, ~0u, nullptr, &hit));
  EXPECT_EQ(&hit.collider->object(), &arm);
}

TEST_F(MovedSyncTest, AMoveBetweenTwoQueriesOfOneFrameIsSeen) {
  SceneObject& a = StaticBox("A", {0, 0, 0}, {1, 1, 1});
  ASSERT_TRUE(physics().CheckSphere({0, 0, 0}, 0.1f));
  a.setPosition({10, 0, 0});
  EXPECT_FALSE(physics().CheckSphere({0, 0, 0}, 0.1f));
  a.setPosition({0, 0, 0});
  EXPECT_TRUE(physics().CheckSphere({0, 0, 0}, 0.1f));
}

TEST_F(MovedSyncTest, ARemovedObjectThatMovedLeavesNothingBehind) {
  // The moved list may still name an object removed in the same frame.
  SceneObject& a = StaticBox("A", {0, 0, 0}, {1, 1, 1});
  ASSERT_TRUE(physics().CheckSphere({0, 0, 0}, 0.1f));
  a.setPosition({3, 0, 0});
  world().Remove(a);
  Steps(1);
  EXPECT_FALSE(physics().CheckSphere({3, 0, 0}, 0.1f));
  EXPECT_FALSE(physics().CheckSphere({0, 0, 0}, 0.1f));
}

TEST_F(MovedSyncTest, GrowingATriggerKeepsItsPairs) {
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
  Record(zone);
  SceneObject& visitor = BodySphere("Visitor", {0, 0, 0}, 0.2f, 1, false);
  visitor.GetComponent<PhysicsBody>()->IsKinematic = true;
  Steps(2);
  ASSERT_EQ(Count("Zone enter Visitor"), 1);
  zone.setLocalScale({2, 2, 2});
  Steps(2);
  EXPECT_EQ(Count("Zone exit Visitor"), 0);
  EXPECT_EQ(Count("Zone enter Visitor"), 1);
  EXPECT_EQ(Count("Zone stay Visitor"), 3);
  // The new size counts: 1.5 m out is inside a 4 m box.
  visitor.setPosition({1.5f, 0, 0});
  Steps(1);
  EXPECT_EQ(Count("Zone exit Visitor"), 0);
}

}  // namespace
}  // namespace ka::testing
