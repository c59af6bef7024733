// The render test arena as data, without a window: what its frame would draw.
#include <gtest/gtest.h>

#include "game_registry.h"
#include "platform/data/scene_manager.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

TEST(RenderTestArena, LoadsAndBuildsAFrameWithFightersAndSortedGlass) {
  testing::TestWorld tw{RegisterAllTypes};
  LoadResult r = tw->scenes().LoadNow("render_test");
  ASSERT_TRUE(r.ok) << r.error;
  tw.Step(5);
  auto& rs = tw->ensureSystem<RenderSystem>();
  FrameData f;
  rs.BuildFrame(f, {1280, 720});
  EXPECT_TRUE(f.hasCamera);
  EXPECT_TRUE(f.hasLight);
  EXPECT_TRUE(f.shadows);
  EXPECT_GT(f.vignette, 0);
  // Five fighters of about twenty parts each, plus the props.
  EXPECT_GT(f.renderersVisible, 5 * 15);
  // The see-through wall and the pool are drawn in the sorted pass, far one first.
  ASSERT_EQ(f.transparent.size(), 2u);
  EXPECT_GE(f.transparent[0].count + f.transparent[1].count, 2);
  EXPECT_FALSE(f.particlesAdditive.empty()) << "the portal and the wick";
  EXPECT_FALSE(f.labels.empty()) << "the title and the bar";
  for (const std::string& line : tw->log().captured()) {
    EXPECT_EQ(line.find("unknown mesh"), std::string::npos) << line;
    EXPECT_EQ(line.find("unknown material"), std::string::npos) << line;
    EXPECT_EQ(line.find("unknown preset"), std::string::npos) << line;
  }
  // Every character model's parts use meshes and materials the renderer knows.
  for (auto* m : tw->FindComponents<MeshRenderer>()) {
    EXPECT_GE(rs.meshes().Find(m->Mesh), 0) << m->object().path() << ": " << m->Mesh;
    EXPECT_NE(rs.materials().Find(m->Material), nullptr)
        << m->object().path() << ": " << m->Material;
  }
}

}  // namespace
}  // namespace ka

namespace ka {
namespace {

class CharacterLooks : public ::testing::TestWithParam<const char*> {};

TEST_P(CharacterLooks, EveryPartUsesAKnownMeshAndMaterial) {
  testing::TestWorld tw{RegisterAllTypes};
  auto& rs = tw->ensureSystem<RenderSystem>();
  SceneObject* model =
      tw->scenes().Spawn(std::string("characters/") + GetParam(), {0, 0, 0}, Quat::Identity());
  ASSERT_NE(model, nullptr);
  auto parts = model->GetComponentsInChildren<MeshRenderer>(true);
  EXPECT_GT(parts.size(), 10u);
  for (auto* m : parts) {
    EXPECT_GE(rs.meshes().Find(m->Mesh), 0) << m->object().path() << ": " << m->Mesh;
    EXPECT_NE(rs.materials().Find(m->Material), nullptr)
        << m->object().path() << ": " << m->Material;
  }
}

INSTANTIATE_TEST_SUITE_P(All, CharacterLooks,
                         ::testing::Values("brawler", "chef", "cowboy", "ninja", "punk", "robot",
                                           "viking", "wrestler"));

}  // namespace
}  // namespace ka
