#include "platform/render/follow_camera_rig.h"

#include <gtest/gtest.h>

#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register.h"
#include "platform/render/camera.h"
#include "platform/render/register.h"
#include "platform/render/render_system.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

struct Rig {
  testing::TestWorld tw{RegisterRenderTypes};
  SceneObject* target = nullptr;
  SceneObject* camera = nullptr;
  FollowCameraRig* rig = nullptr;
  explicit Rig(Vec3 damping) {
    target = &tw.Make("CameraRoot");
    auto& cam = tw.Make("Main Camera");
    cam.setTag("MainCamera");
    cam.AddComponent<Camera>();
    camera = &cam;
    rig = tw.Make("PlayerFollowCamera").AddComponent<FollowCameraRig>();
    rig->Follow = target;
    rig->BodyDamping = damping;
    rig->ShoulderOffset = {0, 0, 0};
    rig->CameraDistance = 4;
  }
};

TEST(FollowCameraRig, SitsBehindTheTargetAlongItsView) {
  Rig r({0, 0, 0});
  r.target->setPosition({1, 2, 3});
  r.target->setEulerAngles({0, 90, 0});  // looking along +x
  r.rig->ShoulderOffset = {1, 0.5f, 0};
  r.rig->CameraSide = 1;
  r.tw.Step();
  // 4 m back along -x, shoulder 1 m to the right (-z when facing +x... right of +x is -z).
  Vec3 p = r.camera->position();
  EXPECT_NEAR(p.x, 1 - 4, 1e-4f);
  EXPECT_NEAR(p.y, 2.5f, 1e-4f);
  EXPECT_NEAR(p.z, 3 - 1, 1e-4f);
  EXPECT_NEAR(Dot(r.camera->forward(), Vec3::Right()), 1, 1e-4f);
  EXPECT_EQ(r.rig->object().position(), p);
  r.rig->CameraSide = 0;  // the other shoulder
  r.tw.Step();
  EXPECT_NEAR(r.camera->position().z, 3 + 1, 1e-4f);
}

TEST(FollowCameraRig, ZeroDampingSnapsEveryFrame) {
  Rig r({0, 0, 0});
  r.tw.Step();
  r.target->setPosition({10, 0, 0});
  r.tw.Step();
  EXPECT_NEAR(r.rig->dampedTarget().x, 10, 1e-5f);
}

struct DampCase {
  Vec3 damping;
  Vec3 move;       // target step in its own frame (it faces +z here)
  float seconds;   // time after the step
  Vec3 remaining;  // expected fraction of the step not yet followed, per axis
};

class Damping : public ::testing::TestWithParam<DampCase> {};

