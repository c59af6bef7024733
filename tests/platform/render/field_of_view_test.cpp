/*
 * Checks how the camera's vertical angle and optical axis adapt to the shape of the window. A
 * window narrower than 16:9 gets a taller angle so that it still sees as much across, and a
 * portrait one also moves the axis up the screen. The values read from the camera are compared
 * with projected points and with the frame the render system builds, because all of them must
 * agree.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/register.h"
#include "platform/render/render_math.h"
#include "platform/render/render_system.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// The aspect scales the tangent of the half angle, not the angle: 60 degrees at 16:9 gives 2 *
// atan(0.577 * 1.778), about 91.5 degrees.
float HorizontalOf(float verticalDegrees, float aspect) {
  return 2 * std::atan(std::tan(verticalDegrees * 0.5f * kDeg2Rad) * aspect) * kRad2Deg;
}

struct FovCase {
  const char* shape;
  float width, height;
  float vertical;  // expected vertical angle, degrees
};

class FieldOfView : public ::testing::TestWithParam<FovCase> {};

TEST_P(FieldOfView, NarrowWindowsSeeAsMuchAcrossAsSixteenByNine) {
  const FovCase& c = GetParam();
  testing::TestWorld tw{RegisterRenderTypes};
  auto& o = tw.Make("Main Camera");
  o.setTag("MainCamera");
  Camera* cam = o.AddComponent<Camera>();
  float aspect = c.width / c.height;
  float wide = HorizontalOf(60, 16.0f / 9.0f);
  EXPECT_NEAR(cam->VerticalFieldOfView(aspect), c.vertical, 0.05f) << c.shape;
  EXPECT_GE(HorizontalOf(cam->VerticalFieldOfView(aspect), aspect), wide - 0.05f) << c.shape;
  // The frame, the sky and screen projection all use the same angle.
  FrameData f;
  tw->ensureSystem<RenderSystem>().BuildFrame(f, {c.width, c.height});
  EXPECT_NEAR(f.fieldOfView, c.vertical, 0.05f);
  // A point at the edge of the 16:9 view lands inside this window too.
  Vec3 edge = Quat::AngleAxis(wide * 0.5f - 0.5f, Vec3::Up()) * Vec3::Forward() * 10.0f;
  // The point is half a degree inside the 16:9 edge, so rounding cannot push it off the screen.
  Vec3 screen = cam->WorldToScreenPoint(edge, {c.width, c.height});
  EXPECT_GT(screen.x, 0);
  EXPECT_LT(screen.x, c.width);
}

INSTANTIATE_TEST_SUITE_P(Shapes, FieldOfView,
                         ::testing::Values(FovCase{"16:9", 1920, 1080, 60},
                                           FovCase{"21:9 keeps its vertical angle", 2520, 1080, 60},
                                           FovCase{"4:3", 800, 600, 75.18f},
                                           FovCase{"9:16 portrait", 720, 1280, 122.55f}));

TEST(FieldOfView, ZeroTurnsTheMinimumOffAndVeryTallWindowsAreCapped) {
  testing::TestWorld tw{RegisterRenderTypes};
  Camera* cam = tw.Make("Cam").AddComponent<Camera>();
  // Keeping 91.5 degrees across at aspect 0.2 would take about 158 degrees, so the cap of 125
  // decides.
  EXPECT_NEAR(cam->VerticalFieldOfView(0.2f), 125, 1e-3f);
  cam->MinHorizontalFieldOfView = 0;
  // With the minimum at zero the plain 60 degrees holds even in portrait.
  EXPECT_FLOAT_EQ(cam->VerticalFieldOfView(9.0f / 16.0f), 60);
}

}  // namespace
}  // namespace ka

namespace ka {
namespace {

TEST(FieldOfView, PortraitWindowsLookLowerSoTheFighterHasFloorAroundHim) {
  testing::TestWorld tw{RegisterRenderTypes};
  auto& o = tw.Make("Main Camera");
  o.setTag("MainCamera");
  Camera* cam = o.AddComponent<Camera>();
  Vec3 ahead = Vec3::Forward() * 10.0f;
  // Landscape: the view's axis is the screen's centre.
  EXPECT_NEAR(cam->WorldToScreenPoint(ahead, {1280, 720}).y, 360, 0.01f);
  EXPECT_FLOAT_EQ(cam->LensShift(16.0f / 9.0f), 0);
  // Portrait: the axis sits higher, so the lower part of the screen shows what is below it.
  float shift = cam->LensShift(720.0f / 1280.0f);
  EXPECT_NEAR(shift, 0.8f * (1 - 0.5625f), 1e-5f);
  // The shift counts in half screen heights: 0.8 * 0.4375 = 0.35, and 0.35 * 640 = 224 rows above
  // the centre is row 416.
  EXPECT_NEAR(cam->WorldToScreenPoint(ahead, {720, 1280}).y, 640 - shift * 640, 0.05f);
  FrameData f;
  tw->ensureSystem<RenderSystem>().BuildFrame(f, {720, 1280});
  EXPECT_FLOAT_EQ(f.lensShift, shift);
  Vec4 c = render::Transform(f.viewProjection, ahead);
  EXPECT_NEAR(c.y / c.w, shift, 1e-4f) << "the frame draws with the same shift";
  cam->PortraitShift = 0;
  EXPECT_NEAR(cam->WorldToScreenPoint(ahead, {720, 1280}).y, 640, 0.01f);
}

}  // namespace
}  // namespace ka
