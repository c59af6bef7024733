/*
 * Checks the world-pose arithmetic of scene objects and the seeded random generator. The transform
 * tests build small parent and child trees in a new TestWorld, change one ancestor and read the
 * result back without stepping a frame, so a pose must be current as soon as its setter returns.
 * The random tests draw from fixed seeds and check bounds, spread and repeatability.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/core/world.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

using testing::TestWorld;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, ChildFollowsParentPose) {
  TestWorld tw;
  auto& p = tw.Make("P");
  auto& c = tw.Make("C", &p);
  c.setLocalPosition({0, 0, 2});
  p.setPosition({1, 0, 0});
  p.setRotation(Quat::Euler(0, 90, 0));  // forward turns to +x
  // The yaw turns the child's offset of 2 from +z to +x, so x is 1 + 2 = 3. With a parent scale of
  // 2 the offset doubles, 1 + 2 * 2 = 5, and the inverse transform must undo all three parts to
  // get back to 2.
  ExpectNear(c.position(), {3, 0, 0});
  ExpectNear(c.forward(), {1, 0, 0});
  p.setLocalScale({2, 2, 2});
  ExpectNear(c.position(), {5, 0, 0});
  ExpectNear(p.InverseTransformPoint(c.position()), {0, 0, 2});
}

TEST(Transform, ReparentKeepsWorldPoseOrLocal) {
  TestWorld tw;
  auto& a = tw.Make("A");
  a.setPosition({10, 0, 0});
  auto& o = tw.Make("O");
  o.setPosition({1, 2, 3});
  o.SetParent(&a, true);
  ExpectNear(o.position(), {1, 2, 3});
  // Keeping the world pose rewrites the local one: 1 - 10 = -9. The detach below passes false, so
  // those local numbers become the world position.
  ExpectNear(o.localPosition(), {-9, 2, 3});
  o.SetParent(nullptr, false);
  ExpectNear(o.position(), {-9, 2, 3});
}

TEST(Transform, PoseVersionMovesWithAnyAncestor) {
  TestWorld tw;
  auto& root = tw.Make("Root");
  auto& mid = tw.Make("Mid", &root);
  auto& leaf = tw.Make("Leaf", &mid);
  uint32_t v = leaf.poseVersion();
  EXPECT_EQ(leaf.poseVersion(), v) << "reading the pose does not change it";
  root.setPosition({1, 0, 0});
  uint32_t after = leaf.poseVersion();
  EXPECT_NE(after, v) << "a grandparent's move changes the leaf's world pose";
  // Mid's local position is zero, so leaving Root takes the leaf from x = 1 back to 0.
  mid.SetParent(nullptr, false);
  EXPECT_NE(leaf.poseVersion(), after) << "re-parenting without keeping the pose moves it";
}

TEST(Transform, EulerRoundTripAndPitchDirection) {
  Quat q = Quat::Euler(20, 135, 0);
  Vec3 e = q.EulerAngles();
  EXPECT_NEAR(e.x, 20, 1e-3);
  EXPECT_NEAR(e.y, 135, 1e-3);
  Vec3 f = Quat::Euler(30, 0, 0) * Vec3::Forward();
  EXPECT_LT(f.y, 0) << "a positive pitch looks down";
  ExpectNear(Quat::LookRotation({1, 0, 1}) * Vec3::Forward(), Vec3{1, 0, 1}.Normalized());
}

TEST(Transform, FindChildPathAmongInactiveChildren) {
  TestWorld tw;
  auto& ui = tw.Make("CharacterUI");
  auto& hp = tw.Make("HP", &ui);
  auto& bar = tw.Make("HP (2)", &hp);
  hp.SetActive(false);
  EXPECT_EQ(ui.Find("HP/HP (2)"), &bar);
  EXPECT_EQ(ui.Find("HP/Lives"), nullptr);
  EXPECT_EQ(tw->FindPath("CharacterUI/HP/HP (2)"), &bar);
  EXPECT_EQ(tw->FindByName("HP (2)"), nullptr) << "inactive objects only when asked";
  EXPECT_EQ(tw->FindByName("HP (2)", true), &bar);
}

TEST(Random, RangesIncludeBothBoundsAndAreSeeded) {
  Random r(7);
  std::map<int, int> seen;
  // 20000 draws over 101 values give about 198 per value with a standard deviation near 14, so the
  // tolerance of 80 is more than five deviations wide.
  for (int i = 0; i < 20000; ++i) seen[r.Range(0, 100)]++;
  EXPECT_EQ(seen.size(), 101u);
  EXPECT_EQ(seen.begin()->first, 0);
  EXPECT_EQ(seen.rbegin()->first, 100);
  // Each of the 101 values near 1/101 of the draws.
  for (auto& [v, n] : seen) EXPECT_NEAR(n, 20000 / 101.0, 80) << v;
  std::map<int, int> excl;
  for (int i = 0; i < 2000; ++i) excl[r.RangeExclusive(0, 4)]++;
  EXPECT_EQ(excl.size(), 4u);
  EXPECT_EQ(excl.rbegin()->first, 3);
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Range(-5.0f, 5.0f), b.Range(-5.0f, 5.0f));
  for (int i = 0; i < 1000; ++i) {
    float f = a.Range(-2.0f, 3.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 3.0f);
  }
}

}  // namespace
}  // namespace ka
