/*
 * Checks UI that hangs in the 3D world: canvases and texts attached to scene objects, seen by a
 * perspective camera and measured in window pixels. A small fixture builds a world with input, UI
 * and render types and puts a camera in front of whatever scene text a test supplies. Each test
 * then loads its objects, which also runs one frame, and compares laid-out rectangles, label texts
 * or draw commands with values worked out from the camera's geometry. The window size set in the
 * fixture is the base of all those numbers, so changing it changes the expected results.
 */
#include <gtest/gtest.h>

#include "platform/render/register.h"
#include "platform/render/render_system.h"
#include "platform/render/world_label.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui_test_support.h"

namespace ka {
namespace {

// A camera at the origin looking along +z into a 1280 x 720 window.
struct WorldUi {
  // RegisterUiTestTypes brings only input, UI and probe types, so the render types are added on
  // top for the scenes used here.
  testing::TestWorld tw{[](Registry& r) {
    testing::RegisterUiTestTypes(r);
    RegisterRenderTypes(r);
  }};
  WorldUi() {
    tw->log().SetEchoToStderr(false);
    tw->log().SetCapture(true);
    tw->ensureSystem<InputSystem>().setScreenSize({1280, 720});
    tw->ensureSystem<RenderSystem>();
  }
  void Load(const std::string& objects) {
    // The camera entry already ends in a comma, so `objects` must hold at least one object for the
    // JSON to stay valid.
    auto r = tw->scenes().LoadTextNow(
        R"({"objects": [{"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},)" +
            objects + "]}",
        "world_ui");
    ASSERT_TRUE(r.ok) << r.error;
    tw.Step();
  }
  UiSystem& ui() { return tw->ensureSystem<UiSystem>(); }
  // Null has two meanings here. A wrong path also records a test failure, while an existing object
  // without a rectangle gives a silent null, which is what the "Behind" check relies on.
  const UiRectPx* Rect(const std::string& path) {
    SceneObject* o = tw->FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? ui().RectOf(*o) : nullptr;
  }
};

std::string WorldCanvas(const std::string& name, float z, float x = 0) {
  // The bar's anchors span the whole canvas and its extra size is zero, so its width is 200 times
  // the canvas scale. The limits 0 and 10 are wide enough not to interfere: at 5 m the scale is
  // about 0.62, at 10 m about 0.31. The image is a raycast target, so a hit test that finds
  // nothing is not due to the image opting out.
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", 0, " +
         std::to_string(z) +
         R"(], "components": [{"type": "Canvas", "RenderMode": "WorldSpace", "ReferenceResolution": [200, 50], "WorldScale": 0.005, "MaxWorldScale": 10, "MinWorldScale": 0}],
      "children": [{"name": "Bar", "components": [{"type": "UiRect", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "Size": [0, 0]},
                                                  {"type": "Image", "RaycastTarget": true}]}]})";
}

TEST(WorldCanvas, SitsWhereTheCameraSeesItsObjectAndShrinksWithDistance) {
  WorldUi w;
  w.Load(WorldCanvas("Near", 5) + "," + WorldCanvas("Far", 10) + "," + WorldCanvas("Behind", -5) +
         "," + WorldCanvas("Right", 5, 1));
  w.ui().BuildDrawList();
  const UiRectPx* near = w.Rect("Near/Bar");
  const UiRectPx* far = w.Rect("Far/Bar");
  ASSERT_TRUE(near && far);
  EXPECT_NEAR(near->center().x, 640, 0.5f);
  EXPECT_NEAR(near->center().y, 360, 0.5f);
  // 200 reference pixels of 5 mm are 1 m; at 5 m a 60-degree view of 720 pixels shows
  // 720 / (2 tan 30 * 5) pixels per metre.
  float perMetre = 720.0f / (2 * std::tan(30 * kDeg2Rad) * 5);
  EXPECT_NEAR(near->width(), perMetre, 0.5f);
  EXPECT_NEAR(far->width(), near->width() / 2, 0.5f) << "twice as far, half as wide";
  EXPECT_EQ(w.Rect("Behind/Bar"), nullptr) << "behind the camera it is not laid out";
  const UiRectPx* right = w.Rect("Right/Bar");
  ASSERT_TRUE(right);
  EXPECT_NEAR(right->center().x - 640, perMetre, 0.5f) << "1 m to the right at 5 m";
  // Drawn, but never in the way of a pointer.
  EXPECT_EQ(w.ui().HitTest({640, 360}), nullptr);
}