TEST_P(Damping, EachAxisClosesItsGapInItsOwnTime) {
  const DampCase& c = GetParam();
  Rig r(c.damping);
  r.tw.Step();
  r.target->setPosition(c.move);
  r.tw.StepSeconds(c.seconds, 1.0f / 100.0f);
  Vec3 gap = c.move - r.rig->dampedTarget();
  auto frac = [](float g, float m) { return m == 0 ? 0.0f : g / m; };
  EXPECT_NEAR(frac(gap.x, c.move.x), c.remaining.x, 0.02f);
  EXPECT_NEAR(frac(gap.y, c.move.y), c.remaining.y, 0.02f);
  EXPECT_NEAR(frac(gap.z, c.move.z), c.remaining.z, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Axes, Damping,
                         ::testing::Values(
                             // After the damping time about 1 % of the gap is left.
                             DampCase{{1, 1, 1}, {3, 3, 3}, 1.0f, {0.01f, 0.01f, 0.01f}},
                             // Half the damping time leaves 10 %.
                             DampCase{{2, 2, 2}, {0, 0, 5}, 1.0f, {0, 0, 0.1f}},
                             // Sideways lags, forward snaps.
                             DampCase{{1, 0, 0}, {4, 0, 4}, 0.5f, {0.1f, 0, 0}},
                             DampCase{{0, 0.5f, 0}, {2, 2, 2}, 0.25f, {0, 0.1f, 0}}));

TEST(FollowCameraRig, DampingFollowsTheTargetsAxesNotTheWorlds) {
  // Facing +x, a forward run is a world x move: the z damping (0) applies, so it snaps.
  Rig r({5, 5, 0});
  r.target->setEulerAngles({0, 90, 0});
  r.tw.Step();
  r.target->setPosition({6, 0, 0});
  r.tw.Step();
  EXPECT_NEAR(r.rig->dampedTarget().x, 6, 1e-4f);
  r.target->setPosition({6, 0, 6});  // a sideways step for this heading
  r.tw.Step();
  EXPECT_LT(r.rig->dampedTarget().z, 1);
}

TEST(FollowCameraRig, DampingIsFrameRateIndependent) {
  Rig a({0.5f, 0.5f, 0.5f}), b({0.5f, 0.5f, 0.5f});
  a.tw.Step();
  b.tw.Step();
  a.target->setPosition({0, 0, 8});
  b.target->setPosition({0, 0, 8});
  a.tw.StepSeconds(0.3f, 1.0f / 30.0f);
  b.tw.StepSeconds(0.3f, 1.0f / 120.0f);
  EXPECT_NEAR(a.rig->dampedTarget().z, b.rig->dampedTarget().z, 0.01f);
}

TEST(FollowCameraRig, WithoutATargetTheCameraStaysPut) {
  Rig r({0, 0, 0});
  r.target->setPosition({0, 0, 5});
  r.tw.Step();
  Vec3 before = r.camera->position();
  r.rig->Follow = nullptr;
  r.target->setPosition({30, 0, 5});
  r.tw.Step(5);
  EXPECT_EQ(r.camera->position(), before);
  // Set again, the camera snaps to it rather than sliding from the old place.
  r.rig->Follow = r.target;
  r.rig->BodyDamping = {1, 1, 1};
  r.tw.Step();
  EXPECT_NEAR(r.rig->dampedTarget().x, 30, 1e-4f);
}

TEST(FollowCameraRig, ARemovedTargetReadsAsNone) {
  Rig r({0, 0, 0});
  r.tw.Step();
  r.tw->Remove(*r.target);
  r.tw.Step(2);
  EXPECT_FALSE(r.rig->Follow);
}

TEST(FollowCameraRig, AWallBetweenTargetAndCameraPullsTheCameraIn) {
  Rig r({0, 0, 0});
  r.rig->CameraRadius = 0.25f;
  std::vector<CameraCastQuery> seen;
  // A wall 2.5 m behind the target (at z = -2.5); the target faces +z.
  r.tw->system<RenderSystem>()->setCameraCast([&](const CameraCastQuery& q, float& hit) {
    seen.push_back(q);
    if (q.direction.z < -0.5f && q.origin.z > -2.5f) {
      hit = q.origin.z + 2.5f;
      return hit <= q.maxDistance;
    }
    return false;
  });
  r.tw.Step();
  EXPECT_NEAR(r.camera->position().z, -2.5f + 0.25f, 1e-4f);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().ignoreRoot, &r.target->root());
  EXPECT_EQ(seen.back().ignoreTag, "Player");
  EXPECT_FLOAT_EQ(seen.back().radius, 0.25f);
  // Nothing in the way: full distance.
  r.tw->system<RenderSystem>()->setCameraCast({});
  r.tw.Step();
  EXPECT_NEAR(r.camera->position().z, -4, 1e-4f);
}

TEST(FollowCameraRig, ADrivenCameraOtherThanTheMainOneCanBeNamed) {
  Rig r({0, 0, 0});
  auto& other = r.tw.Make("Cutscene Camera");
  r.rig->Camera = &other;
  r.target->setPosition({0, 0, 10});
  Vec3 mainBefore = r.camera->position();
  r.tw.Step();
  EXPECT_NEAR(other.position().z, 6, 1e-4f);
  EXPECT_EQ(r.camera->position(), mainBefore);
}

