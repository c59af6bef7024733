// Bad data never reaches Bullet as it is: physics.json problems are named, layers stay within 32
// bits on both sides, mesh colliders on dynamic bodies are refused by name, and non-finite or
// absurd masses, scales, poses and pushes never turn touching bodies into NaN.
#include <filesystem>
#include <fstream>
#include <limits>

#include "physics_fixture.h"

namespace ka::testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using BadValuesTest = PhysicsTest;

TEST_F(BadValuesTest, AnUnknownKeyInPhysicsJsonIsNamed) {
  PhysicsWorld& pw = physics();
  EXPECT_FALSE(pw.LoadLayerConfig(R"({"layers": ["Default"], "ignroe": []})", "physics.json"));
  EXPECT_NE(pw.configError().find("physics.json: unknown key \"ignroe\""), std::string::npos)
      << pw.configError();
}

/// A world on an assets folder of its own, whose physics.json is `text` (or a directory).
class AssetsDirTest : public ::testing::Test {
 protected:
  // Prepares the folder first and the world second; the tests then read configError() and the
  // layer names straight after this call, without a single step. The folder name joins the process
  // id and the test name, so test processes running side by side do not share one, and remove_all
  // clears what an earlier run may have left.
  void Make(const std::string& text, bool asDirectory = false) {
    dir_ = std::filesystem::temp_directory_path() /
           ("ka_physics_assets_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (asDirectory)
      std::filesystem::create_directories(dir_ / "physics.json");
    else
      std::ofstream(dir_ / "physics.json") << text;
    WorldOptions o;
    o.assetsDir = dir_.string();
    o.logToStderr = false;
    world_ = std::make_unique<World>(o);
    world_->log().SetCapture(true);
    physics_ = &world_->ensureSystem<PhysicsWorld>();
  }
  void TearDown() override {
    // The world goes before its folder does. physics_ points into that world, so it dangles from
    // here on and must not be used in later clean-up.
    world_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::unique_ptr<World> world_;
  PhysicsWorld* physics_ = nullptr;
};

TEST_F(AssetsDirTest, MoreThan32LayersAreRefusedByTheCoreAndThePhysicsAlike) {
  std::string names;
  // Builds "L0" to "L39", with a comma before each name but the first. The ignore pair below then
  // names L35, whose number would not fit in a 32-bit mask.
  for (int i = 0; i < 40; ++i)
    names += std::string(i ? ", " : "") + "\"L" + std::to_string(i) + "\"";
  Make(R"({"layers": [)" + names + R"(], "ignore": [["L1", "L35"]]})");
  EXPECT_NE(physics_->configError().find("at most 32 layers, got 40"), std::string::npos)
      << physics_->configError();
  EXPECT_NE(physics_->configError().find("physics.json"), std::string::npos);
  // Both sides fall back to the default layers, so every layer number means the same to both.
  EXPECT_EQ(world_->LayerFromName("L35"), -1);
  // L1 would fit in a list cut down to 32 names, so -1 here shows that the whole list is dropped,
  // not just its tail.
  EXPECT_EQ(world_->LayerFromName("L1"), -1);
  EXPECT_EQ(world_->LayerFromName("Default"), 0);
  EXPECT_LE(world_->layerNames().size(), World::kMaxLayers);
}

TEST_F(AssetsDirTest, ALayerPastThe32ndIsNoLayer) {
  Make(R"({"layers": ["Default"]})");
  // The names are appended through the returned reference, past the count check that the loader
  // makes. Each one is called after its own index, so L31 sits at 31 and the last, L66, at 66.
  auto& names = world_->layerNames();
  while (names.size() < 67) names.push_back("L" + std::to_string(names.size()));
  // A mask naming layer 66 would shift past 64 bits: the name is no layer at all.
  EXPECT_EQ(world_->LayerFromName("L66"), -1);
  EXPECT_EQ(world_->LayerFromName("L31"), 31);
  // Names that are no layer add no bits, so a mask made only of such names is 0 and matches
  // nothing.
  EXPECT_EQ(physics_->GetMask({"L66", "L40"}), 0u);
}

TEST_F(AssetsDirTest, ADirectoryInPlaceOfPhysicsJsonIsNamedNotFatal) {
  Make("", true);
  EXPECT_NE(physics_->configError().find("physics.json"), std::string::npos)
      << physics_->configError();
  EXPECT_EQ(world_->LayerFromName("Default"), 0);
}

TEST_F(BadValuesTest, AMeshColliderOnADynamicBodyIsRefusedByNameAndTheBodyKeepsStill) {
  world().log().SetCapture(true);
  SceneObject& statue = tw_.Make("Statue");
  statue.setPosition({0, 1, 0});
  statue.AddComponent<PhysicsBody>();
  auto* mesh = statue.AddComponent<MeshCollider>();
  // The plate lies at local y = 0 and so at world y = 1, wound to face up. A ball of radius 0.2
  // resting on it has its centre at 1.2.
  mesh->Vertices = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
  mesh->Triangles = {0, 2, 1, 0, 3, 2};
  SceneObject& ball = BodySphere("Ball", {0, 2, 0}, 0.2f);
  // 100 steps are 2 s. A body in free fall would drop about 20 m in that time, so a height still
  // within 1e-4 of 1 leaves no room for a slow start.
  Steps(100);
  EXPECT_TRUE(
      world().log().Contains("Statue: MeshCollider: a mesh collider cannot move with a "
                             "dynamic PhysicsBody"));
  EXPECT_NEAR(statue.position().y, 1, 1e-4f) << "the body must not fall for ever";
  // The mesh stays a static floor: the ball rests on it.
  EXPECT_NEAR(ball.position().y, 1.2f, 0.05f);
}

struct MassCase {
  const char* name;
  float mass;
};

class AbsurdMassTest : public PhysicsTest, public ::testing::WithParamInterface<MassCase> {};

// The three bodies touch from the start, so the bad mass enters the contact solving at once. The
// box at 0.25 stands on the floor, the one at 0.75 stands on it, and the sphere at x = 0.45 with
// radius 0.2 just meets the box side at 0.25 while moving towards it.
TEST_P(AbsurdMassTest, NeverTurnsTouchingBodiesIntoNaN) {
  world().log().SetCapture(true);
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& bad = tw_.Make("Bad");
  bad.setPosition({0, 0.25f, 0});
  bad.AddComponent<PhysicsBody>()->Mass = GetParam().mass;
  bad.AddComponent<BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
  SceneObject& on = tw_.Make("OnTop");
  on.setPosition({0, 0.75f, 0});
  on.AddComponent<PhysicsBody>();
  on.AddComponent<BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
  SceneObject& beside = BodySphere("Beside", {0.45f, 0.2f, 0}, 0.2f);
  beside.GetComponent<PhysicsBody>()->setVelocity({-2, 0, 0});
  Steps(60);
  for (SceneObject* o : {&bad, &on, &beside})
    EXPECT_TRUE(Finite(o->position())) << GetParam().name << ": " << o->name();
  EXPECT_TRUE(world().log().Contains("Bad: PhysicsBody: Mass: ")) << GetParam().name;
  // Finite numbers alone are not enough: the bad box must still carry the one above it at its
  // starting height.
  EXPECT_NEAR(on.position().y, 0.75f, 0.1f) << GetParam().name;
}

// The cases get past different simple guards. NaN makes `mass <= 0` false like any other
// comparison, infinity and 1e30 are both positive, 1e30 is also finite, and -5 is finite but has
// the wrong sign.
INSTANTIATE_TEST_SUITE_P(Masses, AbsurdMassTest,
                         ::testing::Values(MassCase{"nan", kNaN}, MassCase{"infinite", kInf},
                                           MassCase{"huge", 1e30f}, MassCase{"negative", -5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BadValuesTest, ANonFiniteScaleOrPoseStaysOutOfBullet) {
  world().log().SetCapture(true);
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& wall = StaticBox("Wall", {3, 0.5f, 0}, {1, 1, 1});
  SceneObject& ball = BodySphere("Ball", {0, 0.2f, 0}, 0.2f);
  SceneObject& crate = BodySphere("Crate", {-3, 0.2f, 0}, 0.2f);
  // The bad values come only after a few ordinary steps, so they reach objects that are already
  // being simulated rather than ones still being set up.
  Steps(5);
  wall.setLocalScale({kNaN, 1, 1});
  crate.setPosition({kInf, 0, 0});
  Steps(30);
  EXPECT_TRUE(Finite(ball.position()));
  EXPECT_NEAR(ball.position().y, 0.2f, 0.05f);
  // This probe reaches both the ball and the floor top at y = 0; it shows that queries still
  // answer after the bad scale and pose were set.
  EXPECT_TRUE(physics().CheckSphere({0, 0.2f, 0}, 0.3f));
  EXPECT_TRUE(world().log().Contains("Wall: ")) << "the bad scale is named";
  EXPECT_TRUE(world().log().Contains("Crate: PhysicsBody: ")) << "the bad pose is named";
}

TEST_F(BadValuesTest, AHugePushSaturatesInsteadOfOverflowing) {
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& a = BodySphere("A", {0, 0.2f, 0}, 0.2f);
  SceneObject& b = BodySphere("B", {0.4f, 0.2f, 0}, 0.2f);
  // The spheres touch, 0.4 m apart with radii of 0.2, and the push drives A into B. Even squaring
  // 1e30 for a length overflows a float, whose largest value is about 3.4e38.
  a.GetComponent<PhysicsBody>()->AddForce({1e30f, 0, 0}, ForceMode::Impulse);
  a.GetComponent<PhysicsBody>()->AddTorque({1e30f, 1e30f, 0}, ForceMode::Impulse);
  Steps(1);
  // Still simulated: Bullet gives up on a body whose swept bounds pass a million metres.
  EXPECT_FALSE(a.GetComponent<PhysicsBody>()->IsSleeping());
  EXPECT_GT(a.position().x, 10);
  Steps(19);
  EXPECT_TRUE(Finite(a.position()));
  EXPECT_TRUE(Finite(b.position()));
  // The linear speed limit is 1e4 m/s, with 0.1% left for rounding. At that speed one step of 0.02
  // s covers 200 m, which is why a single step is enough to pass x = 10.
  EXPECT_LE(a.GetComponent<PhysicsBody>()->speed(), 1e4f * 1.001f);
  EXPECT_TRUE(Finite(b.GetComponent<PhysicsBody>()->velocity()));
}

TEST_F(AssetsDirTest, AHugeOrBinaryLayerNameIsCutAndEscapedInTheErrorLine) {
  const std::string huge(1 << 20, 'x');
  // The name is a megabyte long and ends in a JSON escape, which the parser turns into a real
  // control character. The message therefore has to be shortened and also escaped again.
  Make(R"({"layers": ["Default"], "ignore": [["Default", ")" + huge + "\\u0001\"]]}");
  const std::string& e = physics_->configError();
  EXPECT_NE(e.find("physics.json"), std::string::npos) << e.substr(0, 200);
  EXPECT_NE(e.find("unknown layer"), std::string::npos) << e.substr(0, 200);
  EXPECT_LT(e.size(), 500u);
  // The cast matters where char is signed: without it, bytes from 0x80 up would be negative before
  // the comparison.
  for (char c : e) EXPECT_GE(static_cast<unsigned char>(c), 0x20u);
}

TEST_F(AssetsDirTest, NestingPastTheLimitIsRefusedByName) {
  Make(std::string(5000, '[') + std::string(5000, ']'));
  EXPECT_NE(physics_->configError().find("physics.json"), std::string::npos);
  EXPECT_EQ(world_->LayerFromName("Default"), 0);
}

}  // namespace
}  // namespace ka::testing
