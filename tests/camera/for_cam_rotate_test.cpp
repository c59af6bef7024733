/*
 * Feeds pointer events to the drag panels of an orbit camera and steps a world in fixed frames to
 * see how the camera's pivot answers. A panel collects movement until the rig takes it in its
 * frame; the rig scales it by the sensitivity, adds it to the target angles _RotatingX and
 * _RotatingY, and lets smoothed angles chase those targets onto the pivot. The keyboard or touch
 * mode is set before the component is added, because the rig decides then whether it stays
 * enabled.
 */
#include "camera/for_cam_rotate.h"

#include <gtest/gtest.h>

#include "fighters/player.h"
#include "game_registry.h"
#include "locomotion/critical_damp.h"
#include "platform/ui/slider.h"
#include "testkit/pc_controls_scope.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

constexpr float kDt = 1.0f / 60.0f;

using testing::PcControlsScope;

// The default id lets a test's press, drag and release count as one finger; pass another id to act
// as a second one.
PointerEvent At(float x, float y, int64_t id = 7) {
  PointerEvent e;
  e.pointerId = id;
  e.position = {x, y};
  return e;
}

// A fighter turned by yaw, with the pivot under a separate parent that is itself turned by 30
// degrees, so a yaw wrongly applied in local space would show. The pointers refer to objects made
// in tw and must not be used after it is gone.
struct OrbitRig {
  explicit OrbitRig(testing::TestWorld& tw, float yaw = 0) {
    SceneObject& fighter = tw.Make("Fighter");
    fighter.setEulerAngles({0, yaw, 0});
    SceneObject& pivotParent = tw.Make("Rig");
    pivotParent.setEulerAngles({0, 30, 0});
    pivot = &tw.Make("Pivot", &pivotParent);
    panelA = tw.Make("PanelA").AddComponent<Rotation_Panel>();
    panelB = tw.Make("PanelB").AddComponent<Rotation_Panel>();
    rig = fighter.AddComponent<ForCamRotate>();
    rig->Pivot = pivot;
    rig->rotatingPanel = {panelA, panelB};
    rig->TiltMax = 60;
    rig->TiltMin = 20;
    rig->_mouseSensivity = 100;
    rig->_RotatingX = 10;
  }
  ForCamRotate* rig;
  SceneObject* pivot;
  Rotation_Panel* panelA;
  Rotation_Panel* panelB;
};

// Taking the angle empties the panel: 100 to 110 and 200 to 195 give (10, -5) once, then zero
// until the finger moves again.
TEST(RotationPanel, StepsConsumeTheMovementSinceTheLastCall) {
  testing::TestWorld tw(RegisterAllTypes);
  auto* p = tw.Make("Panel").AddComponent<Rotation_Panel>();
  p->OnPointerDown(At(100, 200));
  EXPECT_TRUE(p->isDragging);
  EXPECT_EQ(p->MY_GetAngle(), (Vec3{0, 0, 0})) << "pressed without moving";
  p->OnPointerDrag(At(110, 195));
  EXPECT_EQ(p->MY_GetAngle(), (Vec3{10, -5, 0}));
  EXPECT_EQ(p->MY_GetAngle(), (Vec3{0, 0, 0}));
  p->OnPointerDrag(At(50, 50, /*another finger*/ 8));
  EXPECT_EQ(p->MY_GetAngle(), (Vec3{0, 0, 0}));
  p->OnPointerUp(At(110, 195));
  EXPECT_FALSE(p->isDragging);
}

// No frame is stepped here: the component must already be off when AddComponent returns.
TEST(ForCamRotate, SwitchesItselfOffInKeyboardMode) {
  for (bool pc : {true, false}) {
    PcControlsScope scope(pc);
    testing::TestWorld tw(RegisterAllTypes);
    auto* rig = tw.Make("Fighter").AddComponent<ForCamRotate>();
    EXPECT_EQ(rig->enabled(), !pc);
  }
}

TEST(ForCamRotate, DragTurnsTheTargetsWithinTheTiltLimits) {
  PcControlsScope scope(false);
  testing::TestWorld tw(RegisterAllTypes);
  OrbitRig r(tw, /*yaw=*/40);
  tw.Step(1, kDt);
  // The first frame takes the starting yaw from the fighter with its sign reversed, 40 becoming
  // -40.
  EXPECT_FLOAT_EQ(r.rig->_RotatingY, -40.0f);
  r.rig->_mouseSensivity = 50;  // half a degree per pixel
  r.panelA->OnPointerDown(At(0, 0));
  struct Move {
    Vec2 to;
    float pitch, yaw;
  };
  const Move moves[] = {
      {{20, 0}, 10, -50},        // right: the reversed yaw falls, the view turns right
      {{20, 30}, -5, -50},       // up lowers the pitch
      {{20, 130}, -20, -50},     // never below -TiltMin
      {{20, -300}, 60, -50},     // never above TiltMax
      {{-2000, -300}, 60, 960},  // yaw unbounded
  };
  // Each position is absolute, so a row moves by its difference from the row before. From y 30 to
  // 130 the pitch falls by 50, from -5 to -55, and stops at -20; from x 20 to -2000 the yaw rises
  // by 1010, from -50 to 960.
  for (const Move& m : moves) {
    r.panelA->OnPointerDrag(At(m.to.x, m.to.y));
    tw.Step(1, kDt);
    EXPECT_FLOAT_EQ(r.rig->_RotatingX, m.pitch) << m.to.x << "," << m.to.y;
    EXPECT_FLOAT_EQ(r.rig->_RotatingY, m.yaw) << m.to.x << "," << m.to.y;
  }
}

