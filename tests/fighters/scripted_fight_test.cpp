// A whole exchange without a window: the human fighter attacks an AI fighter by script through its
// own operations (so the clips, their events and the hit boxes do the work) until the AI fighter
// is knocked out, and the AI fighter comes back through the spawner.
#include <gtest/gtest.h>

#include "economy/rewards.h"
#include "economy/saved_keys.h"
#include "fight_rig.h"
#include "match/game_manager.h"
#include "match/spawner.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs_store.h"

namespace ka {
namespace {

using fight::FightRig;
using fight::kDt;

/// Puts the attacker right in front of the victim, facing it (the script's footwork).
void StepIn(Player& attacker, Player& victim) {
  Vec3 at = victim.object().position();
  at.y = 0;
  Vec3 from = attacker.object().position();
  Vec3 dir{at.x - from.x, 0, at.z - from.z};
  if (dir.SqrLength() < 1e-6f) dir = {0, 0, 1};
  dir = dir.Normalized();
  attacker.object().SetPositionAndRotation(at - dir * 0.8f, Quat::LookRotation(dir));
  victim.object().setRotation(Quat::LookRotation(dir * -1.0f));
}

bool Standing(const Player& p) {
  return p.m_Animator->enabled() && !p.Dead && p.m_ThirdPersonController->CanMove;
}

TEST(ScriptedFight, PunchesAndAKickUntilAKnockOutThenTheRespawn) {
  FightRig r(3);
  r.tw.Make("GameManager").AddComponent<GameManager>();
  SceneObject& point = r.tw.Make("SpawnPoint");
  point.setPosition({-8, 0, 8});
  auto* spawner = r.tw.Make("Spawner").AddComponent<Spawner>();
  spawner->SpawnOnStart = false;
  spawner->SpawnPoint.emplace_back(&point);
  r.Duel(true, false);
  Player& human = *r.attacker;
  Player& ai = *r.victim;

  // The opening kick knocks the AI fighter down; it stands up where it lies.
  human.Kick();
  bool flung = false, stoodUp = false;
  for (int i = 0; i < 60 * 8 && !stoodUp; ++i) {
    r.tw.Step(1, kDt);
    flung = flung || FightRig::BonesPhysical(&ai);
    stoodUp = flung && Standing(ai);
  }
  ASSERT_TRUE(flung);
  ASSERT_TRUE(stoodUp);
  EXPECT_LT(ai.HP, 100.0f);

  // Then punches every half second until the knock-out.
  int punches = 0;
  float untilPunch = 0;
  for (int i = 0; i < 60 * 30 && !ai.Dead; ++i) {
    untilPunch -= kDt;
    if (untilPunch <= 0 && Standing(human) && Standing(ai)) {
      StepIn(human, ai);
      human.Punch();
      ++punches;
      untilPunch = 0.5f;
    }
    r.tw.Step(1, kDt);
  }
  ASSERT_TRUE(ai.Dead);
  EXPECT_GE(punches, 3);
  EXPECT_EQ(ai.Lives, 4);
  EXPECT_FLOAT_EQ(ai.HP, 0.0f);
  EXPECT_EQ(r.tw->ensureSystem<PrefsStore>().GetInt(keys::kCoins),
            rewards::StartCapital + rewards::KillReward)
      << "the human scored the knock-out";
  EXPECT_LT(human.Stamina, 100.0f);

  // Four seconds of game time later the spawner brings it back, standing, with full health.
  const double koAt = r.tw->time().preciseTime;
  for (int i = 0; i < 60 * 20 && !(Standing(ai) && ai.object().activeSelf()); ++i)
    r.tw.Step(1, kDt);
  EXPECT_GE(r.tw->time().preciseTime - koAt, 4.0);
  EXPECT_TRUE(Standing(ai));
  EXPECT_FLOAT_EQ(ai.HP, ai.MaxHP);
  EXPECT_EQ(ai.Lives, 4);
  EXPECT_LT(Distance(Vec3{ai.object().position().x, 0, ai.object().position().z}, {-8, 0, 8}),
            0.5f);
  EXPECT_FLOAT_EQ(r.tw->time().timeScale, 1.0f) << "the knock-out's slow motion is over";
}

}  // namespace
}  // namespace ka
