/*
 * Checks collider geometry from three sides: the world-space triangles and bounds a collider hands
 * out, the shapes bodies really collide with, and what queries find. Rotation, scale, a centre
 * offset and parenting are applied on purpose, since each has to end up in the world-space result.
 * The last test moves objects between queries without stepping, then steps to let a changed scale
 * reach the shape.
 */
#include "physics_fixture.h"

namespace ka::testing {
namespace {

using ColliderTest = PhysicsTest;

/// Area-weighted outward check: every triangle faces away from the shape's centre.
void ExpectOutward(const std::vector<Vec3>& v, const std::vector<int>& idx, Vec3 center) {
  // A failed ASSERT leaves only this helper, so the caller goes on to its next shape.
  ASSERT_FALSE(idx.empty());
  ASSERT_EQ(idx.size() % 3, 0u);
  for (size_t t = 0; t < idx.size(); t += 3) {
    Vec3 a = v[static_cast<size_t>(idx[t])], b = v[static_cast<size_t>(idx[t + 1])],
         c = v[static_cast<size_t>(idx[t + 2])];
    // The cross product points to the side from which the corners run anticlockwise, and its
    // length is twice the area. Zero length means a degenerate triangle with no facing to test.
    Vec3 n = Cross(b - a, c - a);
    ASSERT_GT(n.Length(), 0) << "degenerate triangle " << t / 3;
    // Compares the facing with the direction from the centre to the triangle's middle. This is
    // valid only for convex shapes around that centre, which box, sphere and capsule are.
    EXPECT_GT(Dot(n, (a + b + c) / 3.0f - center), 0) << "triangle " << t / 3;
  }
}

TEST_F(ColliderTest, TrianglesFaceOutwardInWorldSpace) {
  SceneObject& o = tw_.Make("Shapes");
  o.setPosition({3, 1, -2});
  o.setRotation(Quat::Euler(10, 40, 0));
  auto* box = o.AddComponent<BoxCollider>();
  box->Size = {2, 1, 3};
  box->Center = {0, 0.5f, 0};
  auto* sphere = o.AddComponent<SphereCollider>();
  sphere->Radius = 0.7f;
  auto* capsule = o.AddComponent<CapsuleCollider>();
  capsule->Direction = 2;
  for (Collider* c : std::vector<Collider*>{box, sphere, capsule}) {
    // AppendWorldTriangles adds to the lists, so each shape gets fresh ones; otherwise its
    // triangles would be measured against another shape's centre.
    std::vector<Vec3> v;
    std::vector<int> idx;
    c->AppendWorldTriangles(v, idx);
    ExpectOutward(v, idx, o.TransformPoint(c->Center));
  }
}

TEST_F(ColliderTest, BoxTopFacesUpAndBoundsAreWorldSpace) {
  SceneObject& o = tw_.Make("Floor");
  o.setPosition({0, -0.5f, 0});
  o.setLocalScale({2, 1, 1});
  auto* box = o.AddComponent<BoxCollider>();
  box->Size = {10, 1, 4};
  std::vector<Vec3> v;
  std::vector<int> idx;
  box->AppendWorldTriangles(v, idx);
  int up = 0;
  for (size_t t = 0; t < idx.size(); t += 3) {
    Vec3 n = Cross(v[static_cast<size_t>(idx[t + 1])] - v[static_cast<size_t>(idx[t])],
                   v[static_cast<size_t>(idx[t + 2])] - v[static_cast<size_t>(idx[t])]);
    if (n.Normalized().y > 0.99f) ++up;
  }
  EXPECT_EQ(up, 2);  // the top face, two triangles
  Vec3 mn, mx;
  box->GetBounds(mn, mx);
  // Width 10 times scale 2 is 20, so the box spans -10 to 10 in x. Its height of 1 around y = -0.5
  // gives -1 to 0.
  EXPECT_NEAR(mn.x, -10, 1e-4f);
  EXPECT_NEAR(mx.x, 10, 1e-4f);
  EXPECT_NEAR(mn.y, -1, 1e-4f);
  EXPECT_NEAR(mx.y, 0, 1e-4f);
  EXPECT_NEAR(mx.z, 2, 1e-4f);
}

TEST_F(ColliderTest, ScaledBoxCollidesAtItsScaledSize) {
  SceneObject& o = StaticBox("Wide", {0, 0, 0}, {1, 1, 1});
  o.setLocalScale({4, 1, 1});
  // Scaled by 4 the box ends at x = 2; unscaled it would end at 0.5. The first probe reaches back
  // to 1.7 and hits, the second only to 2.2 and misses.
  EXPECT_EQ(physics().OverlapSphere({1.8f, 0, 0}, 0.1f).size(), 1u);
  EXPECT_TRUE(physics().OverlapSphere({2.3f, 0, 0}, 0.1f).empty());
}

TEST_F(ColliderTest, MeshColliderCollidesAndABrokenOneIsReportedNotFatal) {
  SceneObject& ok = tw_.Make("Ground");
  auto* mesh = ok.AddComponent<MeshCollider>();
  mesh->Vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  mesh->Triangles = {0, 2, 1, 0, 3, 2};
  SceneObject& bad = tw_.Make("Broken");
  auto* broken = bad.AddComponent<MeshCollider>();
  broken->Vertices = {{0, 0, 0}};
  // With a single vertex only index 0 is valid, so 1 is the first index to be reported. The good
  // mesh in the same world must go on holding the ball.
  broken->Triangles = {0, 1, 2};
  SceneObject& ball = BodySphere("Ball", {0, 2, 0}, 0.25f);
  Steps(100);
  EXPECT_NEAR(ball.position().y, 0.25f, 0.05f);
  EXPECT_TRUE(
      world().log().Contains("Broken: MeshCollider: Triangles: index 1 is outside Vertices"));
}

TEST_F(ColliderTest, CompoundBodyFallsAsOne) {
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& body = tw_.Make("Dumbbell");
  body.setPosition({0, 2, 0});
  // The body has no collider of its own; its shape comes from the spheres on its two children,
  // which must keep their 1 m spacing while it falls.
  body.AddComponent<PhysicsBody>()->Mass = 2;
  for (float x : {-0.5f, 0.5f}) {
    SceneObject& end = tw_.Make("End", &body);
    end.setLocalPosition({x, 0, 0});
    end.AddComponent<SphereCollider>()->Radius = 0.2f;
  }
  Steps(150);
  EXPECT_NEAR(body.position().y, 0.2f, 0.03f);
  EXPECT_NEAR(body.child(0)->position().y, 0.2f, 0.03f);
  EXPECT_NEAR(Distance(body.child(0)->position(), body.child(1)->position()), 1, 1e-3f);
}

}  // namespace
}  // namespace ka::testing

