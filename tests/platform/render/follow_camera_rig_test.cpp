/*
 * Checks a camera rig that trails a target: it damps the followed point in the target's own axes,
 * keeps the camera behind it, and gives way to what blocks the view by shortening the boom,
 * lifting the camera, or fading the model when there is no room left. The early tests use a bare
 * rig, one of them with a hand-written cast, and later ones build real colliders. The rig tests
 * share one order: arrange the scene, step the world, then read where the camera and the damped
 * point ended up.
 */
#include "platform/render/follow_camera_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/register.h"
#include "platform/render/render_system.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// A target, a tagged main camera and a rig in one world. The shoulder offset is zeroed and the
// distance set to 4, so an unobstructed camera rests exactly 4 m behind the target along its view.
struct Rig {
  testing::TestWorld tw{RegisterRenderTypes};
  SceneObject* target = nullptr;
  SceneObject* camera = nullptr;
  FollowCameraRig* rig = nullptr;
  explicit Rig(Vec3 damping) {
    target = &tw.Make("CameraRoot");
    auto& cam = tw.Make("Main Camera");
    // The rig is not told here which camera to drive; it finds the one tagged as main.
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

// The share of a gap left after t seconds is 0.01^(t / damping), per axis. With damping 2 and 1
// second that is 0.01^0.5 = 0.1, so 0.5 m of a 5 m step is still open.
TEST_P(Damping, EachAxisClosesItsGapInItsOwnTime) {
  const DampCase& c = GetParam();
  Rig r(c.damping);
  // The rig snaps to a target it has just been given, so it must take one step at the origin
  // before the move counts as a gap.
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
  // World z is the target's damped sideways axis at this heading, so a single step closes only a
  // small part of the 6 m.
  EXPECT_LT(r.rig->dampedTarget().z, 1);
}

TEST(FollowCameraRig, DampingIsFrameRateIndependent) {
  Rig a({0.5f, 0.5f, 0.5f}), b({0.5f, 0.5f, 0.5f});
  a.tw.Step();
  b.tw.Step();
  a.target->setPosition({0, 0, 8});
  b.target->setPosition({0, 0, 8});
  // Nine long steps against 36 short ones. Both leave 0.01^(0.3 / 0.5), about 6 % of the 8 m,
  // because exponential decay over equal time multiplies out the same however it is cut; a fixed
  // share per step would not.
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
  // Damping is switched on here so that reaching x = 30 in one step can only come from the snap.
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
    // Only a cast that runs backwards and starts in front of the wall can meet it. From z = 0 the
    // hit is 0 + 2.5 - 0.25 = 2.25, which puts the camera at z = -2.25.
    if (q.direction.z < -0.5f && q.origin.z > -2.5f) {
      hit = q.origin.z + 2.5f - q.radius;  // the sphere's centre stops a radius short
      return hit <= q.maxDistance;
    }
    return false;
  });
  r.tw.Step();
  EXPECT_NEAR(r.camera->position().z, -2.5f + 0.25f, 1e-4f);
  ASSERT_FALSE(seen.empty());
  // The query names the top of the target's hierarchy as what to ignore, so a target inside a
  // character is not blocked by that character.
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
  // An explicit camera wins over the tagged one, and a plain object without a Camera component can
  // be driven too: z = 10 - 4 = 6.
  r.rig->Camera = &other;
  r.target->setPosition({0, 0, 10});
  Vec3 mainBefore = r.camera->position();
  r.tw.Step();
  EXPECT_NEAR(other.position().z, 6, 1e-4f);
  EXPECT_EQ(r.camera->position(), mainBefore);
}

// The fraction is the share of a gap to close in this step. Zero or negative damping closes all of
// it, no elapsed time closes none, and a step as long as the damping time closes 99 %.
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
  // Parenting under the fighter matters, because the cast skips the target's root and what belongs
  // to it. The pivot at y = 1 lies on the top face of the fighter's box, which spans y from -1 to
  // 1, so a cast that counted the fighter could be blocked at once.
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
  // The wall is 0.5 m thick, so its near face is at -3 + 0.25 = -2.75, and the camera's centre
  // stops a radius of 0.2 short of it, at -2.55.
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
  // Having a body is what makes the crate count as moving. It stays where it is, so both halves of
  // the test meet the same obstacle.
  body->IsKinematic = true;
  crate.AddComponent(std::move(body), 0, nullptr);
  AddBox(crate, {1, 1, 1});
  tw.Step(2);
  EXPECT_NEAR(cam.position().z, -6, 1e-3f);
  rig->IgnoreMovingBodies = false;
  tw.Step(2);
  // With the filter off the crate's near face counts: -3 + 0.5 = -2.5, with no radius to take off.
  EXPECT_NEAR(cam.position().z, -2.5f, 0.02f);
}

}  // namespace
}  // namespace ka

