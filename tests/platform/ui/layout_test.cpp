/*
 * Checks how a UI scene becomes pixels: a canvas turns the window size into a scale, rectangles
 * are placed inside their parents using that scale, and the laid-out objects become draw commands.
 * The table tests for scale and placement and the shape loop call the classes directly, while the
 * others load a JSON scene into a UiWorld and read back rectangles, hits, log text or commands.
 * Coordinates are pixels with y growing upwards, so anchor (1, 1) is the top right corner.
 * Rectangles are read after a Step that follows the change, whereas building a draw list picks up
 * changes without one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui_test_support.h"

namespace ka::testing {
namespace {

// One window size with its expected scale. A match of 0 takes the width ratio, 1 takes the height
// ratio, and values between blend the two.
struct ScaleCase {
  Vec2 screen;
  float match;
  float scale;
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

// The expected scales are worked out against the 1920 x 1080 reference set here, so changing it
// means recomputing the table. At 960 x 540 both ratios are 0.5, and the match weight has no
// influence.
TEST_P(CanvasScale, FollowsTheWindowAgainstTheReference) {
  Canvas c;
  c.ReferenceResolution = {1920, 1080};
  c.MatchWidthOrHeight = GetParam().match;
  EXPECT_NEAR(c.ScaleFactor(GetParam().screen), GetParam().scale, 1e-4f);
}

// The 3840 x 1080 rows tell the blend apart from a plain average, which would give 1.5 at the
// halfway match instead of about 1.414. The last row pins the empty window: its ratios are 0,
// which has no logarithm, and the scale must still come out as 1.
INSTANTIATE_TEST_SUITE_P(Cases, CanvasScale,
                         ::testing::Values(ScaleCase{{1920, 1080}, 0.5f, 1.0f},
                                           ScaleCase{{960, 540}, 0.5f, 0.5f},
                                           ScaleCase{{3840, 2160}, 0.0f, 2.0f},
                                           // Twice as wide only: width match 2, height match 1,
                                           // halfway in log space sqrt(2).
                                           ScaleCase{{3840, 1080}, 0.0f, 2.0f},
                                           ScaleCase{{3840, 1080}, 1.0f, 1.0f},
                                           ScaleCase{{3840, 1080}, 0.5f, std::sqrt(2.0f)},
                                           ScaleCase{{0, 0}, 0.5f, 1.0f}));

// Anchors are fractions of the parent and the pivot is a fraction of the rectangle itself. Offset
// and size are in unscaled units that get multiplied by scale, while expected is in final pixels.
struct RectCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, offset, size;
  float scale;
  UiRectPx expected;
};

class RectLayout : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectLayout, PlacesTheRectangleInItsParent) {
  const RectCase& c = GetParam();
  UiRect r;
  r.AnchorMin = c.anchorMin;
  r.AnchorMax = c.anchorMax;
  r.Pivot = c.pivot;
  r.Offset = c.offset;
  r.Size = c.size;
  // The parent deliberately does not start at (0, 0): a result that left out the parent's own
  // position would be wrong by (100, 50).
  UiRectPx parent{{100, 50}, {500, 250}};  // 400 x 200
  UiRectPx got = r.Compute(parent, c.scale);
  // The case name is streamed into each failure because the generated test names carry just an
  // index.
  EXPECT_NEAR(got.min.x, c.expected.min.x, 1e-3f) << c.name;
  EXPECT_NEAR(got.min.y, c.expected.min.y, 1e-3f) << c.name;
  EXPECT_NEAR(got.max.x, c.expected.max.x, 1e-3f) << c.name;
  EXPECT_NEAR(got.max.y, c.expected.max.y, 1e-3f) << c.name;
}

// Size is added to the span between the anchors, and the pivot point lands on the matching point
// of that span plus the offset. For "centred offset scaled" the parent's centre (300, 150) moves
// by (20, -10) to (320, 140), and a 200 x 80 box around it gives (220, 100) to (420, 180). For
// "stretch with margins" the span 400 x 200 shrinks by 20 and 10 to 380 x 190. With stretched
// anchors and zero size, as in "stretch fills", the scale of 3 has nothing to act on.
INSTANTIATE_TEST_SUITE_P(Cases, RectLayout,
                         ::testing::Values(RectCase{"centred",
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0, 0},
                                                    {100, 40},
                                                    1,
                                                    {{250, 130}, {350, 170}}},
                                           RectCase{"centred offset scaled",
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {10, -5},
                                                    {100, 40},
                                                    2,
                                                    {{220, 100}, {420, 180}}},
                                           RectCase{"stretch fills",
                                                    {0, 0},
                                                    {1, 1},
                                                    {0.5f, 0.5f},
                                                    {0, 0},
                                                    {0, 0},
                                                    3,
                                                    {{100, 50}, {500, 250}}},
                                           RectCase{"stretch with margins",
                                                    {0, 0},
                                                    {1, 1},
                                                    {0.5f, 0.5f},
                                                    {0, 0},
                                                    {-20, -10},
                                                    1,
                                                    {{110, 55}, {490, 245}}},
                                           RectCase{"top right corner",
                                                    {1, 1},
                                                    {1, 1},
                                                    {1, 1},
                                                    {-10, -10},
                                                    {50, 30},
                                                    1,
                                                    {{440, 210}, {490, 240}}},
                                           RectCase{"bottom left pivot",
                                                    {0, 0},
                                                    {0, 0},
                                                    {0, 0},
                                                    {5, 5},
                                                    {50, 30},
                                                    2,
                                                    {{110, 60}, {210, 120}}},
                                           RectCase{"horizontal band",
                                                    {0, 0.5f},
                                                    {1, 0.5f},
                                                    {0.5f, 0},
                                                    {0, 0},
                                                    {0, 20},
                                                    1,
                                                    {{100, 150}, {500, 170}}}));

// Follows a child through two levels: the panel covers (20, 20) to (420, 220), and the 40 x 40
// child hangs from its top right corner, giving (380, 180) to (420, 220).
TEST(UiLayout, ChildrenNestAndScaleWithTheWindow) {
  UiWorld w;
  w.Load(
      R"({"name": "Canvas", "components": [{"type": "Canvas", "ReferenceResolution": [1280, 720]}],
    "children": [{"name": "Panel", "components": [{"type": "UiRect", "AnchorMin": [0, 0], "AnchorMax": [0, 0],
                   "Pivot": [0, 0], "Offset": [20, 20], "Size": [400, 200]}],
      "children": [{"name": "Close", "components": [{"type": "UiRect", "AnchorMin": [1, 1], "AnchorMax": [1, 1],
                     "Pivot": [1, 1], "Size": [40, 40]}, {"type": "Image"}]}]}]})");
  const UiRectPx* close = w.ui().RectOf(w.Get("Canvas/Panel/Close"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(*close, (UiRectPx{{380, 180}, {420, 220}}));

  // Doubles the 1280 x 720 reference in both directions, so the scale is 2 whatever the match
  // value. The rectangle is looked up again after the Step instead of reusing the earlier pointer,
  // since layout has run in between.
  w.input().setScreenSize({2560, 1440});
  w.Step();
  close = w.ui().RectOf(w.Get("Canvas/Panel/Close"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(*close, (UiRectPx{{760, 360}, {840, 440}}));
  // This point is the centre of the doubled rectangle and lies outside the former one, so a hit
  // proves that hit testing uses the new layout.
  EXPECT_EQ(w.ui().HitTest({800, 400}), &w.Get("Canvas/Panel/Close"));

  // An inactive branch is not laid out at all.
  w.Get("Canvas/Panel").SetActive(false);
  // The missing rectangle is reported as a null pointer, so callers of RectOf have to check for
  // it. The child itself was not switched off, just its parent.
  w.Step();
  EXPECT_EQ(w.ui().RectOf(w.Get("Canvas/Panel/Close")), nullptr);
}

// --- drawing ---

std::vector<UiDrawCmd> DrawnBy(UiWorld& w) {
  // Builds a fresh list on each call, so a test can change a component and call this again without
  // a Step in between.
  const UiDrawList& list = w.ui().BuildDrawList();
  // Returning by value gives the test its own commands, which a later rebuild does not alter. Text
  // still has to be looked up through the list itself.
  return list.commands();
}

// A partial fill leaves the shape at full size and narrows its clip rectangle instead, so the
// picture is cut off and not squeezed.
TEST(UiDraw, HorizontalAndVerticalFillClipTheShape) {
  UiWorld w;
  w.Load(CanvasJson(R"({"name": "Hp", "components": [)" + RectJson(0, 0, 200, 20) +
                    R"(, {"type": "Image", "FillMethod": "Horizontal", "FillAmount": 0.25}]},
                       {"name": "Ammo", "components": [)" +
                    RectJson(0, -100, 20, 200) +
                    R"(, {"type": "Image", "FillMethod": "Vertical", "FillAmount": 0.5}]})"));
  auto cmds = DrawnBy(w);
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].kind, UiPrim::Rect);
  // The corner is that of the whole 200 x 20 bar centred on (640, 360), not of the filled part.
  EXPECT_EQ(cmds[0].a, Vec2(540, 350));
  // A quarter of the 200 pixel width is 50, kept from the left edge: 540 to 590.
  EXPECT_EQ(cmds[0].clip, (UiRectPx{{540, 350}, {590, 370}}));
  // This bar spans y from 160 to 360, and half of it is kept from the bottom: 160 to 260.
  EXPECT_EQ(cmds[1].clip, (UiRectPx{{630, 160}, {650, 260}}));

  w.Get("Canvas/Hp").GetComponent<Image>()->SetFillAmount(0);
  cmds = DrawnBy(w);
  ASSERT_EQ(cmds.size(), 1u);  // an empty bar draws nothing
}

// Pairs a shape with the primitive that a partial radial fill of it must produce.
struct RadialCase {
  const char* shape;
  float fill;
  UiPrim kind;
};

class RadialFill : public ::testing::TestWithParam<RadialCase> {};

// A radial fill is expressed as a start and end angle on a single primitive instead of a clip. A
// ring keeps its hole by becoming an arc, while a circle and a rectangle both turn into a pie.
TEST_P(RadialFill, SweepsClockwiseFromTheTop) {
  UiWorld w;
  w.Load(CanvasJson(R"({"name": "Dial", "components": [)" + RectJson(0, 0, 100, 100) +
                    R"(, {"type": "Image", "FillMethod": "Radial", "Shape": ")" + GetParam().shape +
                    R"(", "FillAmount": )" + std::to_string(GetParam().fill) + "}]}"));
  auto cmds = DrawnBy(w);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].kind, GetParam().kind);
  EXPECT_FLOAT_EQ(cmds[0].angle0, 0);
  // The sweep is in radians: a fill of 0.25 ends at about 1.571, and 0.75 at about 4.712.
  EXPECT_NEAR(cmds[0].angle1, 2 * kPi * GetParam().fill, 1e-5f);
  EXPECT_EQ(cmds[0].a, kCentre);
}

INSTANTIATE_TEST_SUITE_P(Cases, RadialFill,
                         ::testing::Values(RadialCase{"Circle", 0.25f, UiPrim::Pie},
                                           RadialCase{"Ring", 0.75f, UiPrim::Arc},
                                           RadialCase{"Rect", 0.5f, UiPrim::Pie}));

// The label is a child of the first object, so it must be drawn after its parent but before the
// parent's next sibling. The three different primitive kinds make the order visible.
TEST(UiDraw, DrawOrderIsHierarchyOrderAndTextScales) {
  UiWorld w;
  w.Load(CanvasJson(R"({"name": "Back", "components": [)" + RectJson(0, 0, 300, 100) +
                    R"(, {"type": "Image", "Color": "#203040"}],
      "children": [{"name": "Label", "components": [{"type": "UiRect", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "Size": [0, 0]},
                    {"type": "Text", "Text": "Play", "FontSize": 30, "Alignment": "MiddleLeft"}]}]},
      {"name": "Front", "components": [)" +
                    RectJson(0, 0, 50, 50) + R"(, {"type": "Image", "Shape": "Circle"}]})"));
  // No Step follows, so the doubled sizes below show that building the draw list takes the new
  // window size into account by itself.
  w.input().setScreenSize({2560, 1440});
  auto cmds = DrawnBy(w);
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0].kind, UiPrim::Rect);
  EXPECT_EQ(cmds[1].kind, UiPrim::Text);
  EXPECT_EQ(cmds[2].kind, UiPrim::Circle);
  // Font size scales with the canvas just as rectangles do: 30 at scale 2 is 60.
  EXPECT_FLOAT_EQ(cmds[1].fontSize, 60);
  EXPECT_EQ(cmds[1].align, TextAlign::MiddleLeft);
  EXPECT_EQ(w.ui().drawList().TextOf(cmds[1]), "Play");
  // The 50 unit box is 100 pixels wide at scale 2, so the circle's radius is half of that.
  EXPECT_FLOAT_EQ(cmds[2].radius, 50);
}

// A misspelt value in scene data must not stop loading. The log has to name the object path, the
// component, the field and the rejected text, so that the author of a scene can find the place.
TEST(UiDraw, BadShapeAndAlignmentAreReportedWithObjectAndField) {
  UiWorld w;
  w.Load(CanvasJson(
      R"({"name": "Icon", "components": [)" + RectJson(0, 0, 50, 50) +
      R"(, {"type": "Image", "Shape": "Hexagon"}, {"type": "Text", "Text": "x", "Alignment": "Middle"}]})"));
  std::string log = w.LogText();
  EXPECT_NE(log.find("Canvas/Icon: Image: Shape: unknown shape \"Hexagon\""), std::string::npos)
      << log;
  EXPECT_NE(log.find("Canvas/Icon: Text: Alignment: unknown alignment \"Middle\""),
            std::string::npos)
      << log;
  // Still drawn, as a plain rectangle and centred text.
  auto cmds = DrawnBy(w);
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].kind, UiPrim::Rect);
}

// Runs the shapes through DrawShape without a world, in a 200 x 200 rectangle. The shape names are
// listed by hand, so a newly added shape is covered once it is entered here.
TEST(UiDraw, EveryShapeDrawsInsideItsRectangle) {
  for (const char* shape : {"Rect", "RoundedRect", "Circle", "Ring", "Triangle", "Check", "Cross",
                            "ArrowLeft", "ArrowRight", "Play", "Pause", "Star", "Heart", "Coin",
                            "Gear", "Lock", "Fist", "Boot", "Flag"}) {
    ImageShape s;
    // ParseImageShape fills s, which has no value before it, so the test has to stop if a name is
    // not recognised.
    ASSERT_TRUE(ParseImageShape(shape, s)) << shape;
    UiDrawList list;
    list.Clear({1000, 1000});
    UiRectPx r{{400, 400}, {600, 600}};
    Image::DrawShape(list, s, r, {1, 1, 1, 1}, 10, 8);
    ASSERT_FALSE(list.commands().empty()) << shape;
    for (auto& c : list.commands()) {
      // Centres and corners of every primitive stay within the (slightly grown) rectangle.
      UiRectPx grown{{395, 395}, {605, 605}};
      // Primitives use different numbers of these points, and (0, 0) is taken as a point that was
      // not set. That works because the rectangle starts at (400, 400), far from the origin.
      for (Vec2 p : {c.a, c.b, c.c, c.d})
        if (!(p == Vec2{})) {
          EXPECT_TRUE(grown.Contains(p)) << shape << " " << p.x << "," << p.y;
        }
      // A fan keeps its outline in the list's shared point array. Here textBegin and textEnd are a
      // half-open index range into that array.
      if (c.kind == UiPrim::Fan) {
        for (uint32_t i = c.textBegin; i < c.textEnd; ++i) {
          EXPECT_TRUE(grown.Contains(list.points()[i])) << shape;
        }
      }
      // Half of the 200 pixel side is 100, with half a pixel of tolerance. The check covers the
      // radius alone, not the centre plus the radius.
      if (c.radius > 0) {
        EXPECT_LE(c.radius, 100.5f) << shape;
      }
    }
  }
}

}  // namespace
}  // namespace ka::testing
