// Trigger pairs are answered by an exact overlap test of the two shapes (no penetration solve):
// enter, stay and exit for every pair of shapes, rotated boxes and scaled capsules, at positions
// where the bounding boxes overlap but the shapes do not.
#include "physics_fixture.h"

namespace ka::testing {
namespace {

enum class Shape { kSphere, kBox, kCapsule };

// One collider together with the rotation and scale of the object that carries it. How size is
// read depends on the shape; components a shape does not use are left at 0.
struct ShapeSpec {
  Shape shape;
  Vec3 size;    ///< box size; sphere (radius); capsule (radius, height)
  Vec3 euler;   ///< object rotation, degrees
  float scale;  ///< uniform object scale
};

struct TriggerCase {
  const char* name;
  ShapeSpec zone, visitor;
  Vec3 inside;    ///< the visitor overlaps the zone here
  Vec3 nearMiss;  ///< bounding boxes overlap, shapes do not
};

// Turns and scales the object, then adds the one collider the spec asks for; the position is left
// to the caller. The cases cover the whole enum, so c is set by the time the trigger flag is
// written through it.
void AddShape(SceneObject& o, const ShapeSpec& s, bool trigger) {
  o.setRotation(Quat::Euler(s.euler));
  o.setLocalScale({s.scale, s.scale, s.scale});
  Collider* c = nullptr;
  switch (s.shape) {
    case Shape::kSphere: {
      auto* sp = o.AddComponent<SphereCollider>();
      sp->Radius = s.size.x;
      c = sp;
      break;
    }
    case Shape::kBox: {
      auto* b = o.AddComponent<BoxCollider>();
      b->Size = s.size;
      c = b;
      break;
    }
    case Shape::kCapsule: {
      auto* cap = o.AddComponent<CapsuleCollider>();
      cap->Radius = s.size.x;
      cap->Height = s.size.y;
      c = cap;
      break;
    }
  }
  c->IsTrigger = trigger;
}

class TriggerShapesTest : public PhysicsTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerShapesTest, EnterStayExitFollowTheExactShapes) {
  const TriggerCase& c = GetParam();
  SceneObject& zone = tw_.Make("Zone");
  AddShape(zone, c.zone, true);
  Record(zone);
  SceneObject& visitor = tw_.Make("Visitor");
  // Placed before it gets a body and a shape, so that it does not start out at the zone's centre
  // and report an enter of its own.
  visitor.setPosition(c.nearMiss);
  // Kinematic, so it moves by setPosition alone and gravity cannot carry it out of the tested
  // spot.
  visitor.AddComponent<PhysicsBody>()->IsKinematic = true;
  AddShape(visitor, c.visitor, false);
  Steps(2);
  EXPECT_EQ(Count("Zone enter Visitor"), 0) << c.name << ": the near miss overlaps";
  visitor.setPosition(c.inside);
  Steps(1);
  EXPECT_EQ(Count("Zone enter Visitor"), 1) << c.name;
  Steps(2);
  // The step that reported the enter gives no stay, so the two steps after it make exactly two.
  EXPECT_EQ(Count("Zone stay Visitor"), 2) << c.name;
  visitor.setPosition(c.nearMiss);
  Steps(1);
  EXPECT_EQ(Count("Zone exit Visitor"), 1) << c.name;
  // The step that reports the exit gives no further stay, so the count is unchanged.
  EXPECT_EQ(Count("Zone stay Visitor"), 2) << c.name;
}

const ShapeSpec kSphere{Shape::kSphere, {0.3f, 0, 0}, {}, 1};
const ShapeSpec kBox{Shape::kBox, {0.6f, 0.6f, 0.6f}, {}, 1};
// The height includes the round ends: 1.2 m with radius 0.2 leaves a core line from -0.4 to 0.4.
const ShapeSpec kCapsule{Shape::kCapsule, {0.2f, 1.2f, 0}, {}, 1};
const ShapeSpec kZoneSphere{Shape::kSphere, {1, 0, 0}, {}, 1};
const ShapeSpec kZoneBox{Shape::kBox, {2, 2, 2}, {}, 1};
// Turned by 45 degrees, the box reaches √2 = 1.41 along x, but its faces are only 1 away along the
// diagonals. A sphere of 0.3 at x = 1.6 therefore overlaps, and one at (1.1, 0, 1.1), 1.56 out on
// a diagonal, does not. An unturned box would give the opposite answer both times.
const ShapeSpec kZoneBoxTurned{Shape::kBox, {2, 2, 2}, {0, 45, 0}, 1};
// The core line runs from -1 to 1. For the sphere of 0.3 at (0.6, 1.6) the nearest core point is
// its end, 0.85 away, just more than the radii 0.5 + 0.3.
const ShapeSpec kZoneCapsule{Shape::kCapsule, {0.5f, 3, 0}, {}, 1};
// Shows that scale reaches the shape: the sphere at x = 1.2 is within 1 + 0.3, whereas the
// unscaled radius would reach only 0.5 + 0.3.
const ShapeSpec kZoneCapsuleScaled{Shape::kCapsule, {0.5f, 3, 0}, {}, 2};  // radius 1, 6 m

// Each row gives zone, visitor, overlapping position and near miss. In sphere_sphere the radii add
// up to 1.3: x = 1.2 overlaps, while (0.95, 0.95) is 1.34 away although each axis alone is under
// 1.3. A test that compared bounding boxes would report an enter there.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerShapesTest,
    ::testing::Values(
        // The near misses sit off a corner or a rounded end, inside both bounding boxes.
        TriggerCase{"sphere_sphere", kZoneSphere, kSphere, {1.2f, 0, 0}, {0.95f, 0.95f, 0}},
        TriggerCase{"sphere_box", kZoneSphere, kBox, {1.2f, 0, 0}, {1.05f, 1.05f, 0}},
        TriggerCase{"sphere_capsule", kZoneSphere, kCapsule, {1.1f, 0, 0}, {0.95f, 1.3f, 0}},
        TriggerCase{"box_sphere", kZoneBox, kSphere, {1.25f, 0, 0}, {1.25f, 1.25f, 0}},
        TriggerCase{"box_box_turned",
                    kZoneBox,
                    {Shape::kBox, {0.6f, 0.6f, 0.6f}, {0, 45, 0}, 1},
                    {1.3f, 0, 0},
                    {1.3f, 0, 1.3f}},
        TriggerCase{"box_capsule", kZoneBox, kCapsule, {1.15f, 0, 0}, {1.15f, 1.55f, 1.15f}},
        TriggerCase{"turned_box_sphere", kZoneBoxTurned, kSphere, {1.6f, 0, 0}, {1.1f, 0, 1.1f}},
        TriggerCase{"turned_box_capsule", kZoneBoxTurned, kCapsule, {1.5f, 0, 0}, {1.1f, 0, 1.1f}},
        TriggerCase{"capsule_sphere", kZoneCapsule, kSphere, {0.7f, 0, 0}, {0.6f, 1.6f, 0}},
        TriggerCase{"capsule_box", kZoneCapsule, kBox, {0.75f, 0, 0}, {0.75f, 1.75f, 0.75f}},
        TriggerCase{"capsule_capsule", kZoneCapsule, kCapsule, {0.6f, 0, 0}, {0.45f, 1.75f, 0.45f}},
        TriggerCase{
            "scaled_capsule_sphere", kZoneCapsuleScaled, kSphere, {1.2f, 0, 0}, {1.35f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

using TriggerNestingTest = PhysicsTest;

TEST_F(TriggerNestingTest, ATriggerInsideATriggerPairsWithIt) {
  SceneObject& big = StaticBox("Big", {0, 0, 0}, {4, 4, 4}, true);
  Record(big);
  SceneObject& small = tw_.Make("Small");
  small.AddComponent<PhysicsBody>()->IsKinematic = true;
  auto* s = small.AddComponent<SphereCollider>();
  s->Radius = 0.5f;
  s->IsTrigger = true;
  Record(small);
  // The first step reports the enter on both sides and the second the stay, hence one of each
  // below.
  Steps(2);
  EXPECT_EQ(Count("Big enter Small"), 1);
  EXPECT_EQ(Count("Small enter Big"), 1);
  EXPECT_EQ(Count("Small stay Big"), 1);
}

TEST_F(TriggerNestingTest, ABodyAsleepInsideATriggerStaysWithoutExit) {
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& zone = StaticBox("Zone", {0, 0.5f, 0}, {3, 1, 3}, true);
  Record(zone);
  SceneObject& crate = tw_.Make("Crate");
  // The zone spans y = 0 to 1, so the crate is inside it from the start and still inside when it
  // rests at 0.25. One enter is all there may be.
  crate.setPosition({0, 0.6f, 0});
  crate.AddComponent<PhysicsBody>()->Mass = 5;
  crate.AddComponent<BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
  auto* body = crate.GetComponent<PhysicsBody>();
  for (int i = 0; i < 300 && !body->IsSleeping(); ++i) Steps(1);
  ASSERT_TRUE(body->IsSleeping());
  // How long the crate takes to fall asleep is not fixed, so the stays are counted from here.
  const int stays = Count("Zone stay Crate");
  Steps(20);
  EXPECT_TRUE(body->IsSleeping());
  // One stay for each step: sleep must neither silence the pair nor end it.
  EXPECT_EQ(Count("Zone stay Crate"), stays + 20);
  EXPECT_EQ(Count("Zone exit Crate"), 0);
  EXPECT_EQ(Count("Zone enter Crate"), 1);
}

TEST_F(TriggerNestingTest, ATriggerAgainstAMeshUsesBulletsOwnTest) {
  SceneObject& ground = tw_.Make("Ground");
  auto* mesh = ground.AddComponent<MeshCollider>();
  mesh->Vertices = {{-3, 0, -3}, {3, 0, -3}, {3, 0, 3}, {-3, 0, 3}};
  // Two triangles share the diagonal from (-3, -3) to (3, 3), both wound so that the cross product
  // of their edges points up.
  mesh->Triangles = {0, 2, 1, 0, 3, 2};
  SceneObject& probe = tw_.Make("Probe");
  probe.setPosition({0, 0.5f, 0});
  probe.AddComponent<PhysicsBody>()->IsKinematic = true;
  auto* s = probe.AddComponent<SphereCollider>();
  s->Radius = 0.3f;
  s->IsTrigger = true;
  Record(probe);
  Steps(2);
  // The sphere's lowest point is 0.5 - 0.3 = 0.2 above the plane.
  EXPECT_EQ(Count("Probe enter Ground"), 0);
  // Now it dips 0.1 below the plane, right on the shared diagonal. It meets both triangles, yet
  // the pair must give a single enter.
  probe.setPosition({1, 0.2f, 1});
  Steps(1);
  EXPECT_EQ(Count("Probe enter Ground"), 1);
  probe.setPosition({1, 0.5f, 1});
  Steps(1);
  EXPECT_EQ(Count("Probe exit Ground"), 1);
}

// Sphere queries use the same exact test: Bullet rounds a box's edges by its margin (0.04), so a
// sphere just off a corner is apart although it is within both faces' planes.
struct CornerCase {
  const char* name;
  Vec3 at;
  bool overlap;
};

class BoxCornerQueryTest : public PhysicsTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(BoxCornerQueryTest, MatchesTheRoundedBox) {
  StaticBox("Box", {0, 0, 0}, {2, 2, 2});
  // Measured from the core, a sphere overlaps within 0.5 + 0.04 = 0.54. At 1.26 the distance to
  // the core corner is 0.30 * √3 = 0.52 and counts; at 1.29 it is 0.33 * √3 = 0.57 and does not.
  // The faces stay at 1, so along x the limit is 1.5, between 1.4 and 1.6.
  EXPECT_EQ(physics().CheckSphere(GetParam().at, 0.5f), GetParam().overlap) << GetParam().name;
}

// The core corner is at 0.96; 0.54 from it along the diagonal needs 0.96 + 0.54/√3 = 1.2718.
INSTANTIATE_TEST_SUITE_P(Geometry, BoxCornerQueryTest,
                         ::testing::Values(CornerCase{"face_in", {1.4f, 0, 0}, true},
                                           CornerCase{"face_out", {1.6f, 0, 0}, false},
                                           CornerCase{"corner_in", {1.26f, 1.26f, 1.26f}, true},
                                           CornerCase{"corner_out", {1.29f, 1.29f, 1.29f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerNestingTest, TouchingCountsForAQueryNotForATrigger) {
  SceneObject& ball = tw_.Make("Ball");
  auto* sphere = ball.AddComponent<SphereCollider>();
  sphere->Radius = 0.5f;
  sphere->IsTrigger = true;
  Record(ball);
  SceneObject& visitor = BodySphere("Visitor", {1, 0, 0}, 0.5f, 1, false);
  visitor.GetComponent<PhysicsBody>()->IsKinematic = true;
  Steps(2);
  // The centres are 1 apart and the radii add up to 1, so the surfaces meet without any depth; a
  // trigger must not report that.
  EXPECT_EQ(Count("Ball enter Visitor"), 0);
  EXPECT_TRUE(physics().CheckSphere({1, 0, 0}, 0.5f, 1u, false));
  // 0.01 of depth is enough for an enter.
  visitor.setPosition({0.99f, 0, 0});
  Steps(1);
  EXPECT_EQ(Count("Ball enter Visitor"), 1);
}

}  // namespace
}  // namespace ka::testing