TEST(WorldCanvas, StaysBetweenItsSmallestAndLargestScale) {
  WorldUi w;
  std::string far = WorldCanvas("Far", 200);
  std::string near = WorldCanvas("Near", 0.3f);
  // The 39 characters replaced are exactly the length of the searched text, leaving the closing
  // brace alone. The search must match what WorldCanvas writes, spaces included; otherwise find
  // returns npos and replace throws.
  auto limits = [](std::string json) {
    json.replace(json.find(R"("MaxWorldScale": 10, "MinWorldScale": 0)"), 39,
                 R"("MaxWorldScale": 0.8, "MinWorldScale": 0.3)");
    return json;
  };
  w.Load(limits(far) + "," + limits(near));
  w.ui().BuildDrawList();
  ASSERT_TRUE(w.Rect("Far/Bar") && w.Rect("Near/Bar"));
  // Unclamped, the scale at 200 m would be about 0.016, so the lower limit 0.3 applies and gives
  // 60 pixels. At 0.3 m it would be about 10.4, so the upper limit 0.8 gives 160.
  EXPECT_NEAR(w.Rect("Far/Bar")->width(), 200 * 0.3f, 0.01f) << "readable however far";
  EXPECT_NEAR(w.Rect("Near/Bar")->width(), 200 * 0.8f, 0.01f) << "never filling the screen";
}

TEST(WorldCanvas, NumbersFollowTheirBarAndField) {
  WorldUi w;
  w.Load(testing::CanvasJson(
      R"({"name": "Fill", "id": "fill", "components": [{"type": "Image", "FillAmount": 0.42}]},
         {"name": "Value", "components": [{"type": "Text"}, {"type": "FillText", "Source": "@fill"}]},
         {"name": "Field", "components": [{"type": "Text"},
            {"type": "FieldText", "Target": "@fill", "Field": "Image.FillAmount", "Format": "fill {0}"}]},
         {"name": "Broken", "components": [{"type": "Text"},
            {"type": "FieldText", "Target": "@fill", "Field": "Image.Nope"}]})"));
  // Neither pointer is checked, so a path passed here must name an existing object with a Text.
  auto text = [&](const char* path) { return w.tw->FindPath(path)->GetComponent<Text>()->text(); };
  EXPECT_EQ(text("Canvas/Value"), "42");
  EXPECT_EQ(text("Canvas/Field"), "fill 0.42");
  // 0.001 is a tenth of a percent and would round to 0. The step after it gives FillText a frame
  // to refresh the text before it is read.
  w.tw->FindPath("Canvas/Fill")->GetComponent<Image>()->SetFillAmount(0.001f);
  w.tw.Step();
  EXPECT_EQ(text("Canvas/Value"), "1") << "a bar with anything left never reads 0";
  EXPECT_TRUE(w.tw->log().Contains("FieldText: Field: Fill has no \"Image.Nope\""));
}

TEST(WorldText, EveryScriptGoesThroughTheUiAndNotTheAsciiStrokes) {
  WorldUi w;
  w.Load(
      R"({"name": "Label", "position": [0, 0, 4], "components": [{"type": "WorldText", "Text": "Привет 你好", "Size": 0.3}]},
            {"name": "Screen", "components": [{"type": "Canvas"}]})");
  const UiDrawList& list = w.ui().BuildDrawList();
  const UiDrawCmd* main = nullptr;  // the outline's copies come first, the text itself last
  for (const UiDrawCmd& c : list.commands())
    if (c.kind == UiPrim::Text && list.TextOf(c) == "Привет 你好") main = &c;
  ASSERT_NE(main, nullptr);
  EXPECT_NEAR(main->a.x + (main->b.x - main->a.x) / 2, 640, 1);
  // One metre at 4 m covers about 156 pixels, so 0.3 m is about 47; the bound of 20 leaves room
  // for how capitals relate to font size.
  EXPECT_GT(main->fontSize, 20) << "0.3 m capitals at 4 m";
  FrameData f;
  w.tw->system<RenderSystem>()->BuildFrame(f, {1280, 720});
  EXPECT_TRUE(f.labels.empty()) << "no '?' strokes for the same text";
}

}  // namespace
}  // namespace ka