TEST(ForCamRotate, PivotFollowsTheSmoothedAnglesAndKeepsApproachingAfterRelease) {
  PcControlsScope scope(false);
  testing::TestWorld tw(RegisterAllTypes);
  OrbitRig r(tw);
  tw.Step(1, kDt);
  r.panelA->OnPointerDown(At(0, 0));
  r.panelA->OnPointerDrag(At(30, 0));
  tw.Step(1, kDt);
  r.panelA->OnPointerUp(At(30, 0));
  EXPECT_FLOAT_EQ(r.rig->_RotatingY, -30.0f);

  // One smoothing step from the start, computed independently.
  float v = 0;
  float expectedY = CriticalDamp(0, -30, v, 0.1f, kDt);
  EXPECT_NEAR(r.rig->currentRotatingY(), expectedY, 1e-4f);
  EXPECT_NEAR(math::DeltaAngle(r.pivot->eulerAngles().y, -expectedY), 0.0f, 1e-2f);
  EXPECT_NEAR(math::DeltaAngle(r.pivot->localEulerAngles().x, 10.0f), 0.0f, 1e-2f);

  r.panelA->OnPointerDrag(At(500, 0));  // after release: ignored
  float before = r.rig->currentRotatingY();
  // One second is ten times the smoothing time of 0.1 s, enough to arrive within the tolerance.
  tw.Step(60, kDt);
  EXPECT_FLOAT_EQ(r.rig->_RotatingY, -30.0f);
  EXPECT_LT(r.rig->currentRotatingY(), before);
  EXPECT_NEAR(r.rig->currentRotatingY(), -30.0f, 0.01f);
  EXPECT_NEAR(math::DeltaAngle(r.pivot->eulerAngles().y, 30.0f), 0.0f, 0.05f);
}

// Movements of 10 and 15 pixels add up to 25 degrees in one frame.
TEST(ForCamRotate, TwoPanelsDraggedAtOnceBothCount) {
  PcControlsScope scope(false);
  testing::TestWorld tw(RegisterAllTypes);
  OrbitRig r(tw);
  tw.Step(1, kDt);
  r.panelA->OnPointerDown(At(0, 0, 1));
  r.panelB->OnPointerDown(At(500, 0, 2));
  r.panelA->OnPointerDrag(At(10, 0, 1));
  r.panelB->OnPointerDrag(At(515, 0, 2));
  tw.Step(1, kDt);
  EXPECT_FLOAT_EQ(r.rig->_RotatingY, -25.0f);
}

TEST(ForCamRotate, ZeroSensitivityStopsEverythingIncludingTheSlider) {
  PcControlsScope scope(false);
  testing::TestWorld tw(RegisterAllTypes);
  OrbitRig r(tw);
  auto* slider = tw.Make("Sens").AddComponent<Slider>();
  slider->SetValueWithoutNotify(0.8f);
  r.rig->SliderSens = slider;
  r.rig->_mouseSensivity = 0;
  tw.Step(1, kDt);
  r.panelA->OnPointerDown(At(0, 0));
  r.panelA->OnPointerDrag(At(40, 40));
  Quat before = r.pivot->rotation();
  tw.Step(5, kDt);
  // The slider's 0.8 must not overwrite a sensitivity of 0, or the camera could not be held still.
  EXPECT_EQ(r.rig->_mouseSensivity, 0.0f);
  EXPECT_EQ(r.rig->_RotatingY, 0.0f);
  EXPECT_EQ(r.pivot->rotation(), before);

  // Once something sets it again the slider takes over from the next frame.
  r.rig->_mouseSensivity = 100;
  tw.Step(1, kDt);
  // The 40 pixels dragged while the sensitivity was 0 were kept by the panel and are taken now.
  EXPECT_FLOAT_EQ(r.rig->_RotatingY, -40.0f) << "this frame still used 100";
  EXPECT_FLOAT_EQ(r.rig->_mouseSensivity, 0.8f);
  r.panelA->OnPointerDrag(At(140, 40));
  tw.Step(1, kDt);
  // 100 pixels at sensitivity 0.8 turn the yaw by 0.8 degrees.
  EXPECT_FLOAT_EQ(r.rig->_RotatingY, -40.8f);
}

}  // namespace
}  // namespace ka