TEST(DampFraction, Limits) {
  EXPECT_FLOAT_EQ(DampFraction(0, 0.016f), 1);
  EXPECT_FLOAT_EQ(DampFraction(-1, 0.016f), 1);
  EXPECT_FLOAT_EQ(DampFraction(1, 0), 0) << "a paused frame moves nothing";
  EXPECT_NEAR(DampFraction(1, 1), 0.99f, 1e-5f);
}

}  // namespace
}  // namespace ka

namespace ka {
namespace {

// The shape is built when the collider is enabled, so its size is set before it is added.
void AddBox(SceneObject& o, Vec3 size) {
  auto box = std::make_unique<BoxCollider>();
  box->Size = size;
  o.AddComponent(std::move(box), 0, nullptr);
}

TEST(FollowCameraRig, RealWallsStopTheCameraButItsOwnFighterDoesNot) {
  testing::TestWorld tw{[](Registry& r) {
    RegisterPhysicsTypes(r);
    RegisterRenderTypes(r);
  }};
  tw->ensureSystem<PhysicsWorld>();
  auto& fighter = tw.Make("Fighter");
  AddBox(fighter, {1, 2, 1});
  auto& root = tw.Make("CameraRoot", &fighter);
  root.setLocalPosition({0, 1, 0});
  auto& cam = tw.Make("Main Camera");
  cam.setTag("MainCamera");
  cam.AddComponent<Camera>();
  auto* rig = tw.Make("PlayerFollowCamera").AddComponent<FollowCameraRig>();
  rig->Follow = &root;
  rig->BodyDamping = {0, 0, 0};
  rig->ShoulderOffset = {0, 0, 0};
  rig->CameraDistance = 6;
  rig->CameraRadius = 0.2f;
  tw.Step(2);
  EXPECT_NEAR(cam.position().z, -6, 1e-3f) << "the fighter's own collider is ignored";

  auto& wall = tw.Make("Wall");
  wall.setPosition({0, 1, -3});
  AddBox(wall, {10, 4, 0.5f});
  tw.Step(2);
  EXPECT_NEAR(cam.position().z, -2.75f + 0.2f, 0.02f);
}

}  // namespace
}  // namespace ka

namespace ka {
namespace {

TEST(FollowCameraRig, BodiesPassingBehindThePlayerDoNotPushTheCamera) {
  testing::TestWorld tw{[](Registry& r) {
    RegisterPhysicsTypes(r);
    RegisterRenderTypes(r);
  }};
  tw->ensureSystem<PhysicsWorld>();
  auto& root = tw.Make("CameraRoot");
  root.setPosition({0, 1, 0});
  auto& cam = tw.Make("Main Camera");
  cam.setTag("MainCamera");
  cam.AddComponent<Camera>();
  auto* rig = tw.Make("PlayerFollowCamera").AddComponent<FollowCameraRig>();
  rig->Follow = &root;
  rig->BodyDamping = {0, 0, 0};
  rig->ShoulderOffset = {0, 0, 0};
  rig->CameraDistance = 6;
  rig->CameraRadius = 0;
  auto& crate = tw.Make("Crate");
  crate.setPosition({0, 1, -3});
  auto body = std::make_unique<PhysicsBody>();
  body->IsKinematic = true;
  crate.AddComponent(std::move(body), 0, nullptr);
  AddBox(crate, {1, 1, 1});
  tw.Step(2);
  EXPECT_NEAR(cam.position().z, -6, 1e-3f);
  rig->IgnoreMovingBodies = false;
  tw.Step(2);
  EXPECT_NEAR(cam.position().z, -2.5f, 0.02f);
}

}  // namespace
}  // namespace ka