namespace ka::testing {
namespace {

using QueryMirrorTest = PhysicsTest;

// Queries mirror the world's poses lazily; every kind of move between two queries must show.
TEST_F(QueryMirrorTest, QueriesSeeMovesMadeBetweenThem) {
  SceneObject& parent = tw_.Make("Carrier");
  SceneObject& box = StaticBox("Crate", {0, 0, 0}, {1, 1, 1});
  box.SetParent(&parent, true);
  auto hitsAt = [&](Vec3 p) { return physics().OverlapSphere(p, 0.1f).size(); };
  ASSERT_EQ(hitsAt({0, 0, 0}), 1u);
  EXPECT_EQ(hitsAt({0, 0, 0}), 1u) << "a second query with nothing moved";
  box.setPosition({5, 0, 0});
  EXPECT_EQ(hitsAt({0, 0, 0}), 0u);
  EXPECT_EQ(hitsAt({5, 0, 0}), 1u);
  parent.setPosition({0, 0, 3});  // moving an ancestor moves the collider
  // The box keeps its local offset of 5 in x, so the parent's move alone brings it to z = 3.
  EXPECT_EQ(hitsAt({5, 0, 3}), 1u);
  EXPECT_EQ(hitsAt({5, 0, 0}), 0u);
  parent.setLocalScale({3, 1, 1});  // the scaled parent carries the box to x = 15
  EXPECT_EQ(hitsAt({15, 0, 3}), 1u);
  EXPECT_EQ(hitsAt({5, 0, 3}), 0u);
  tw_.Step(2);  // a physics step rebuilds shapes whose scale changed
  // The half width is now 0.5 * 3 = 1.5, so the box reaches x = 16.5. At the old size it would end
  // at 15.5, out of reach of a probe that starts at 16.1.
  EXPECT_EQ(hitsAt({16.2f, 0, 3}), 1u);
}

}  // namespace
}  // namespace ka::testing
