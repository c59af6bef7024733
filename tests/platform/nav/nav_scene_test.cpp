#include <gtest/gtest.h>

#include <string>

#include "nav_test_util.h"
#include "platform/data/scene_manager.h"
#include "platform/physics/collider.h"

namespace ka::testing {
namespace {

// Every kind of collider the build must take or leave out, each standing on its own spot of a
// 30 x 30 m floor: only the plain static obstacle may cut the floor.
const char* kScene = R"({ "objects": [
  { "name": "Floor", "position": [0, -0.5, 0],
    "components": [ { "type": "BoxCollider", "Size": [30, 1, 30] } ] },
  { "name": "Obstacle", "position": [-8, 1, 0],
    "components": [ { "type": "BoxCollider", "Size": [2, 2, 2] } ] },
  { "name": "Trigger", "position": [-4, 1, 0],
    "components": [ { "type": "BoxCollider", "Size": [2, 2, 2], "IsTrigger": true } ] },
  { "name": "NotForNavigation", "position": [0, 1, 0],
    "components": [ { "type": "BoxCollider", "Size": [2, 2, 2], "Navigation": false } ] },
  { "name": "Crate", "position": [4, 1, 0],
    "components": [ { "type": "PhysicsBody", "Mass": 5, "UseGravity": false },
                    { "type": "BoxCollider", "Size": [2, 2, 2] } ] },
  { "name": "Off", "position": [8, 1, 0], "active": false,
    "components": [ { "type": "BoxCollider", "Size": [2, 2, 2] } ] },
  { "name": "Disabled", "position": [0, 1, 8],
    "components": [ { "type": "BoxCollider", "Size": [2, 2, 2], "enabled": false } ] },
  { "name": "Fighter", "position": [8, 0, 8],
    "components": [ { "type": "CapsuleMover", "Radius": 0.6, "Height": 2 } ] },
  { "name": "Ragdoll", "position": [-8, 1, 8],
    "components": [ { "type": "PhysicsBody", "IsKinematic": true } ],
    "children": [ { "name": "Bone", "components": [ { "type": "BoxCollider", "Size": [2, 2, 2] } ] } ] },
  { "name": "Walker", "position": [-12, 0, 0],
    "components": [ { "type": "NavAgent", "Speed": 4 } ] }
] })";

TEST(NavScene, MeshIsBuiltFromTheStaticSolidCollidersWhenTheSceneLoads) {
  TestWorld tw(RegisterNavTestTypes);
  LoadResult r = tw->scenes().LoadTextNow(kScene, "nav_scene.json");
  ASSERT_TRUE(r.ok) << r.error;
  NavSystem* nav = tw->system<NavSystem>();
  ASSERT_NE(nav, nullptr);  // the scene's agent brought the system in
  ASSERT_TRUE(nav->hasMesh()) << nav->lastError();

  struct Spot {
    const char* name;
    Vec3 at;
    bool walkable;
  } spots[] = {
      {"Obstacle", {-8, 0, 0}, false},
      {"Trigger", {-4, 0, 0}, true},
      {"NotForNavigation", {0, 0, 0}, true},
      {"Crate", {4, 0, 0}, true},
      {"Off", {8, 0, 0}, true},
      {"Disabled", {0, 0, 8}, true},
      {"Fighter", {8, 0, 8}, true},
      {"Ragdoll", {-8, 0, 8}, true},
  };
  for (const Spot& s : spots) {
    Vec3 p;
    EXPECT_EQ(nav->SamplePosition(s.at, 0.3f, &p), s.walkable) << s.name;
  }

  SceneObject* walker = tw->FindByName("Walker");
  ASSERT_NE(walker, nullptr);
  auto* agent = walker->GetComponent<NavAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_FLOAT_EQ(agent->Speed, 4);
  ASSERT_TRUE(agent->SetDestination({-4, 0, 0}));  // past the obstacle
  bool clear = true;
  for (int i = 0; i < 60 * 5; ++i) {
    tw.Step(1);
    Vec3 q = walker->position();
    if (std::fabs(q.x + 8) < 1.2f && std::fabs(q.z) < 1.2f) clear = false;
  }
  EXPECT_TRUE(clear);
  EXPECT_LT(Flat(walker->position(), {-4, 0, 0}), 0.1f);
}

