/*
 * Builds small scenes without a window and inspects the frame description that the render system
 * makes of them: which objects are kept, how they are batched and ordered, and what light, post
 * effect and label data go with them. Most tests share one scene helper; they add or change
 * objects and build again, and each build reads the scene as it stands, without a world step in
 * between. Screen projection and frustum culling are also checked directly, against points whose
 * place can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_effect_volume.h"
#include "platform/render/register.h"
#include "platform/render/render_math.h"
#include "platform/render/render_system.h"
#include "platform/render/world_label.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

const Vec2 kScreen{1280, 720};

// The camera stands at (0, 1, -10) with no rotation, so an object at height 1 and z = 0 is dead
// ahead at depth 10. Build() fills a fresh FrameData, so earlier results stay valid for
// comparison.
struct Scene {
  testing::TestWorld tw{RegisterRenderTypes};
  RenderSystem* rs = nullptr;
  Camera* cam = nullptr;
  Scene() {
    rs = &tw->ensureSystem<RenderSystem>();
    auto& c = tw.Make("Main Camera");
    c.setTag("MainCamera");
    c.setPosition({0, 1, -10});
    cam = c.AddComponent<Camera>();
  }
  MeshRenderer* Add(const std::string& name, Vec3 pos, const std::string& mesh = "box",
                    const std::string& material = "Default") {
    auto& o = tw.Make(name);
    o.setPosition(pos);
    auto* r = o.AddComponent<MeshRenderer>();
    r->Mesh = mesh;
    r->Material = material;
    return r;
  }
  FrameData Build() {
    FrameData f;
    rs->BuildFrame(f, kScreen);
    return f;
  }
};

// Which object each transparent instance came from, via its unique red channel.
std::vector<int> TransparentOrder(const FrameData& f) {
  // Batches and the instances inside them are walked in draw order. Red holds the index divided by
  // 100, so object 3 comes back as 0.03 * 100 + 0.5 = 3.5, cut to 3; the half keeps a product just
  // under 3 from turning into 2.
  std::vector<int> out;
  for (const DrawBatch& b : f.transparent)
    for (int i = 0; i < b.count; ++i)
      out.push_back(
          static_cast<int>(f.instances[static_cast<size_t>(b.first + i)].color.r * 100 + 0.5f));
  return out;
}

struct SortCase {
  std::vector<float> depths;  // z of each object, in creation order
  std::vector<int> expected;  // creation indices, drawn first to last
};

class TransparentSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(TransparentSort, TransparentObjectsDrawFarToNear) {
  Scene s;
  int i = 0;
  for (float z : GetParam().depths) {
    // x runs through -1, 0, 1, so equal depths are not equal distances from the camera. At z = 4
    // the straight distances are about 14.04, 14 and 14.04; sorting by them would give 0, 2, 1,
    // while the expected 0, 1, 2 asks for depth along the view with ties left in creation order.
    auto* r = s.Add("T" + std::to_string(i), {static_cast<float>(i % 3) - 1, 1, z}, "sphere",
                    "WallSeeThrough");
    r->SetColor("_Color", {1, 1, 1, 0.5f});  // so the tint alone names the object
    r->Color = {static_cast<float>(i) / 100.0f, 1, 1, 1};
    ++i;
  }
  EXPECT_EQ(TransparentOrder(s.Build()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TransparentSort,
                         ::testing::Values(SortCase{{0, 5, 10}, {2, 1, 0}},
                                           SortCase{{10, 5, 0}, {0, 1, 2}},
                                           SortCase{{3, 20, -2, 7}, {1, 3, 0, 2}},
                                           // equal depths keep creation order
                                           SortCase{{4, 4, 4}, {0, 1, 2}},
                                           SortCase{{4, 9, 4}, {1, 0, 2}}));

TEST(Frame, ATintedRendererJoinsTheSortedPassAndLeavesTheOpaqueOne) {
  Scene s;
  auto* wall = s.Add("Wall", {0, 1, 0});
  s.Add("Other", {0, 1, 3});
  FrameData before = s.Build();
  EXPECT_TRUE(before.transparent.empty());
  ASSERT_EQ(before.opaque.size(), 1u);
  EXPECT_EQ(before.opaque[0].count, 2);

  // Overrides on one renderer change how it blends, though both boxes use the same material. The
  // colour's alpha stays 1, so it is the mode and blend values that move it, not a see-through
  // tint.
  wall->SetFloat("_Mode", 3);
  wall->SetInt("_SrcBlend", 5);
  wall->SetInt("_DstBlend", 10);
  wall->SetInt("_ZWrite", 0);
  wall->SetColor("_Color", {1, 1, 1, 1});
  FrameData after = s.Build();
  ASSERT_EQ(after.transparent.size(), 1u);
  EXPECT_FALSE(after.transparent[0].state.zWrite);
  EXPECT_EQ(after.transparent[0].state.srcBlend, BlendFactor::SrcAlpha);
  ASSERT_EQ(after.opaque.size(), 1u);
  EXPECT_EQ(after.opaque[0].count, 1);
}

TEST(Frame, HundredsOfPropsShareOneBatchPerMesh) {
  Scene s;
  // Crates stand 20 to a row from x = -10 to 9. At the front row, 10 m from the camera, the view
  // reaches about 10.3 m to each side, so none is culled and the count stays exact.
  for (int i = 0; i < 200; ++i)
    s.Add("Crate" + std::to_string(i),
          {static_cast<float>(i % 20) - 10, 0.5f, static_cast<float>(i / 20) * 2}, "box",
          i % 2 ? "Wood" : "Stone");
  for (int i = 0; i < 40; ++i)
    s.Add("Ball" + std::to_string(i), {static_cast<float>(i % 10) - 5, 2, 5}, "sphere", "Plastic");
  FrameData f = s.Build();
  // Two materials alternate over the boxes without splitting their batch; only the mesh does.
  ASSERT_EQ(f.opaque.size(), 2u) << "one instanced draw for boxes, one for spheres";
  int total = 0;
  for (auto& b : f.opaque) total += b.count;
  EXPECT_EQ(total, 240);
  EXPECT_EQ(f.renderersVisible, 240);
}

TEST(Frame, ObjectsBehindTheCameraAreCulled) {
  Scene s;
  s.Add("Front", {0, 1, 0});
  s.Add("Behind", {0, 1, -30});
  s.Add("FarLeft", {-200, 1, 0});
  s.rs->setShadowsEnabled(false);
  FrameData f = s.Build();
  EXPECT_EQ(f.renderersVisible, 1);
  EXPECT_EQ(f.renderersCulled, 2);
}

TEST(Frame, DisabledAndInactiveRenderersAreNotDrawn) {
  Scene s;
  auto* a = s.Add("A", {0, 1, 0});
  auto* b = s.Add("B", {1, 1, 0});
  s.Add("C", {2, 1, 0});
  a->setEnabled(false);
  b->object().SetActive(false);
  FrameData f = s.Build();
  EXPECT_EQ(f.renderersVisible, 1);
  a->setEnabled(true);
  b->object().SetActive(true);
  EXPECT_EQ(s.Build().renderersVisible, 3);
}

TEST(Frame, RenderersMadeBeforeTheRendererExistedAreDrawn) {
  testing::TestWorld tw{RegisterRenderTypes};
  auto& o = tw.Make("Early");
  o.AddComponent<MeshRenderer>();
  auto& c = tw.Make("Cam");
  c.setTag("MainCamera");
  c.setPosition({0, 0, -5});
  c.AddComponent<Camera>();
  // The system is asked for only now, so it has to pick up a renderer and a camera that already
  // exist.
  auto& rs = tw->ensureSystem<RenderSystem>();
  FrameData f;
  rs.BuildFrame(f, kScreen);
  EXPECT_EQ(f.renderersVisible, 1);
}

TEST(Frame, TheShadowsSettingSwitchesTheShadowPass) {
  Scene s;
  auto& sun = s.tw.Make("Sun");
  sun.setEulerAngles({50, 30, 0});
  auto* light = sun.AddComponent<DirectionalLight>();
  s.Add("Box", {0, 0.5f, 0});
  EXPECT_TRUE(s.Build().shadows);
  // The shadow pass needs both the system's setting and the light's own flag. With only the
  // light's flag off, the frame still carries the light and its direction.
  s.rs->setShadowsEnabled(false);
  EXPECT_FALSE(s.Build().shadows);
  s.rs->setShadowsEnabled(true);
  light->Shadows = false;
  EXPECT_FALSE(s.Build().shadows);
  FrameData f = s.Build();
  EXPECT_TRUE(f.hasLight);
  EXPECT_NEAR(Dot(f.lightDirection, sun.forward()), 1, 1e-4f);
}

TEST(Frame, TheMainCameraIsTheOneTaggedMainCamera) {
  Scene s;
  auto& other = s.tw.Make("Other");
  other.setPosition({50, 50, 50});
  other.AddComponent<Camera>();
  EXPECT_EQ(s.rs->MainCamera(), s.cam);
  FrameData f = s.Build();
  EXPECT_EQ(f.cameraPosition, Vec3(0, 1, -10));
  // With the tagged camera disabled, the untagged one takes over instead of leaving no main
  // camera.
  s.cam->setEnabled(false);
  EXPECT_EQ(s.rs->MainCamera()->object().name(), "Other");
}

struct PostCase {
  bool vignetteOn;
  float vignette;
  bool aberrationOn;
  float aberration;
  float expectVignette, expectAberration;
};
class PostEffects : public ::testing::TestWithParam<PostCase> {};

// An effect switched off gives 0 whatever its strength, and strengths are held to 0..1: 3 becomes
// 1 and -1 becomes 0.
TEST_P(PostEffects, TheVolumeDrivesThePostPass) {
  Scene s;
  auto* v = s.tw.Make("Post").AddComponent<PostEffectVolume>();
  v->VignetteOn = GetParam().vignetteOn;
  v->Vignette = GetParam().vignette;
  v->ChromaticAberrationOn = GetParam().aberrationOn;
  v->ChromaticAberration = GetParam().aberration;
  FrameData f = s.Build();
  EXPECT_FLOAT_EQ(f.vignette, GetParam().expectVignette);
  EXPECT_FLOAT_EQ(f.chromaticAberration, GetParam().expectAberration);
}

INSTANTIATE_TEST_SUITE_P(Settings, PostEffects,
                         ::testing::Values(PostCase{true, 0.4f, false, 0.8f, 0.4f, 0},
                                           PostCase{true, 0.4f, true, 0.8f, 0.4f, 0.8f},
                                           PostCase{false, 0.4f, true, 0.5f, 0, 0.5f},
                                           PostCase{true, 3.0f, true, -1.0f, 1.0f, 0},
                                           PostCase{false, 1, false, 1, 0, 0}));

TEST(Frame, ADisabledVolumeAddsNoPostEffect) {
  Scene s;
  auto* v = s.tw.Make("Post").AddComponent<PostEffectVolume>();
  v->ChromaticAberrationOn = true;
  v->setEnabled(false);
  FrameData f = s.Build();
  EXPECT_EQ(f.vignette, 0);
  EXPECT_EQ(f.chromaticAberration, 0);
}

TEST(Frame, AnUnknownMeshIsSkippedAndReportedOnce) {
  Scene s;
  s.Add("Odd", {0, 1, 0}, "teapot");
  s.Add("Odd2", {0, 1, 0}, "teapot");
  FrameData f = s.Build();
  // The second build is there to show that the report is not repeated: two renderers, two builds,
  // still two lines.
  s.Build();
  EXPECT_EQ(f.renderersVisible, 0);
  int lines = 0;
  for (auto& l : s.tw->log().captured())
    if (l.find("teapot") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 2) << "one line per renderer, not per frame";
}

TEST(Frame, AGeneratedMeshCanBeDrawn) {
  Scene s;
  int id = s.rs->meshes().Add("ramp", meshgen::Box());
  s.Add("Ramp", {0, 1, 0}, "ramp");
  FrameData f = s.Build();
  ASSERT_EQ(f.opaque.size(), 1u);
  EXPECT_EQ(f.opaque[0].mesh, id);
}

TEST(Frame, HeadlessRenderingTouchesNoWindow) {
  Scene s;
  s.Add("Box", {0, 1, 0});
  s.tw.Step(3);
  EXPECT_EQ(s.rs->window(), nullptr);
  EXPECT_EQ(s.rs->stats().drawCalls, 0);
}

TEST(Camera, WorldToScreenPointPlacesPointsWhereTheyAppear) {
  Scene s;
  Vec3 centre = s.cam->WorldToScreenPoint({0, 1, 0}, kScreen);
  EXPECT_NEAR(centre.x, 640, 0.01f);
  EXPECT_NEAR(centre.y, 360, 0.01f);
  // z is the depth along the view in metres, here from -10 to 0, not a value scaled to 0..1.
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  Vec3 right = s.cam->WorldToScreenPoint({2, 1, 0}, kScreen);
  Vec3 up = s.cam->WorldToScreenPoint({0, 3, 0}, kScreen);
  EXPECT_GT(right.x, 640);
  EXPECT_LT(up.y, 360) << "screen y grows downwards";
  // A 60 degree vertical view: a point at the top edge of the view lands on row 0.
  float top = std::tan(30 * kDeg2Rad) * 10;
  // At depth 10 half the view's height is tan(30) * 10, about 5.77 m, so y = 6.77 is its top edge.
  EXPECT_NEAR(s.cam->WorldToScreenPoint({0, 1 + top, 0}, kScreen).y, 0, 0.05f);
  // A point 10 m behind gives a negative depth, which is how a caller can tell it from one in
  // front.
  EXPECT_LT(s.cam->WorldToScreenPoint({0, 1, -20}, kScreen).z, 0);
  // A turned camera: yaw 90 looks along +x.
  s.cam->object().setEulerAngles({0, 90, 0});
  Vec3 ahead = s.cam->WorldToScreenPoint({10, 1, -10}, kScreen);
  EXPECT_NEAR(ahead.x, 640, 0.01f);
  EXPECT_NEAR(ahead.z, 10, 1e-4f);
}

TEST(RenderMath, FrustumKeepsWhatTheProjectionShows) {
  // The view transform applies first and the projection second, so the planes taken from the
  // product are in world space.
  Mat4 vp = render::Perspective(60, 16.0f / 9.0f, 0.1f, 100) *
            render::LookView({0, 0, 0}, Quat::Identity());
  render::Frustum fr = render::FrustumOf(vp);
  EXPECT_TRUE(fr.SphereVisible({0, 0, 10}, 0.1f));
  EXPECT_FALSE(fr.SphereVisible({0, 0, -10}, 1));
  EXPECT_FALSE(fr.SphereVisible({0, 0, 200}, 1));
  // The centre lies about 28 m outside the side plane, so radius 1 misses the view and radius 45
  // reaches into it.
  EXPECT_FALSE(fr.SphereVisible({50, 0, 10}, 1));
  EXPECT_TRUE(fr.SphereVisible({50, 0, 10}, 45)) << "a big sphere reaching into view";
}

}  // namespace
}  // namespace ka

namespace ka {
namespace {

struct BarCase {
  float value;
  float fillFraction;  // of the inner width; < 0: no fill quad at all
};
class Bars : public ::testing::TestWithParam<BarCase> {};

TEST_P(Bars, TheFillFollowsTheValueClamped) {
  Scene s;
  auto& o = s.tw.Make("Bar");
  o.setPosition({0, 2, 0});
  auto* bar = o.AddComponent<WorldBar>();
  bar->Width = 1;
  bar->Height = 0.2f;
  bar->Value = GetParam().value;
  FrameData f = s.Build();
  // Zero, negative and not-a-number values add no fill quad at all. Not-a-number compares false
  // with everything, so an ordinary clamp would let it through.
  if (GetParam().fillFraction < 0) {
    ASSERT_EQ(f.labels.size(), 1u) << "just the background";
    return;
  }
  ASSERT_EQ(f.labels.size(), 2u);
  const LabelQuad& fill = f.labels[1];
  // The border takes 15 % of the height at each end: 1 - 2 * 0.2 * 0.15 = 0.94, so a value of 0.5
  // fills 0.47.
  float inner = 1 - 2 * 0.2f * 0.15f;
  EXPECT_NEAR(Distance(fill.corners[0], fill.corners[1]), inner * GetParam().fillFraction, 1e-4f);
  EXPECT_EQ(fill.color, bar->FillColor);
  EXPECT_EQ(f.labels[0].color, bar->BackColor);
}

INSTANTIATE_TEST_SUITE_P(Values, Bars,
                         ::testing::Values(BarCase{1, 1}, BarCase{0.5f, 0.5f}, BarCase{2, 1},
                                           BarCase{0, -1}, BarCase{-3, -1},
                                           BarCase{std::numeric_limits<float>::quiet_NaN(), -1}));

TEST(Labels, FacingLabelsLieInTheCameraPlaneOthersFollowTheirObject) {
  Scene s;
  // The camera is turned so that its plane differs from the world's x/y plane; otherwise a facing
  // label and a fixed one would look the same.
  s.cam->object().setEulerAngles({0, 30, 0});
  auto& o = s.tw.Make("Name");
  o.setPosition({0, 2, 0});
  auto* text = o.AddComponent<WorldText>();
  text->Text = "AI 2";
  text->Outline = false;
  FrameData f = s.Build();
  ASSERT_FALSE(f.labels.empty());
  Vec3 camFwd = s.cam->object().forward();
  for (auto& q : f.labels) {
    Vec3 n = Cross(q.corners[1] - q.corners[0], q.corners[3] - q.corners[0]);
    // The sign of the normal depends on the order of the corners, so only its line is compared.
    EXPECT_NEAR(std::fabs(Dot(n.Normalized(), camFwd)), 1, 1e-3f);
  }
  // Not facing: the label keeps its object's plane (here the world's x/y plane), whatever the
  // camera does.
  text->FaceCamera = false;
  f = s.Build();
  ASSERT_FALSE(f.labels.empty());
  for (auto& q : f.labels) EXPECT_NEAR(q.corners[0].z, 0, 1e-4f);
}

TEST(Labels, EmptyTextAndHiddenLabelsDrawNothing) {
  Scene s;
  auto& o = s.tw.Make("Name");
  o.setPosition({0, 2, 0});
  auto* text = o.AddComponent<WorldText>();
  EXPECT_TRUE(s.Build().labels.empty());
  text->Text = "HELLO";
  EXPECT_FALSE(s.Build().labels.empty());
  // The text is still set, so hiding the object alone has to be enough to drop the label.
  o.SetActive(false);
  EXPECT_TRUE(s.Build().labels.empty());
}

}  // namespace
}  // namespace ka