namespace ka {
namespace {

// A fighter's head in a walled room of real colliders: floor top at y = 0.
struct Room {
  testing::TestWorld tw{[](Registry& r) {
    RegisterPhysicsTypes(r);
    RegisterRenderTypes(r);
  }};
  SceneObject* fighter = nullptr;
  SceneObject* root = nullptr;
  SceneObject* cam = nullptr;
  FollowCameraRig* rig = nullptr;
  Room() {
    tw->ensureSystem<PhysicsWorld>();
    Block({0, -0.5f, 0}, {40, 1, 40});
    fighter = &tw.Make("Fighter");
    auto body = std::make_unique<PhysicsBody>();
    body->IsKinematic = true;
    fighter->AddComponent(std::move(body), 0, nullptr);
    AddBox(*fighter, {0.6f, 1.8f, 0.6f});
    fighter->AddComponent<MeshRenderer>()->Mesh = "capsule";
    root = &tw.Make("CameraRoot");
    root->setPosition({0, 1.8f, 0});
    auto& c = tw.Make("Main Camera");
    c.setTag("MainCamera");
    c.AddComponent<Camera>();
    cam = &c;
    rig = tw.Make("PlayerFollowCamera").AddComponent<FollowCameraRig>();
    rig->Follow = root;
    rig->FadeModel = fighter;
    rig->BodyDamping = {0, 0, 0};
    rig->ShoulderOffset = {0, 0, 0};
    rig->CameraDistance = 4;
    rig->CameraRadius = 0.2f;
  }
  SceneObject& Block(Vec3 centre, Vec3 size) {
    auto& b = tw.Make("Block");
    b.setPosition(centre);
    AddBox(b, size);
    // The bounds are kept next to the colliders because Penetration() measures against this list;
    // a test that removes a block has to drop its entry too.
    blocks.push_back({centre - size * 0.5f, centre + size * 0.5f});
    return b;
  }
  /// How deep the camera's sphere reaches into the nearest block (0: free).
  float Penetration() const {
    // Clamping the camera's centre into a box gives the box's closest point. A centre 0.15 m from
    // a face with radius 0.2 reads 0.05; a centre inside the box is its own closest point and
    // reads the full 0.2.
    float worst = 0;
    Vec3 p = cam->position();
    for (auto& [lo, hi] : blocks) {
      Vec3 q{std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
      worst = std::max(worst, rig->CameraRadius - (p - q).Length());
    }
    return worst;
  }
  std::vector<std::pair<Vec3, Vec3>> blocks;
};

struct TightCase {
  const char* name;
  std::vector<std::pair<Vec3, Vec3>> blocks;  // centre, size
  float pitch;                                // view pitch, degrees (negative looks up)
  bool reachesMinimum;                        // there is room for the minimum distance
};

class TightSpots : public ::testing::TestWithParam<TightCase> {};

TEST_P(TightSpots, CameraKeepsItsMinimumAboveTheFloorAndOutOfWalls) {
  const TightCase& c = GetParam();
  Room room;
  for (auto& [centre, size] : c.blocks) room.Block(centre, size);
  // The three headings share one room, so each later one starts from where the previous one left
  // the rig.
  for (float yaw : {0.0f, 35.0f, -35.0f}) {
    room.root->setEulerAngles({c.pitch, yaw, 0});
    room.tw.Step(3);
    SCOPED_TRACE(std::string(c.name) + " yaw " + std::to_string(yaw));
    Vec3 p = room.cam->position();
    float distance = (p - room.root->position()).Length();
    EXPECT_GE(p.y, room.rig->FloorClearance - 0.01f) << "never below the floor";
    EXPECT_LE(room.Penetration(), 0.01f) << "never inside a wall";
    if (c.reachesMinimum) {
      EXPECT_GE(distance, room.rig->MinDistance - 0.02f) << "never inside the fighter";
    } else {
      EXPECT_LT(room.rig->modelAlpha(), 1.0f) << "too close for the model: it fades";
    }
    // The camera still looks at the fighter: its head is in front and within the view.
    Vec3 toHead = room.root->position() - p;
    // With the camera almost on the head the direction to it means nothing, and normalising it
    // would divide by nearly zero.
    if (toHead.Length() > 0.05f) {
      EXPECT_GT(Dot(toHead.Normalized(), room.cam->forward()), std::cos(40 * kDeg2Rad));
    }
  }
}

// The fighter's head is at (0, 1.8, 0) looking along +z; blocks are centre and size.
INSTANTIATE_TEST_SUITE_P(
    Rig, TightSpots,
    ::testing::Values(
        TightCase{"backed into a wall", {{{0, 2, -0.9f}, {10, 4, 1}}}, 10, true},
        TightCase{
            "in a corner", {{{0, 2, -0.9f}, {10, 4, 1}}, {{-0.9f, 2, 0}, {1, 4, 10}}}, 10, true},
        TightCase{
            "other corner", {{{0, 2, -0.9f}, {10, 4, 1}}, {{0.9f, 2, 0}, {1, 4, 10}}}, 0, true},
        TightCase{"under a low ceiling", {{{0, 2.9f, 0}, {20, 0.6f, 20}}}, 10, true},
        TightCase{"full tilt up", {}, -30, true}, TightCase{"full tilt down", {}, 60, true},
        TightCase{"full tilt up against a wall", {{{0, 2, -0.9f}, {10, 4, 1}}}, -30, true},
        TightCase{"low ceiling over a wall",
                  {{{0, 2, -0.9f}, {10, 4, 1}}, {{0, 2.6f, 0}, {20, 0.4f, 20}}},
                  10,
                  false}));

TEST(FollowCameraRig, RisesOverTheShoulderAtAWallAndComesBackDownWhenClear) {
  Room room;
  room.root->setEulerAngles({10, 0, 0});
  room.tw.Step(2);
  EXPECT_NEAR(room.rig->rise(), 0, 1e-4f);
  EXPECT_NEAR((room.cam->position() - room.root->position()).Length(), 4, 0.01f);
  EXPECT_FLOAT_EQ(room.rig->modelAlpha(), 1);

  SceneObject& wall = room.Block({0, 2, -0.9f}, {10, 4, 1});
  room.tw.Step(1);
  float risen = room.rig->rise();
  EXPECT_GT(risen, 20) << "in the very frame the wall appears";
  EXPECT_GT(room.cam->position().y, room.root->position().y + 0.5f) << "above the shoulder";

  // The wall goes: the camera eases back down over RiseDamping rather than jumping.
  room.blocks.pop_back();
  room.tw->Remove(wall);
  room.tw.Step(2);
  // After two steps the rise must still be above 5 % of its peak and already below the peak, which
  // rules out both a jump and a stuck camera.
  EXPECT_GT(room.rig->rise(), 0.5f * risen * 0.1f);
  EXPECT_LT(room.rig->rise(), risen);
  room.tw.StepSeconds(1.0f);
  EXPECT_NEAR(room.rig->rise(), 0, 0.5f);
}

TEST(FollowCameraRig, AFadedFighterIsDrawnSeeThroughAndOthersAreNot) {
  Room room;
  // The wall's face is 0.4 m behind the head and the ceiling 0.6 m above it (2.4 - 1.8), so one
  // metre cannot be had straight back or straight up, and the model has to fade.
  room.rig->MinDistance = 1;
  room.Block({0, 2, -0.9f}, {10, 4, 1});
  room.Block({0, 2.6f, 0}, {20, 0.4f, 20});  // no room to rise
  auto& other = room.tw.Make("Other");
  other.setPosition({0, 1, 3});
  other.AddComponent<MeshRenderer>()->Mesh = "box";
  room.root->setEulerAngles({10, 0, 0});
  room.tw.Step(2);
  float alpha = room.rig->modelAlpha();
  ASSERT_LT(alpha, 1);
  EXPECT_GE(alpha, room.rig->FadeMinAlpha);
  FrameData f;
  room.tw->system<RenderSystem>()->BuildFrame(f, {1280, 720});
  int fadedInstances = 0;
  // Batches point into the shared instance list by first and count. Each see-through instance must
  // carry the rig's alpha, and counting them shows that the fade reached one renderer only.
  for (const DrawBatch& b : f.transparent)
    for (int i = b.first; i < b.first + b.count; ++i) {
      EXPECT_NEAR(f.instances[static_cast<size_t>(i)].color.a, alpha, 1e-4f);
      ++fadedInstances;
    }
  EXPECT_EQ(fadedInstances, 1) << "the fighter only";
  int opaque = 0;
  for (const DrawBatch& b : f.opaque) opaque += b.count;
  EXPECT_GE(opaque, 1) << "the other fighter stays opaque";
}

}  // namespace
}  // namespace ka

namespace ka {
namespace {

TEST(FollowCameraRig, LookingUpOverOpenFloorKeepsTheCameraFarAndAboveIt) {
  Room room;
  // Looking up by 30 degrees, a straight 4 m boom would end at y = 1.8 - 4 * sin(30) = -0.2, under
  // the floor, so the rig has to lift the camera.
  room.root->setEulerAngles({-30, 0, 0});
  room.tw.Step(3);
  Vec3 p = room.cam->position();
  EXPECT_GE(p.y, room.rig->FloorClearance - 0.01f);
  EXPECT_GT(room.rig->rise(), 0) << "the floor lifted it";
  // Only as far as the floor needs: the boom stays as long as the floor leaves room for.
  EXPECT_GT((p - room.root->position()).Length(), 3.0f);
  EXPECT_FLOAT_EQ(room.rig->modelAlpha(), 1);
}

}  // namespace
}  // namespace ka