// A mesh collider plate, moved, turned 45 degrees and doubled in size: the mesh follows the
// collider's world transform, and its open surface is ground whichever way it was wound.
TEST(NavScene, MeshColliderGroundFollowsItsTransform) {
  for (const char* triangles : {"[0, 1, 2, 0, 2, 3]", "[0, 2, 1, 0, 3, 2]"}) {
    SCOPED_TRACE(triangles);
    TestWorld tw(RegisterNavTestTypes);
    std::string scene = R"({ "objects": [
      { "name": "Plate", "position": [20, 3, 0], "rotation": [0, 45, 0], "scale": 2,
        "components": [ { "type": "MeshCollider",
          "Vertices": [[-5, 0, -5], [5, 0, -5], [5, 0, 5], [-5, 0, 5]],
          "Triangles": )" +
                        std::string(triangles) + R"( } ] },
      { "name": "Walker", "position": [20, 4, 0], "components": [ { "type": "NavAgent" } ] } ] })";
    LoadResult r = tw->scenes().LoadTextNow(scene, "plate.json");
    ASSERT_TRUE(r.ok) << r.error;
    NavSystem* nav = tw->system<NavSystem>();
    ASSERT_NE(nav, nullptr);
    Vec3 p;
    // Along a diagonal of the turned plate: 12 m out is still on it (6 m in its own units).
    EXPECT_TRUE(nav->SamplePosition({32, 3, 0}, 0.3f, &p));
    EXPECT_NEAR(p.y, 3, 0.15f);
    // Along one of its axes: 12.7 m out is past its edge, though an unturned plate would hold it.
    EXPECT_FALSE(nav->SamplePosition({29, 3, 9}, 0.3f, &p));
    auto* agent = tw->FindByName("Walker")->GetComponent<NavAgent>();
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->object().position().y, 3, 0.15f);
    ASSERT_TRUE(agent->SetDestination({30, 3, 0}));
    tw.StepSeconds(5);
    EXPECT_LT(Flat(agent->object().position(), {30, 3, 0}), 0.1f);
  }
}

TEST(NavScene, EachSceneLoadRebuildsForItsOwnGround) {
  TestWorld tw(RegisterNavTestTypes);
  ASSERT_TRUE(tw->scenes().LoadTextNow(kScene, "first.json").ok);
  NavSystem* nav = tw->system<NavSystem>();
  ASSERT_NE(nav, nullptr);
  Vec3 p;
  ASSERT_FALSE(nav->SamplePosition({-8, 0, 0}, 0.3f, &p));
  // The second scene has a smaller floor elsewhere and no obstacle; its agent is a new one.
  const char* second = R"({ "objects": [
    { "name": "Floor", "position": [100, -0.5, 0],
      "components": [ { "type": "BoxCollider", "Size": [10, 1, 10] } ] },
    { "name": "Walker", "position": [100, 0, 0], "components": [ { "type": "NavAgent" } ] } ] })";
  ASSERT_TRUE(tw->scenes().LoadTextNow(second, "second.json").ok);
  EXPECT_EQ(tw->system<NavSystem>(), nav);
  EXPECT_FALSE(nav->SamplePosition({-8, 0, 0}, 5, &p));  // the old floor is gone
  EXPECT_TRUE(nav->SamplePosition({102, 0, 2}, 0.3f, &p));
  EXPECT_EQ(nav->agentCount(), 1);
  auto* agent = tw->FindByName("Walker")->GetComponent<NavAgent>();
  EXPECT_TRUE(agent->isOnNavMesh());
}

TEST(NavScene, AgentsCreatedBeforeAnyBuildArePlacedOnTheFirstFrame) {
  TestWorld tw(RegisterNavTestTypes);
  SceneObject& floor = tw.Make("Floor");
  floor.setPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>()->Size = {20, 1, 20};
  SceneObject& o = tw.Make("Walker");
  o.setPosition({0, 1, 0});
  auto* agent = o.AddComponent<NavAgent>();
  EXPECT_FALSE(agent->isOnNavMesh());  // nothing has been built yet
  EXPECT_FALSE(agent->SetDestination({5, 0, 5}));
  tw.Step(1);
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_NEAR(o.position().y, 0, 0.15f);
  // The destination asked for before placement is followed.
  tw.StepSeconds(4);
  EXPECT_LT(Flat(o.position(), {5, 0, 5}), 0.1f);
}

}  // namespace
}  // namespace ka::testing
