/*
 * Tests how frame time becomes fixed physics steps, how scene text fills the fields of physics
 * components, and whether equal scenes end in equal positions. The step tests compare a falling
 * sphere with the number of whole steps that fit into the frames given. The scene tests stage a
 * text, commit it if it was accepted, and look the objects up by name; a rejected text must name
 * its file and field. The determinism test uses no fixture and builds a new world for each run.
 */
#include "physics_fixture.h"
#include "platform/data/scene_loader.h"

namespace ka::testing {
namespace {

using SimulationTest = PhysicsTest;

struct FixedStepCase {
  float fixedDelta;
  int frames;
  float frameDelta;
};

class FixedDeltaTest : public PhysicsTest, public ::testing::WithParamInterface<FixedStepCase> {};

TEST_P(FixedDeltaTest, StepsFollowTheEnginesFixedDelta) {
  const FixedStepCase& c = GetParam();
  world().time().fixedDeltaTime = c.fixedDelta;
  // High enough to meet nothing in the half second or less that the cases simulate.
  SceneObject& o = BodySphere("Falling", {0, 100, 0}, 0.2f);
  auto* body = o.GetComponent<PhysicsBody>();
  tw_.Step(c.frames, c.frameDelta);
  // Gravity acted for exactly the simulated time: the steps taken times the fixed delta.
  double simulated = 0;
  int steps = 0;
  // Counts the whole steps that fit; the 1e-6 keeps rounding from losing the last one. For 30
  // frames of 1/60 s and a delta of 0.02 that is 0.5 / 0.02 = 25 steps, so the expected speed is
  // -9.81 * 0.5 = -4.905 m/s.
  while (simulated + c.fixedDelta <= c.frames * c.frameDelta + 1e-6) {
    simulated += c.fixedDelta;
    ++steps;
  }
  EXPECT_NEAR(body->velocity().y, -9.81f * c.fixedDelta * static_cast<float>(steps), 2e-3f);
}

// The first case has frames shorter than a step, so some frames run none. The second fits about 11
// steps into a frame and leaves a remainder (222 steps in all), the third fits 5.
INSTANTIATE_TEST_SUITE_P(Deltas, FixedDeltaTest,
                         ::testing::Values(FixedStepCase{0.02f, 30, 1.0f / 60},
                                           FixedStepCase{0.0015f, 20, 1.0f / 60},
                                           FixedStepCase{0.01f, 10, 0.05f}));

TEST_F(SimulationTest, NoStepWhileTimeStands) {
  SceneObject& o = BodySphere("Falling", {0, 10, 0}, 0.2f);
  // Frames still go by, but at scale 0 they add no simulated time, so gravity gets no step to act
  // in.
  world().time().timeScale = 0;
  tw_.Step(30);
  EXPECT_FLOAT_EQ(o.position().y, 10);
}

TEST_F(SimulationTest, SceneFilesSetTheDesignerFields) {
  SceneLoader loader(world());
  auto r = loader.StageSceneText(R"({"objects": [
    {"name": "Crate", "layer": "Props", "position": [0, 3, 0], "components": [
      {"type": "PhysicsBody", "Mass": 4, "UseGravity": false, "Drag": 0.5,
       "CollisionDetection": 1, "MaxAngularVelocity": 12},
      {"type": "BoxCollider", "Size": [1, 2, 1], "Center": [0, 1, 0], "IsTrigger": false}]},
    {"name": "Zone", "components": [{"type": "SphereCollider", "Radius": 2, "IsTrigger": true}]},
    {"name": "Fighter", "components": [
      {"type": "CapsuleMover", "Radius": 0.4, "Height": 1.8, "Center": [0, 0.9, 0],
       "StepOffset": 0.25, "SlopeLimit": 50, "SkinWidth": 0.02}]}]})",
                                 "test.json");
  ASSERT_TRUE(r.ok) << r.error;
  world().Commit(r.staged);
  SceneObject* crate = world().FindByName("Crate");
  ASSERT_NE(crate, nullptr);
  auto* body = crate->GetComponent<PhysicsBody>();
  EXPECT_FLOAT_EQ(body->Mass, 4);
  EXPECT_FALSE(body->UseGravity);
  EXPECT_FLOAT_EQ(body->Drag, 0.5f);
  EXPECT_EQ(body->CollisionDetection, 1);
  EXPECT_FLOAT_EQ(body->MaxAngularVelocity, 12);
  auto* box = crate->GetComponent<BoxCollider>();
  EXPECT_EQ(box->Size, (Vec3{1, 2, 1}));
  EXPECT_EQ(box->Center, (Vec3{0, 1, 0}));
  EXPECT_TRUE(world().FindByName("Zone")->GetComponent<SphereCollider>()->IsTrigger);
  auto* mover = world().FindByName("Fighter")->GetComponent<CapsuleMover>();
  EXPECT_FLOAT_EQ(mover->StepOffset, 0.25f);
  EXPECT_FLOAT_EQ(mover->SlopeLimit, 50);
  EXPECT_EQ(mover->Center, (Vec3{0, 0.9f, 0}));
  // The box sits 1 m above its object, 2 m tall: a ray down from above meets its top at y = 5.
  RaycastHit hit;
  // The mask holds the Props bit alone, so a hit also proves that the layer named in the text
  // reached the collider. The height is object 3 + centre 1 + half size 1 = 5.
  ASSERT_TRUE(physics().Raycast({0, 10, 0}, {0, -1, 0}, 20, 1u << world().LayerFromName("Props"),
                                false, &hit));
  EXPECT_NEAR(hit.point.y, 5, 1e-3f);
  EXPECT_EQ(hit.body, body);
}

TEST_F(SimulationTest, BadFieldInASceneNamesTheFieldAndLoadsNothing) {
  SceneLoader loader(world());
  auto r = loader.StageSceneText(R"({"objects": [
    {"name": "Crate", "components": [{"type": "BoxCollider", "Size": "big"}]}]})",
                                 "broken.json");
  // Size is an array of numbers in a valid scene; a string there must fail the staging.
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("broken.json"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("Size"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace ka::testing

#include "platform/physics/test_ragdoll.h"

namespace ka::testing {
namespace {

TEST(PhysicsDeterminism, SameSceneSameSteps) {
  auto run = [] {
    // Created inside the lambda, so nothing carries over from the first run to the second.
    TestWorld tw(RegisterPhysicsTypes);
    auto dolls = BuildFallingScene(tw.world(), 2, 10);
    // The huge spin brings the saturating case into the comparison too.
    dolls[0].bodies[5]->AddTorque({1e10f, 0, 0}, ForceMode::Impulse);
    tw.Step(120, 0.02f);
    std::vector<Vec3> out;
    for (auto& d : dolls)
      for (auto* b : d.bones) out.push_back(b->position());
    return out;
  };
  auto a = run(), b = run();
  // Must hold before the loop, which indexes both lists by the length of the first.
  ASSERT_EQ(a.size(), b.size());
  // Compared without a tolerance: a tiny difference early in a pile of contacts grows with the
  // steps, so only identical results count.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "bone " << i;
}

}  // namespace
}  // namespace ka::testing
