/*
 * Checks what the physics world answers when asked about its colliders, and how it reads layer
 * settings. Overlap, ray and sphere casts run against boxes whose faces give exact expected
 * distances, with masks and the trigger flag deciding which colliders count. The remaining tests
 * load layer matrices from text, good and broken, and check the matrix the world starts with.
 */
#include "physics_fixture.h"

namespace ka::testing {
namespace {

using QueriesTest = PhysicsTest;

TEST_F(QueriesTest, OverlapSphereHonoursMaskAndTriggerFlag) {
  SceneObject& ground = StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
  ground.setLayer(6);
  SceneObject& zone = StaticBox("Zone", {0, 0.5f, 0}, {1, 1, 1}, true);
  zone.setLayer(6);
  SceneObject& crate = StaticBox("Crate", {0.3f, 0.2f, 0}, {0.4f, 0.4f, 0.4f});
  crate.setLayer(10);
  // On the default layer and 4.5 m away, so even the full mask must not return it.
  StaticBox("FarAway", {5, 0.5f, 0}, {1, 1, 1});
  const unsigned ground6 = 1u << 6, props10 = 1u << 10;
  struct Case {
    unsigned mask;
    bool ignoreTriggers;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {~0u, false, {"Ground", "Zone", "Crate"}},
      {~0u, true, {"Ground", "Crate"}},
      {ground6, false, {"Ground", "Zone"}},
      {ground6, true, {"Ground"}},
      {props10, false, {"Crate"}},
      {1u << 3, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    // The sphere spans y -0.2 to 0.4 and touches the ground, the zone and the crate. Names are
    // compared as ordered vectors, so the results must come in the order the boxes were made.
    for (Collider* col : physics().OverlapSphere({0, 0.1f, 0}, 0.3f, c.mask, c.ignoreTriggers))
      got.push_back(col->object().name());
    EXPECT_EQ(got, c.names) << "mask " << c.mask << " ignoreTriggers " << c.ignoreTriggers;
  }
}

TEST_F(QueriesTest, OverlapSphereTestsShapesNotBounds) {
  // A sphere near a box's corner overlaps its bounds but not the box.
  StaticBox("Box", {0, 0, 0}, {2, 2, 2});
  // The box's edge is at x = y = 1. From 1.3 it is 0.3 * sqrt(2) = 0.424 away, beyond the radius
  // of 0.35, although the sphere reaches 0.95 on each axis and so enters the bounds. From 1.2 the
  // distance is 0.283 and they overlap.
  EXPECT_TRUE(physics().OverlapSphere({1.3f, 1.3f, 0}, 0.35f).empty());
  EXPECT_EQ(physics().OverlapSphere({1.2f, 1.2f, 0}, 0.35f).size(), 1u);
}

TEST_F(QueriesTest, StaticCollidersMovedSinceTheStepAreSeenWhereTheyAre) {
  SceneObject& box = StaticBox("Box", {0, 0, 0}, {1, 1, 1});
  Steps(1);
  box.setPosition({10, 0, 0});
  // No step runs after the move, so the query itself must pick up the new position.
  EXPECT_TRUE(physics().OverlapSphere({0, 0, 0}, 0.2f).empty());
  EXPECT_EQ(physics().OverlapSphere({10, 0, 0}, 0.2f).size(), 1u);
}

TEST_F(QueriesTest, RaycastFindsTheClosestAcceptedHit) {
  StaticBox("Near", {0, 0, 3}, {1, 1, 0.2f}, true);
  StaticBox("Middle", {0, 0, 5}, {1, 1, 0.2f}).setLayer(9);
  StaticBox("Far", {0, 0, 8}, {1, 1, 0.2f});
  struct Case {
    unsigned mask;
    bool ignoreTriggers;
    float maxDistance;
    const char* name;  // nullptr: no hit
    float distance;
  };
  // Each distance is the box's centre less half its 0.2 m depth. A rejected box must not hide the
  // ones behind it: skipping the trigger yields Middle, masking out layer 9 as well yields Far. In
  // the last row Middle, at 4.9, is beyond the 4 m range.
  const Case cases[] = {
      {~0u, false, 100, "Near", 2.9f},
      {~0u, true, 100, "Middle", 4.9f},
      {~(1u << 9), true, 100, "Far", 7.9f},
      {~0u, true, 4.0f, nullptr, 0},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool got =
        physics().Raycast({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask, c.ignoreTriggers, &hit);
    ASSERT_EQ(got, c.name != nullptr) << c.mask;
    if (!got) continue;
    EXPECT_EQ(hit.collider->object().name(), c.name);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  }
}

TEST_F(QueriesTest, RaycastNamesTheColliderOfACompoundBody) {
  SceneObject& body = tw_.Make("Body");
  // Without gravity the body stays put during the step, so the rays can aim at fixed places.
  body.AddComponent<PhysicsBody>()->UseGravity = false;
  SceneObject& left = tw_.Make("Left", &body);
  left.setLocalPosition({-1, 0, 0});
  left.AddComponent<BoxCollider>();
  SceneObject& right = tw_.Make("Right", &body);
  right.setLocalPosition({1, 0, 0});
  right.AddComponent<SphereCollider>();
  Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({1, 5, 0}, {0, -1, 0}, 10, ~0u, false, &hit));
  EXPECT_EQ(hit.collider->object().name(), "Right");
  // The children have no bodies of their own, so the hit names the child's collider but the
  // parent's body.
  EXPECT_EQ(hit.body, body.GetComponent<PhysicsBody>());
  ASSERT_TRUE(physics().Raycast({-1, 5, 0}, {0, -1, 0}, 10, ~0u, false, &hit));
  EXPECT_EQ(hit.collider->object().name(), "Left");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(QueriesTest, SphereCastStopsAtTheSurface) {
  StaticBox("Wall", {0, 0, 5}, {4, 4, 1});
  RaycastHit hit;
  ASSERT_TRUE(physics().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10, ~0u, false, &hit));
  // The distance is how far the sphere's centre travels: the wall's face is at 4.5, less the
  // radius of 0.5.
  EXPECT_NEAR(hit.distance, 4.0f, 0.01f);
  EXPECT_FALSE(physics().SphereCast({0, 0, 0}, 0.5f, {0, 0, -1}, 10));
}

struct ConfigCase {
  const char* text;
  const char* error;  // part of the message, or "" for success
};

class LayerConfigTest : public PhysicsTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(LayerConfigTest, ReadsTheMatrixOrSaysWhatIsWrong) {
  PhysicsWorld& pw = physics();
  // Serves as a marker: after a failed load the pair must still be ignored, which shows that
  // nothing was partly applied or reset.
  pw.layers().Ignore(0, 1);  // a broken file must leave this as it is
  bool ok = pw.LoadLayerConfig(GetParam().text, "physics.json");
  std::string error = GetParam().error;
  EXPECT_EQ(ok, error.empty()) << pw.configError();
  if (!ok) {
    EXPECT_NE(pw.configError().find("physics.json: "), std::string::npos) << pw.configError();
    // The message must carry the given source name as well as the place and cause of the error.
    EXPECT_NE(pw.configError().find(error), std::string::npos) << pw.configError();
    EXPECT_FALSE(pw.layers().Interact(0, 1));
  }
}

// Errors name the offending entry by its zero-based index, so the number 3 after "A" is reported
// as layers[1]. The last text is cut off and fails as JSON before its contents are looked at.
INSTANTIATE_TEST_SUITE_P(
    Files, LayerConfigTest,
    ::testing::Values(
        ConfigCase{
            R"({"layers": ["Default", "Ground", "Player"], "ignore": [["Ground", "Player"]]})", ""},
        ConfigCase{R"({"layers": ["Default"], "ignore": [["Default", "Nope"]]})",
                   "ignore[0]: unknown layer \"Nope\""},
        ConfigCase{R"({"layers": ["Default"], "ignore": [["Default"]]})",
                   "ignore[0]: must be a pair of layer names"},
        ConfigCase{R"({"layers": "Default"})", "layers: must be an array"},
        ConfigCase{R"({"layers": ["A", 3]})", "layers[1]: must be a string"},
        ConfigCase{R"([1, 2])", "the top level must be an object"},
        ConfigCase{R"({"layers": [)", "not valid JSON"}));

TEST_F(QueriesTest, ShippedMatrixKnowsTheGameLayers) {
  // The world reads the names from the same file, so the matrix and the names agree.
  PhysicsWorld& pw = physics();
  EXPECT_EQ(pw.configError(), "");
  int hitBox = world().LayerFromName("HitBox"), ground = world().LayerFromName("Ground");
  // Both must be valid before going on, because ground is used as a shift count below and a
  // negative one is undefined.
  ASSERT_GE(hitBox, 0);
  ASSERT_GE(ground, 0);
  EXPECT_FALSE(pw.layers().Interact(hitBox, ground));
  EXPECT_TRUE(pw.layers().Interact(hitBox, world().LayerFromName("Player")));
  EXPECT_EQ(world().LayerFromName("Water"), 4);
  // A mask has one bit per named layer, so Water at index 4 adds 16.
  EXPECT_EQ(pw.GetMask({"Ground", "Water"}), (1u << ground) | (1u << 4));
}

}  // namespace
}  // namespace ka::testing
