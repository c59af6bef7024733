// The on-screen fight controls of the levels (tools/level_kit.py, here in the test arena): each
// button reaches its operation by scripted touches, the use button shows only while something is
// in reach, and the buttons keep clear of the joystick and of each other in landscape and
// portrait windows.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fighters/player.h"
#include "game_registry.h"
#include "locomotion/third_person_controller.h"
#include "platform/core/world.h"
#include "platform/data/scene_manager.h"
#include "platform/input/control_input.h"
#include "platform/input/input_system.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_system.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// Presses the touch buttons the way a player would and reads the result off the fighter. The
// fixture forces touch mode, loads the arena, looks up a button's laid-out rectangle and injects
// finger events at its centre, so a press passes through the input and UI systems before an
// assertion sees it. Down and Up each run one step after the event, since the event has its effect
// only when a frame processes it. The layout suite repeats the arena for several window sizes and
// checks the rectangles alone.
constexpr float kDt = 1.0f / 64.0f;

// Player::PcControls is static and outlives a test, so the guard puts the earlier value back for
// whatever runs next in the process.
class TouchMode {
 public:
  TouchMode() : saved_(Player::PcControls) { Player::PcControls = false; }
  ~TouchMode() { Player::PcControls = saved_; }

 private:
  bool saved_;
};

struct TouchArena {
  // Must stay the first member: members are built in order and destroyed in reverse, so touch mode
  // is on before the world exists and is restored only after the world is gone.
  TouchMode mode;
  testing::TestWorld tw{RegisterAllTypes};
  InputSystem* in = nullptr;
  UiSystem* ui = nullptr;
  Player* human = nullptr;
  // Ids are not reused within an arena, so two fingers can be down at once and each keeps its own
  // entry in the map.
  int64_t nextFinger = 1;

  explicit TouchArena(Vec2 screen = {1280, 720}) {
    tw->log().SetEchoToStderr(false);
    in = &tw->ensureSystem<InputSystem>();
    // Window size and touch preference are set before the load, so the level's first frames
    // already run with them.
    in->setScreenSize(screen);
    in->setPreferTouch(true);
    LoadResult r = tw->scenes().LoadNow("test_arena");
    EXPECT_TRUE(r.ok) << r.error;
    tw.Step(30, kDt);
    for (Player* p : tw->FindComponents<Player>())
      if (p->Controlable) human = p;
    ui = &tw->ensureSystem<UiSystem>();
  }
  // The name may go deeper than one level, as in "AttackButton/Icon".
  SceneObject* Control(const std::string& name) { return tw->FindPath("TouchControls/" + name); }
  /// Centre of a laid-out control in window pixels (top-left origin).
  Vec2 Centre(const std::string& name) {
    SceneObject* o = Control(name);
    EXPECT_NE(o, nullptr) << name;
    const UiRectPx* r = o ? ui->RectOf(*o) : nullptr;
    EXPECT_NE(r, nullptr) << name;
    if (!r) return {};
    Vec2 c = r->center();
    // The rectangle counts y upwards from the bottom and touches count it downwards: in a window
    // 720 high, a centre at y 100 is touched at 620.
    return {c.x, ui->screenSize().y - c.y};
  }
  /// A finger goes down on a control; it lifts where it went down (the control may have gone).
  int64_t Down(const std::string& name) {
    int64_t id = nextFinger++;
    fingers[id] = Centre(name);
    in->OnTouch(id, TouchPhase::Began, fingers[id]);
    tw.Step(1, kDt);
    return id;
  }
  void Up(int64_t id) {
    in->OnTouch(id, TouchPhase::Ended, fingers[id]);
    tw.Step(1, kDt);
  }
  /// A crate in the human's grab zone, which shows the use button.
  SceneObject* CrateInReach() {
    SceneObject* crate = tw->scenes().Spawn(
        "prop_crate", human->GrabZone->position() + Vec3{0, -0.6f, 0}, Quat::Identity());
    // The steps give the grab zone time to notice the crate and the button time to appear.
    tw.Step(4, kDt);
    return crate;
  }
  std::map<int64_t, Vec2> fingers;
};

TEST(TouchControls, AttackTapPunchesAndAttackHoldUppercuts) {
  TouchArena a;
  ASSERT_NE(a.human, nullptr);
  ASSERT_TRUE(a.human->Controls && a.human->Controls->activeSelf()) << "shown in touch mode";
  int64_t f = a.Down("AttackButton");
  EXPECT_TRUE(a.human->HeavyAtackTimerRun);
  a.Up(f);
  EXPECT_TRUE(a.human->Slowed) << "a tap punches";
  EXPECT_FALSE(a.human->HeavyAtackTimerRun);
  // About 1.4 s for the first punch to wear off, as the hold below ends by checking that Slowed is
  // false.
  a.tw.Step(90, kDt);

  f = a.Down("AttackButton");
  // Down has already run one step, so the finger has been held for 32 steps of 1/64 s, exactly 0.5
  // s.
  a.tw.Step(31, kDt);
  EXPECT_FALSE(a.human->m_ThirdPersonController->CanMove) << "held 0.5 s: the uppercut";
  a.Up(f);
  EXPECT_FALSE(a.human->Slowed) << "and the release's punch is refused";
}

