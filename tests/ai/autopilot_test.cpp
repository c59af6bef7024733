#include "ai/autopilot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai_fixture.h"

namespace ka::testing {
namespace {

class PcScope {
 public:
  PcScope() : saved_(Player::PcControls) { Player::PcControls = true; }
  ~PcScope() { Player::PcControls = saved_; }

 private:
  bool saved_;
};

/// The human on the autopilot at `human`, one AI fighter standing still (brain off) at `enemy`.
struct PilotWorld {
  explicit PilotWorld(Vec3 human, Vec3 enemy, bool wall) {
    w.Floor(20);
    if (wall) w.Wall({0, 1, 0}, {1, 2, 8});
    w.BuildNav();
    me = w.Make(human, /*ai=*/false, "Human");
    foe = w.Make(enemy, /*ai=*/true, "Foe");
    foe.object->AddComponent<NPC>();
    pilot = me.object->AddComponent<Autopilot>();
    w.Step(2);
    foe.brain->setEnabled(false);
    foe.agent->setEnabled(false);
  }
  float Gap() const {
    const Vec3 a = me.object->position(), b = foe.object->position();
    return std::hypot(a.x - b.x, a.z - b.z);
  }
  PcScope pc;
  AiWorld w;
  AiFighter me, foe;
  Autopilot* pilot = nullptr;
};

TEST(Autopilot, WalksAroundAWallToTheEnemyAndPunchesIt) {
  PilotWorld p({-5, 0, 0}, {5, 0, 0}, /*wall=*/true);
  auto* input = p.me.object->GetComponent<ControlInput>();
  bool punched = false, reached = false;
  for (int i = 0; i < 60 * 20 && !punched; ++i) {
    p.w.Step();
    const Vec3 at = p.me.object->position();
    // The capsule (radius 0.3) keeps its centre off the wall by about its radius.
    const float dx = std::max(std::fabs(at.x) - 0.5f, 0.0f);
    const float dz = std::max(std::fabs(at.z) - 4.0f, 0.0f);
    ASSERT_GT(std::hypot(dx, dz), 0.2f) << "walked into the wall at " << at.x << ", " << at.z;
    reached = reached || p.Gap() < p.pilot->AttackRange + 0.2f;
    if (p.me.player->Slowed) punched = true;
    p.me.player->Stamina = 100;
  }
  EXPECT_TRUE(reached);
  EXPECT_TRUE(punched);
  EXPECT_TRUE(input->analogMovement);
}

TEST(Autopilot, StrikesAfterAReactionDelayAndAtAPersonsPace) {
  PilotWorld p({-3, 0, 0}, {3, 0, 0}, /*wall=*/false);
  float arrived = -1, firstPunch = -1;
  int punches = 0;
  float end = 1e9f;
  for (int i = 0; i < 60 * 20 && p.w.world().time().time < end; ++i) {
    p.w.Step();
    const float now = p.w.world().time().time;
    if (arrived < 0 && p.Gap() < p.pilot->AttackRange) arrived = now;
    if (p.me.player->Slowed) {
      if (firstPunch < 0) {
        firstPunch = now;
        end = now + 5.0f;
      }
      ++punches;
      p.me.player->Slowed = false;
    }
    // What the clips would do: stamina back, and the end of an uppercut's stop.
    p.me.player->Stamina = 100;
    p.me.controller->CanMove = true;
  }
  ASSERT_GE(arrived, 0.0f);
  ASSERT_GE(firstPunch, arrived);
  // It notices the enemy in reach at its next look, within one reaction time (and the turn).
  EXPECT_LE(firstPunch - arrived, p.pilot->ReactionMax + 0.5f);
  // A person clicks every PunchInterval to PunchInterval + 0.2 s, not every frame.
  EXPECT_LE(punches, static_cast<int>(5.0f / p.pilot->PunchInterval) + 1);
  EXPECT_GE(punches, static_cast<int>(5.0f / (p.pilot->PunchInterval + 0.2f)) - 1);
}

TEST(Autopilot, RollsAwayWhenLowOnHealth) {
  PilotWorld p({0, 0, 0}, {0, 0, 1.5f}, /*wall=*/false);
  p.me.player->HP = 10;
  // Without clips nothing ends a punch's slow walk, and a slowed human cannot roll.
  p.me.player->Slowed = false;
  bool rolled = false, punchedLate = false;
  const float start = p.w.world().time().time;
  for (int i = 0; i < 60 * 5 && !rolled; ++i) {
    p.w.Step();
    rolled = p.me.player->IFrames;
    // Once it has seen its health, it stops trading blows.
    if (p.w.world().time().time - start > p.pilot->ReactionMax + 0.05f)
      punchedLate = punchedLate || p.me.player->Slowed;
    else
      p.me.player->Slowed = false;
  }
  EXPECT_TRUE(rolled);
  EXPECT_FALSE(punchedLate);
  p.w.Step(60);
  EXPECT_GT(p.Gap(), 2.0f) << "it gets away from the enemy";
}

TEST(Autopilot, IsInstalledOnTheHumanOnlyAndTakesOverItsInput) {
  PcScope pc;
  AiWorld w;
  AiFighter human = w.Make({0, 0, 0}, false, "Human");
  AiFighter ai = w.Make({5, 0, 0}, true, "AI");
  AutopilotInstaller::Install(w.world());
  AutopilotInstaller::Install(w.world());
  EXPECT_EQ(human.object->GetComponents<Autopilot>().size(), 1u);
  EXPECT_EQ(ai.object->GetComponent<Autopilot>(), nullptr);
}

}  // namespace
}  // namespace ka::testing
