/*
 * Checks how drawing state is resolved from a shared material, an optional property block and a
 * tint. The first tests call Resolve directly on a material built by a helper; the renderer tests
 * go through MeshRenderer components in a test world, where the shared material is found by name
 * in the render system's library. The remaining tests look at the library itself, both with the
 * materials it holds in a world and with JSON text that it must accept or refuse.
 */
#include "platform/render/material.h"

#include <gtest/gtest.h>

#include "platform/render/mesh_renderer.h"
#include "platform/render/register.h"
#include "platform/render/render_system.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// Sets only name and colour, so the tests built on it also depend on a default Material being
// opaque and writing depth.
Material Opaque(Color c) {
  Material m;
  m.name = "Wall";
  m.color = c;
  return m;
}

TEST(Material, WithoutOverridesTheSharedMaterialIsDrawnOpaque) {
  ResolvedMaterial r = Resolve(Opaque({0.5f, 0.4f, 0.3f, 1}), nullptr, {1, 1, 1, 1});
  EXPECT_FALSE(r.transparent);
  EXPECT_TRUE(r.zWrite);
  EXPECT_EQ(r.srcBlend, BlendFactor::One);
  EXPECT_EQ(r.dstBlend, BlendFactor::Zero);
  EXPECT_EQ(r.color, (Color{0.5f, 0.4f, 0.3f, 1}));
}

TEST(Material, TheTintMultipliesTheColour) {
  // Channels multiply pairwise: red 0.5 * 0.5 = 0.25, green 1 * 0.2 = 0.2, alpha 1 * 0.5 = 0.5.
  ResolvedMaterial r = Resolve(Opaque({0.5f, 1, 1, 1}), nullptr, {0.5f, 0.2f, 1, 0.5f});
  EXPECT_FLOAT_EQ(r.color.r, 0.25f);
  EXPECT_FLOAT_EQ(r.color.g, 0.2f);
  EXPECT_FLOAT_EQ(r.color.a, 0.5f);
}

// What the colour-tint component writes: transparent mode, alpha blending, no depth writes, and
// its colour in place of the material's.
MaterialPropertyBlock TransparentTint(Color c) {
  MaterialPropertyBlock b;
  b.SetFloat("_Mode", 3);
  // 5 and 10 are the numbers that Resolve turns into SrcAlpha and OneMinusSrcAlpha in the next
  // test.
  b.SetInt("_SrcBlend", 5);
  b.SetInt("_DstBlend", 10);
  b.SetInt("_ZWrite", 0);
  b.SetColor("_Color", c);
  return b;
}

TEST(Material, TransparentOverridesSwitchTheRenderStateAndColour) {
  // White tells replacing from multiplying: a product with the material's colour would leave 0.2,
  // 0.3, 0.4.
  MaterialPropertyBlock b = TransparentTint({1, 1, 1, 1});
  ResolvedMaterial r = Resolve(Opaque({0.2f, 0.3f, 0.4f, 1}), &b, {1, 1, 1, 1});
  EXPECT_TRUE(r.transparent);
  EXPECT_FALSE(r.zWrite);
  EXPECT_EQ(r.srcBlend, BlendFactor::SrcAlpha);
  EXPECT_EQ(r.dstBlend, BlendFactor::OneMinusSrcAlpha);
  EXPECT_EQ(r.color, (Color{1, 1, 1, 1})) << "_Color replaces the material colour";
  EXPECT_FLOAT_EQ(r.mode, 3);
}

// A row writes its properties through set into an empty block, and the two flags are what Resolve
// must then report. The name only labels the generated test.
struct OverrideCase {
  const char* name;
  std::function<void(MaterialPropertyBlock&)> set;
  bool transparent;
  bool zWrite;
};

class Overrides : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(Overrides, EachPropertyIsHonoured) {
  MaterialPropertyBlock b;
  GetParam().set(b);
  ResolvedMaterial r = Resolve(Opaque({1, 1, 1, 1}), &b, {1, 1, 1, 1});
  EXPECT_EQ(r.transparent, GetParam().transparent);
  EXPECT_EQ(r.zWrite, GetParam().zWrite);
}