TEST(TouchControls, JumpSprintAndDodgeButtonsReachTheFighter) {
  TouchArena a;
  ASSERT_NE(a.human, nullptr);
  auto* ci = a.human->object().GetComponent<ControlInput>();
  int64_t sprint = a.Down("SprintButton");
  EXPECT_TRUE(ci->sprint);
  int64_t jump = a.Down("JumpButton");
  // Either sign will do, because the controller may have used up the jump flag within the step
  // that left the ground.
  EXPECT_TRUE(a.human->m_ThirdPersonController->Grounded == false || ci->jump);
  a.Up(jump);
  EXPECT_FALSE(ci->jump);
  a.Up(sprint);
  EXPECT_FALSE(ci->sprint);
  a.tw.Step(90, kDt);
  int64_t dodge = a.Down("DodgeButton");
  EXPECT_TRUE(a.human->IFrames) << "the roll started at the press";
  a.Up(dodge);
}

TEST(TouchControls, TheUseButtonShowsOnlyWhileSomethingIsInReachAndGrabs) {
  TouchArena a;
  ASSERT_NE(a.human, nullptr);
  ASSERT_TRUE(a.human->UseBtn);
  EXPECT_EQ(a.human->UseBtn.get(), a.Control("UseButton"));
  EXPECT_FALSE(a.human->UseBtn->activeSelf());
  SceneObject* crate = a.CrateInReach();
  ASSERT_NE(crate, nullptr);
  ASSERT_TRUE(a.human->UseBtn->activeSelf());
  int64_t f = a.Down("UseButton");
  EXPECT_TRUE(a.human->Grabbed);
  a.Up(f);
  // Undoes the grab by hand: the crate goes far out of reach, the flag is cleared and the crate is
  // detached.
  crate->setPosition({0, 0.5f, 30});
  a.human->Grabbed = false;
  crate->SetParent(nullptr, true);
  a.tw.Step(4, kDt);
  EXPECT_FALSE(a.human->UseBtn->activeSelf()) << "hidden once nothing is in reach";
}

class TouchLayout : public ::testing::TestWithParam<Vec2> {};

TEST_P(TouchLayout, ButtonsKeepClearOfTheJoystickAndEachOtherAndStayOnScreen) {
  TouchArena a(GetParam());
  ASSERT_NE(a.human, nullptr);
  // Without a crate in reach the use button would be hidden and could not be checked with the
  // rest.
  ASSERT_NE(a.CrateInReach(), nullptr);
  ASSERT_TRUE(a.human->UseBtn->activeSelf());
  const std::vector<std::string> names = {"Joystick",    "AttackButton", "JumpButton",
                                          "DodgeButton", "SprintButton", "UseButton"};
  std::vector<UiRectPx> rects;
  for (const std::string& n : names) {
    const UiRectPx* r = a.ui->RectOf(*a.Control(n));
    ASSERT_NE(r, nullptr) << n;
    rects.push_back(*r);
    EXPECT_GE(r->min.x, 0) << n;
    EXPECT_GE(r->min.y, 0) << n;
    EXPECT_LE(r->max.x, GetParam().x) << n;
    EXPECT_LE(r->max.y, GetParam().y) << n;
    // Thumb-sized in either orientation: at least 7 % of the short side of the window.
    EXPECT_GE(r->width(), 0.07f * std::min(GetParam().x, GetParam().y)) << n;
  }
  // Half the width serves as the radius: widths of 100 and 80 with centres 100 apart leave a gap
  // of 10.
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j) {
      // Round controls: their circles must not touch.
      const float gap = (rects[i].center() - rects[j].center()).Length() -
                        0.5f * (rects[i].width() + rects[j].width());
      EXPECT_GT(gap, 0.0f) << names[i] << " and " << names[j];
    }
  // Each button shows its icon.
  for (size_t i = 1; i < names.size(); ++i) {
    SceneObject* icon = a.Control(names[i] + "/Icon");
    ASSERT_NE(icon, nullptr) << names[i];
    auto* image = icon->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->Shape, "Rect") << names[i];
    EXPECT_FALSE(image->RaycastTarget);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, TouchLayout,
                         ::testing::Values(Vec2{1280, 720}, Vec2{720, 1280}, Vec2{1920, 1080},
                                           Vec2{2400, 1080}, Vec2{1080, 2400}));

}  // namespace
}  // namespace ka