// Properties act one by one here. Mode 2 or 3 alone makes the result transparent but leaves depth
// writes on, unlike a mode in a library file, which also fills in blend and depth values. Factors
// 1 and 1 are transparent without a mode, while a colour with alpha 0.5 alone stays opaque.
INSTANTIATE_TEST_SUITE_P(
    Props, Overrides,
    ::testing::Values(
        OverrideCase{"fade mode", [](auto& b) { b.SetFloat("_Mode", 2); }, true, true},
        OverrideCase{"mode as an int", [](auto& b) { b.SetInt("_Mode", 3); }, true, true},
        OverrideCase{"cutout stays opaque", [](auto& b) { b.SetFloat("_Mode", 1); }, false, true},
        OverrideCase{"blend reading the destination",
                     [](auto& b) {
                       b.SetInt("_SrcBlend", 1);
                       b.SetInt("_DstBlend", 1);
                     },
                     true, true},
        OverrideCase{"no depth writes", [](auto& b) { b.SetInt("_ZWrite", 0); }, false, false},
        OverrideCase{"zwrite as a float", [](auto& b) { b.SetFloat("_ZWrite", 0); }, false, false},
        OverrideCase{"colour only",
                     [](auto& b) {
                       b.SetColor("_Color", {1, 0, 0, 0.5f});
                     },
                     false, true}),
    [](const auto& info) {
      // GoogleTest rejects spaces in these names, so "fade mode" becomes "fade_mode"; the results
      // must stay unique. The cast is needed because isalnum is undefined for negative char
      // values.
      std::string n = info.param.name;
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// A setter that appended a second entry instead of replacing the first would make the rewritten
// copy differ from the block written once.
TEST(Material, WritingTheSameOverridesTwiceEqualsOnce) {
  MaterialPropertyBlock once = TransparentTint({0.2f, 0.9f, 0.1f, 1});
  MaterialPropertyBlock twice = once;
  MaterialPropertyBlock again = TransparentTint({0.2f, 0.9f, 0.1f, 1});
  // Read back, write the same values, write back: what the tint component does when run again.
  twice.SetFloat("_Mode", 3);
  twice.SetInt("_SrcBlend", 5);
  twice.SetInt("_DstBlend", 10);
  twice.SetInt("_ZWrite", 0);
  twice.SetColor("_Color", {0.2f, 0.9f, 0.1f, 1});
  EXPECT_EQ(once, twice);
  EXPECT_EQ(once, again);
}

TEST(MeshRenderer, OverridesStayOnThatRendererAndTheSharedMaterialIsByName) {
  testing::TestWorld tw{RegisterRenderTypes};
  auto& rs = tw->ensureSystem<RenderSystem>();
  Material wall = Opaque({0.7f, 0.6f, 0.5f, 1});
  rs.materials().Add(wall);
  auto* a = tw.Make("A").AddComponent<MeshRenderer>();
  auto* b = tw.Make("B").AddComponent<MeshRenderer>();
  a->setSharedMaterial("Wall");
  b->setSharedMaterial("Wall");

  MaterialPropertyBlock block;
  a->GetPropertyBlock(block);
  EXPECT_TRUE(block.isEmpty());
  block = TransparentTint({1, 1, 1, 1});
  a->SetPropertyBlock(block);
  EXPECT_TRUE(a->Resolved().transparent);
  EXPECT_FALSE(b->Resolved().transparent);
  EXPECT_EQ(b->Resolved().color, wall.color);
  // Compares addresses, not values: both renderers must still refer to one material object
  // although the first now carries overrides.
  EXPECT_EQ(&a->sharedMaterialData(), &b->sharedMaterialData());

  // Swapping one renderer's shared material leaves the other alone.
  a->setSharedMaterial("WallSeeThrough");
  EXPECT_EQ(a->sharedMaterial(), "WallSeeThrough");
  EXPECT_EQ(b->sharedMaterial(), "Wall");

  b->SetColor("_Color", {0, 0, 1, 1});
  EXPECT_EQ(b->Resolved().color, (Color{0, 0, 1, 1}));
  b->ClearOverrides();
  EXPECT_EQ(b->Resolved().color, wall.color);
}

TEST(MeshRenderer, AnUnknownMaterialDrawsWithDefault) {
  testing::TestWorld tw{RegisterRenderTypes};
  auto& rs = tw->ensureSystem<RenderSystem>();
  auto* r = tw.Make("A").AddComponent<MeshRenderer>();
  // The comparison below is by address, so a failed lookup has to yield the library's own default
  // object and not a copy of it.
  r->Material = "NoSuchMaterial";
  EXPECT_EQ(&r->sharedMaterialData(), &rs.materials().Default());
}

TEST(MaterialLibrary, TheShippedMaterialsLoad) {
  testing::TestWorld tw{RegisterRenderTypes};
  auto& rs = tw->ensureSystem<RenderSystem>();
  for (const char* n : {"Default", "Skin", "Cloth", "Hair", "Metal", "Plastic", "Rubber", "Wall",
                        "WallSeeThrough", "Ground", "Water", "Glow", "Unlit"})
    EXPECT_NE(rs.materials().Find(n), nullptr) << n;
  const Material* see = rs.materials().Find("WallSeeThrough");
  ASSERT_NE(see, nullptr);
  EXPECT_TRUE(Resolve(*see, nullptr, {1, 1, 1, 1}).transparent);
  EXPECT_FALSE(Resolve(*rs.materials().Find("Wall"), nullptr, {1, 1, 1, 1}).transparent);
  EXPECT_FALSE(tw->log().Contains("materials.json"));
}

TEST(MaterialLibrary, ExplicitBlendWinsOverWhatTheModeImplies) {
  MaterialLibrary lib;
  std::string error;
  // Glass leaves out blend and depth, so mode 3 supplies 5, 10 and 0, while Additive names all
  // three and keeps its own. The colour string has alpha last: in "#80c0ff80", ff gives blue 1 and
  // the final 80 is 128, so alpha is 128 / 255.
  ASSERT_TRUE(lib.LoadText(R"({"materials": {
      "Glass": {"Mode": 3, "Color": "#80c0ff80"},
      "Additive": {"Mode": 3, "SrcBlend": 1, "DstBlend": 1, "ZWrite": 1}}})",
                           "m.json", error))
      << error;
  const Material* glass = lib.Find("Glass");
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(glass->srcBlend, 5);
  EXPECT_EQ(glass->dstBlend, 10);
  EXPECT_EQ(glass->zWrite, 0);
  EXPECT_NEAR(glass->color.a, 128 / 255.0f, 1e-6f);
  EXPECT_NEAR(glass->color.b, 1.0f, 1e-6f);
  const Material* add = lib.Find("Additive");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->srcBlend, 1);
  EXPECT_EQ(add->dstBlend, 1);
  EXPECT_EQ(add->zWrite, 1);
}

// Except for the array row, each text has a valid Good entry ahead of the faulty Rock, so a loader
// that added entries while still checking would leave Good behind. The array row has no material
// to name and expects the word "materials" instead.
struct BadMaterial {
  const char* text;
  const char* mentions;
};
class BadMaterials : public ::testing::TestWithParam<BadMaterial> {};

TEST_P(BadMaterials, AreRefusedNamingFileMaterialAndField) {
  MaterialLibrary lib;
  std::string error;
  EXPECT_FALSE(lib.LoadText(GetParam().text, "mats.json", error));
  EXPECT_NE(error.find("mats.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
  EXPECT_EQ(lib.Find("Good"), nullptr) << "nothing of a refused file is loaded";
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadMaterials,
    ::testing::Values(
        BadMaterial{"[1, 2]", "materials"},
        BadMaterial{R"({"materials": {"Good": {}, "Rock": {"Color": [1, 2]}}})", "Rock: Color"},
        BadMaterial{R"({"materials": {"Good": {}, "Rock": {"Color": "#12"}}})", "Rock: Color"},
        BadMaterial{R"({"materials": {"Good": {}, "Rock": {"Mode": 7}}})", "Rock: Mode"},
        BadMaterial{R"({"materials": {"Good": {}, "Rock": {"SrcBlend": 11}}})", "Rock: SrcBlend"},
        BadMaterial{R"({"materials": {"Good": {}, "Rock": {"Shininess": 1}}})", "Rock: Shininess"},
        BadMaterial{R"({"materials": {"Good": {}, "Rock": 5}})", "Rock"}));

}  // namespace
}  // namespace ka
