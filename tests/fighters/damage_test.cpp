// Damage, ragdoll, stand-up, knock-out, lives, respawn and kill rewards on template fighters.
#include <gtest/gtest.h>

#include <string>

#include "economy/rewards.h"
#include "economy/saved_keys.h"
#include "fight_rig.h"
#include "hazards/hit_physic.h"
#include "hazards/slowmo.h"
#include "match/game_manager.h"
#include "match/spawner.h"
#include "platform/core/world.h"
#include "platform/nav/nav_agent.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/follow_camera_rig.h"
#include "platform/ui/text.h"

namespace ka {
namespace {

using fight::FightRig;
using fight::kDt;

/// A level around the fighters: a match manager and a spawner with one spawn point.
struct Level {
  // The objects are made in the rig's world. SpawnOnStart goes off as soon as the component
  // exists, so the fighters in a test are the ones it makes itself. With a single spawn point, a
  // respawn has one possible place, (6, 0, 6), which the respawn test relies on.
  explicit Level(FightRig& r) {
    gm = r.tw.Make("GameManager").AddComponent<GameManager>();
    SceneObject& point = r.tw.Make("SpawnPoint");
    point.setPosition({6, 0, 6});
    SceneObject& s = r.tw.Make("Spawner");
    spawner = s.AddComponent<Spawner>();
    spawner->SpawnOnStart = false;
    spawner->SpawnPoint.emplace_back(&point);
  }
  // Both pointers are borrowed: the world inside the FightRig owns the objects, so a Level must
  // not be used after its rig is gone.
  GameManager* gm;
  Spawner* spawner;
};

PrefsStore& Prefs(FightRig& r) {
  return r.tw->ensureSystem<PrefsStore>();
}

/// Steps frames until `seconds` of game time have passed (slow motion stretches them).
void StepGameSeconds(FightRig& r, float seconds) {
  // The end is measured on the game clock because a knock-out can slow it, and a fixed number of
  // frames would then fall short. The 1e-6 margin keeps rounding from adding an extra frame. The
  // cap of 10000 frames ends the loop even if the clock stands still, without reporting it.
  const double end = r.tw->time().preciseTime + seconds;
  for (int i = 0; i < 10000 && r.tw->time().preciseTime + 1e-6 < end; ++i) r.tw.Step(1, kDt);
}

// BonesPhysical asks for every bone to be under physics, so its negation holds as soon as one bone
// is kinematic, has no gravity or lacks a body.
bool Animated(Player* p) {
  return p->m_Animator->enabled() && p->m_controller->enabled() && !FightRig::BonesPhysical(p);
}

TEST(Damage, InvulnerabilityIgnoresTheHitCompletely) {
  FightRig r;
  Player* p = r.Fighter(true, {0, 0, 0});
  r.Settle();
  p->IFrames = true;
  // Effects are compared as a difference from a count taken beforehand, because CountNamed counts
  // each object of that name in the world, including those that belong to the fighter.
  const int fx = r.CountNamed("HitFx");
  p->Damage(30, nullptr, 0);
  EXPECT_FLOAT_EQ(p->HP, 100.0f);
  EXPECT_TRUE(p->m_ThirdPersonController->CanMove);
  EXPECT_EQ(r.CountNamed("HitFx"), fx);
  EXPECT_FALSE(p->m_Animator->CurrentStateName(0).starts_with("Impact"));
}

TEST(Damage, StepsOfAHit) {
  FightRig r;
  Player* p = r.Fighter(true, {0, 0, 0});
  r.Settle();
  // Switching the layer on and then off leaves a fade running for the hit to cancel. The handle is
  // copied because the hit clears ChangeTopLayerWeight, and the old routine could not be asked
  // about afterwards.
  p->LayerTopOn();
  p->LayerTopOff();
  RoutineHandle fade = p->ChangeTopLayerWeight;
  ASSERT_TRUE(p->IsRunning(fade));
  for (const char* t : {"Punch", "Kick", "KickJump"}) p->m_Animator->SetTrigger(t);
  // Starts a kick's hit window, so the later check of the four boxes tests that the hit closes it.
  p->KickCol();
  const int fx = r.CountNamed("HitFx"), ko = r.CountNamed("KnockOutFx");

  p->Damage(30, nullptr, 0);
  EXPECT_FLOAT_EQ(p->HP, 70.0f);
  EXPECT_EQ(r.CountNamed("HitFx"), fx + 1);
  EXPECT_EQ(r.CountNamed("KnockOutFx"), ko) << "the knock-out effect only at zero health";
  EXPECT_FALSE(p->m_ThirdPersonController->CanMove);
  EXPECT_FALSE(p->IsRunning(fade));
  EXPECT_FALSE(p->ChangeTopLayerWeight) << "the fade is forgotten";
  EXPECT_FLOAT_EQ(p->m_Animator->GetLayerWeight(1), 0.0f);
  for (const char* t : {"Punch", "Kick", "KickJump"}) EXPECT_FALSE(p->m_Animator->GetTrigger(t));
  const std::string state = p->m_Animator->CurrentStateName(0);
  EXPECT_TRUE(state == "Impact1" || state == "Impact2" || state == "Impact3" || state == "Impact4")
      << state;
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(FightRig::BoxArmed(p, i));
  EXPECT_FALSE(p->Dead);
  EXPECT_FALSE(p->IFrames) << "the human never dodges a hit by chance";

  // The reaction clip ends by freeing the fighter.
  r.tw.StepSeconds(1.5f, kDt);
  EXPECT_TRUE(p->m_ThirdPersonController->CanMove);
}

TEST(Damage, HitEffectAppearsAtTheHitPoint) {
  FightRig r;
  Player* p = r.Fighter(true, {2, 0, 3});
  r.Settle();
  p->Damage(10, nullptr, 0);
  // Objects with a parent are skipped, which leaves out anything called HitFx that hangs under a
  // fighter. If several free ones exist, the last visited is kept.
  SceneObject* spark = nullptr;
  r.tw->ForEachObject([&](SceneObject& o) {
    if (o.name() == "HitFx" && !o.parent()) spark = &o;
  });
  ASSERT_NE(spark, nullptr);
  // A hit of type 0 is expected at entry 1 of the fighter's HitFx list.
  EXPECT_LT(Distance(spark->position(), p->HitFx[1]->position()), 1e-4f);
}

TEST(Damage, AnAiFighterDodgesAHitWith21ChancesIn101) {
  // The fixed seed makes the random draws repeat, so the measured rate is the same on each run.
  FightRig r(7);
  Player* p = r.Fighter(false, {0, 0, 0});
  r.Settle();
  // Far more health than 3000 hits can remove, so no knock-out interrupts the count. At 1e9
  // neighbouring floats are 64 apart, so subtracting 1 does not even change the value.
  p->HP = 1e9f;
  constexpr int kHits = 3000;
  int dodges = 0;
  for (int i = 0; i < kHits; ++i) {
    // A dodge leaves IFrames set, and a fighter with IFrames ignores hits. Without this reset the
    // first dodge would make each later pass count as a dodge too.
    p->IFrames = false;
    p->Damage(1, nullptr, 0);
    dodges += p->IFrames ? 1 : 0;
  }
  const double rate = static_cast<double>(dodges) / kHits;
  // 21/101 = 0.208; four standard deviations of 3000 draws is 0.03.
  EXPECT_NEAR(rate, 21.0 / 101.0, 0.03) << dodges;
  EXPECT_TRUE(p->CharacterUI->activeSelf()) << "the bar shows after a hit";
  EXPECT_TRUE(p->IsRunning(p->HideCharacterUI));
  // No frame is stepped inside the loop, so all the hits fall at the same moment and 4.1 s is
  // enough to outlast the hide delay, even when it is counted from the last hit.
  r.tw.StepSeconds(4.1f, kDt);
  EXPECT_FALSE(p->CharacterUI->activeSelf()) << "and hides 4 s later";
}

TEST(Damage, MedkitAndHealthCeiling) {
  FightRig r;
  Player* p = r.Fighter(true, {0, 0, 0});
  r.Settle();
  // A medkit gives 30 health, cut at 100: 90 + 30 = 120 becomes 100, while 50 + 30 stays 80. HpFix
  // applies the same ceiling by itself, turning 130 into 100.
  p->HP = 90;
  p->TakeMedkit();
  EXPECT_FLOAT_EQ(p->HP, 100.0f);
  EXPECT_TRUE(p->HealFx->activeSelf());
  p->HP = 50;
  p->TakeMedkit();
  EXPECT_FLOAT_EQ(p->HP, 80.0f);
  p->HP = 130;
  p->HpFix();
  EXPECT_FLOAT_EQ(p->HP, 100.0f);
}

TEST(KnockOut, LethalPunchTakesOneLifeAndTheFighterRespawnsFourSecondsLater) {
  FightRig r;
  Level level(r);
  r.Duel(true, true);
  Player* v = r.victim;
  // The lethal hit stops at zero: 15 - 20 gives 0, not -5. The later hit on the knocked-out
  // fighter is not cut off, so 0 - 20 gives -20.
  v->HP = 15;
  // Neither empty nor a round value, so a refill or reset during the respawn would show in the
  // last checks.
  v->Stamina = 37;
  const int ko = r.CountNamed("KnockOutFx");
  PhysicsBody* body = v->BodyBone();
  const float y0 = body->object().position().y;

  v->Damage(20, &r.attacker->object(), 0);
  EXPECT_FLOAT_EQ(v->HP, 0.0f);
  EXPECT_TRUE(v->Dead);
  EXPECT_EQ(v->Lives, 4);
  EXPECT_TRUE(FightRig::BonesPhysical(v));
  EXPECT_EQ(r.CountNamed("KnockOutFx"), ko + 1);
  r.tw.StepSeconds(0.3f, kDt);
  EXPECT_GT(body->object().position().y, y0 + 0.3f) << "flung by the body impulse";

  // Overlapping hazards cannot take a second life.
  v->Death(nullptr, -1);
  v->Damage(20, nullptr, 0);
  EXPECT_EQ(v->Lives, 4);
  EXPECT_FLOAT_EQ(v->HP, -20.0f) << "a knocked-out fighter still loses health";

  // Together with the 0.3 s already stepped this comes to about 3.9 s, just short of the 4 s wait.
  // The next 0.15 s carries the clock past it.
  StepGameSeconds(r, 3.6f);
  EXPECT_TRUE(v->Dead) << "not stood up while knocked out";
  EXPECT_FALSE(level.spawner->IsRespawning(&v->object()));
  StepGameSeconds(r, 0.15f);
  // Health and Dead are restored at the start of the respawn, while the spawner still reports it
  // as running. Dead being false therefore does not mean that the fighter is back in play.
  EXPECT_TRUE(level.spawner->IsRespawning(&v->object()));
  EXPECT_FALSE(v->Dead);
  EXPECT_FLOAT_EQ(v->HP, 100.0f);
  r.tw.StepSeconds(2.0f, kDt);
  EXPECT_TRUE(v->object().activeSelf());
  EXPECT_FALSE(level.spawner->IsRespawning(&v->object()));
  EXPECT_LT(Distance(Vec3{v->object().position().x, 0, v->object().position().z}, {6, 0, 6}), 0.5f);
  EXPECT_TRUE(Animated(v));
  EXPECT_TRUE(v->m_ThirdPersonController->CanMove);
  EXPECT_EQ(v->Lives, 4);
  EXPECT_NEAR(v->Stamina, 37.0f, 1e-4f) << "a respawn keeps stamina";
  EXPECT_FALSE(v->IFrames);
}

TEST(KnockOut, RespawnPointsTheFollowCameraBackAtTheHuman) {
  FightRig r;
  Level level(r);
  auto* rig = r.tw.Make("PlayerFollowCamera").AddComponent<FollowCameraRig>();
  Player* p = r.Fighter(true, {0, 0, 0});
  r.Settle();
  ASSERT_TRUE(p->CameraRoot);
  p->Death(nullptr, -1);
  // No frame has been stepped since Death, so the camera must already have let go when that call
  // returns. The respawn then has to set the target again.
  EXPECT_EQ(rig->Follow.get(), nullptr);
  StepGameSeconds(r, 4.1f);
  EXPECT_EQ(rig->Follow.get(), p->CameraRoot.get());
  EXPECT_FALSE(p->Dead);
}

TEST(KnockOut, MissingHitterPushesOnlyUpwards) {
  for (int type : {0, 1, 2, 3}) {
    SCOPED_TRACE(type);
    FightRig r;
    Player* v = r.Fighter(true, {0, 0, 0});
    r.Settle();
    v->Death(nullptr, type);
    EXPECT_TRUE(v->Dead);
    // The velocity is read before any frame is stepped, so gravity and contacts have not changed
    // it yet. Without a hitter there is no direction to push in, which leaves the upward part.
    const Vec3 vel = v->BodyBone()->velocity();
    EXPECT_GT(vel.y, 1.0f);
    EXPECT_LT(Vec3(vel.x, 0, vel.z).Length(), 0.5f);
  }
}

TEST(KnockOut, LastLifeOfTheHumanLosesTheMatch) {
  FightRig r;
  Level level(r);
  r.Duel(false, true);
  r.victim->Lives = 1;
  r.victim->Damage(200, &r.attacker->object(), 0);
  EXPECT_TRUE(level.gm->resultGiven());
  EXPECT_EQ(r.victim->Lives, 0);
  // The first payment also writes the start capital, so a missing key proves that nothing was
  // paid, where a zero amount would leave that open.
  EXPECT_FALSE(Prefs(r).HasKey(keys::kCoins)) << "no win reward, no kill reward";
  r.tw.StepSeconds(5.0f, kDt);
  EXPECT_TRUE(r.victim->Dead) << "no respawn after the last life";
  EXPECT_FALSE(level.spawner->IsRespawning(&r.victim->object()));
}

TEST(KnockOut, LastAiEliminatedByTheHumanIsCountedOutRemovedAndWinsTheMatch) {
  FightRig r;
  Level level(r);
  r.Duel(true, false);
  Player* ai = r.victim;
  r.Settle();
  ASSERT_EQ(level.gm->EnemiesCount, 1);
  ai->Lives = 1;
  // A Ref turns false once its object is destroyed, so the removal can be checked after the plain
  // `ai` pointer has become unusable.
  Ref<SceneObject> gone = &ai->object();
  ai->Damage(200, &r.attacker->object(), 0);
  EXPECT_EQ(level.gm->EnemiesCount, 0);
  EXPECT_TRUE(level.gm->resultGiven());
  // Elimination switches the Player component off at once, while the object itself stays in the
  // world for another 4 s.
  EXPECT_FALSE(ai->enabled());
  EXPECT_EQ(level.gm->KilledEnemies, 1);
  // With no saved coins the balance starts from StartCapital. The kill and the win are then paid
  // separately on top of it, both within the Damage call.
  EXPECT_EQ(Prefs(r).GetInt(keys::kCoins),
            rewards::StartCapital + rewards::KillReward + rewards::WinReward);
  StepGameSeconds(r, 3.9f);
  EXPECT_TRUE(gone);
  StepGameSeconds(r, 0.15f);
  EXPECT_FALSE(gone) << "removed 4 s after the knock-out";
}

TEST(KnockOut, OneOfSeveralAiFightersEliminatedDoesNotWin) {
  FightRig r;
  Level level(r);
  // Both fighters are AI, so one opponent is left after the elimination: 2 - 1 = 1. The match is
  // won when the count reaches zero.
  r.Duel(false, false);
  r.Settle();
  ASSERT_EQ(level.gm->EnemiesCount, 2);
  r.victim->Lives = 1;
  r.victim->Death(nullptr, -1);
  EXPECT_EQ(level.gm->EnemiesCount, 1);
  EXPECT_FALSE(level.gm->resultGiven());
}

TEST(KnockOut, KillRewardOnlyWhenTheHumanScored) {
  enum Killer { kHumanBlow, kPropThrownByHuman, kAiBlow, kPropThrownByAi, kKillVolume };
  struct Case {
    Killer killer;
    bool paid;
  };
  for (const Case& c :
       {Case{kHumanBlow, true}, Case{kPropThrownByHuman, true}, Case{kAiBlow, false},
        Case{kPropThrownByAi, false}, Case{kKillVolume, false}}) {
    SCOPED_TRACE(c.killer);
    FightRig r;
    Level level(r);
    Player* human = r.Fighter(true, {-3, 0, 0});
    // This second AI fighter serves as the non-human killer. It also stays alive, so the enemy
    // count cannot reach zero and no win reward mixes with the kill reward in the expected coins.
    Player* other = r.Fighter(false, {3, 0, 0});
    Player* ai = r.Fighter(false, {0, 0, 3});
    r.Settle();
    SceneObject& prop = r.tw.Make("Crate");
    auto* hp = prop.AddComponent<HitPhysic>();
    SceneObject* who = nullptr;
    int type = 0;
    switch (c.killer) {
      case kHumanBlow:
        who = &human->object();
        break;
      case kAiBlow:
        who = &other->object();
        break;
      case kPropThrownByHuman:
        // For a thrown prop the hitter passed to Damage is the prop itself. The kill is credited
        // through the character stored in its HitPhysic, so who threw it decides the payment.
        hp->HittedCharacter = &human->object();
        who = &prop;
        type = 4;
        break;
      case kPropThrownByAi:
        hp->HittedCharacter = &other->object();
        who = &prop;
        type = 4;
        break;
      case kKillVolume:
        // `who` stays null here: a kill volume has no hitter, so nobody can be credited.
        type = -1;
        break;
    }
    ai->Damage(500, who, type);
    ASSERT_TRUE(ai->Dead);
    EXPECT_EQ(Prefs(r).HasKey(keys::kCoins), c.paid);
    if (c.paid) {
      EXPECT_EQ(Prefs(r).GetInt(keys::kCoins), rewards::StartCapital + rewards::KillReward);
    }
    EXPECT_EQ(level.gm->KilledEnemies, c.paid ? 1 : 0);
    SceneObject* label = r.tw->FindByName("KillCoins");
    EXPECT_EQ(label != nullptr, c.paid);
    if (label) {
      // No frame has run since the hit, so the fighter is still where the label was placed, 1 m
      // below it.
      EXPECT_LT(Distance(label->position(), ai->object().position() + Vec3{0, 1, 0}), 1e-3f);
      auto* text = label->Find("Label")->GetComponent<Text>();
      EXPECT_EQ(text->text(), "+" + std::to_string(rewards::KillReward));
    }
  }
}

TEST(KnockOut, SlowMotionStartsWhenTheHumanScoresOrIsKnockedOut) {
  // One human on either side is enough to slow time. The middle case, AI against AI, is the one
  // that must leave the time scale alone.
  struct Case {
    bool victimHuman;
    bool byHuman;
    bool slows;
  };
  for (const Case& c :
       {Case{false, true, true}, Case{false, false, false}, Case{true, false, true}}) {
    SCOPED_TRACE(::testing::Message() << c.victimHuman << c.byHuman);
    FightRig r;
    Player* attacker = r.Fighter(c.byHuman, {0, 0, 0});
    Player* victim = r.Fighter(c.victimHuman, {0, 0, 3});
    r.Settle();
    victim->Death(&attacker->object(), 0);
    r.tw.StepSeconds(0.35f, kDt);
    EXPECT_EQ(r.tw->time().timeScale < 1.0f, c.slows);
    r.tw->time().timeScale = 1;
    r.tw->time().fixedDeltaTime = 0.02f;
  }
}

TEST(Ragdoll, AKnockedDownFighterSwitchedOffAndOnStillStandsUp) {
  // A switch-off ends the fighter's routines (a respawn blinks the object off and on): both the
  // wait before the watch and the stand-up's own wait.
  for (float offAt : {0.2f, -1.0f}) {
    SCOPED_TRACE(offAt > 0 ? "before the watch" : "during the stand-up wait");
    FightRig r;
    r.Duel(true, false, 0.85f);
    Player* v = r.victim;
    // The kick lands by physical contact, so it needs frames to run after KickCol. Two are enough
    // for it to reach the victim 0.85 m away and turn it into a ragdoll.
    r.attacker->KickCol();
    r.tw.Step(2, kDt);
    ASSERT_TRUE(FightRig::BonesPhysical(v));
    if (offAt > 0) {
      r.tw.StepSeconds(offAt, kDt);
    } else {
      // Ragdolled is still false until the watch begins at 0.5 s. Stepping 0.6 s first gets past
      // that point; otherwise the loop below would end at once and the switch-off would hit the
      // wrong wait.
      r.tw.StepSeconds(0.6f, kDt);
      for (float t = 0; v->Ragdolled && t < 8; t += kDt) r.tw.Step(1, kDt);
      ASSERT_FALSE(v->Ragdolled) << "came to rest, stand-up pending";
    }
    v->object().SetActive(false);
    r.tw.Step(1, kDt);
    v->object().SetActive(true);
    bool stood = false;
    for (float t = 0; t < 10 && !stood; t += kDt) {
      r.tw.Step(1, kDt);
      stood = Animated(v);
    }
    EXPECT_TRUE(stood) << "lies (or stands frozen) for the rest of the match";
  }
}

TEST(Ragdoll, KickedFighterComesToRestAndStandsUpWhereItsBodyLies) {
  FightRig r;
  r.Duel(true, false, 0.85f);
  Player* v = r.victim;
  r.attacker->KickCol();
  r.tw.Step(2, kDt);
  ASSERT_TRUE(FightRig::BonesPhysical(v));
  EXPECT_FALSE(v->Ragdolled);
  // Two frames plus 0.4 s is about 0.43 s, still before the watch. The further 0.1 s makes about
  // 0.53 s, just after it.
  r.tw.StepSeconds(0.4f, kDt);
  EXPECT_FALSE(v->Ragdolled);
  r.tw.StepSeconds(0.1f, kDt);
  EXPECT_TRUE(v->Ragdolled) << "watched from 0.5 s on";
  // Wait for the rest: the watch clears Ragdolled once the body bone is slower than 0.5.
  float t = 0;
  while (v->Ragdolled && t < 8) {
    r.tw.Step(1, kDt);
    t += kDt;
  }
  ASSERT_FALSE(v->Ragdolled) << "came to rest";
  // Taken at the moment of rest, because the fighter's own object must later be moved to this
  // spot. Height is left out of that comparison, and 0.2 m allows for the body settling while it
  // lies.
  const Vec3 rest = v->RagdollBones[5]->object().position();
  for (auto& b : v->RagdollBones)
    EXPECT_GT(b->object().position().y, -0.05f) << b->object().name() << " below the floor";
  EXPECT_TRUE(FightRig::BonesPhysical(v));
  // 0.9 s and then 0.15 s more bracket the 1 s wait: the fighter must still be lying at 0.9 s and
  // be standing by 1.05 s.
  r.tw.StepSeconds(0.9f, kDt);
  EXPECT_TRUE(FightRig::BonesPhysical(v)) << "lies for 1 s";
  r.tw.StepSeconds(0.15f, kDt);
  EXPECT_TRUE(Animated(v));
  EXPECT_TRUE(v->m_Animator->IsState(0, "StandUp"));
  EXPECT_LT(Distance(Vec3{v->object().position().x, 0, v->object().position().z},
                     Vec3{rest.x, 0, rest.z}),
            0.2f);
  EXPECT_TRUE(v->Collision->activeSelf());
  EXPECT_FALSE(v->Grabbed);
  r.tw.StepSeconds(1.5f, kDt);
  EXPECT_TRUE(v->m_ThirdPersonController->CanMove) << "the stand-up clip frees the fighter";
}

TEST(Ragdoll, OnAndOffSwitchEverythingTheyName) {
  FightRig r;
  r.tw.Make("Checkpoint");
  // The brain is kept here so that there is an AI control and a nav agent to watch being switched
  // off and on again.
  Player* p = r.Fighter(false, {0, 0, 0}, 0, /*brain=*/true);
  r.Settle();
  auto* nav = p->object().GetComponent<NavAgent>();
  // IFrames and the bar are switched on first, so that finding them off afterwards shows that
  // RagdollOn cleared them.
  p->IFrames = true;
  p->CharacterUI->SetActive(true);
  p->RagdollOn();
  EXPECT_FALSE(p->IFrames);
  EXPECT_FALSE(p->m_AiCharacterControl->enabled());
  EXPECT_FALSE(nav->enabled());
  EXPECT_FALSE(p->CharacterUI->activeSelf());
  EXPECT_FALSE(p->m_controller->enabled());
  EXPECT_FALSE(p->Collision->activeSelf());
  EXPECT_FALSE(p->m_Animator->enabled());
  EXPECT_TRUE(FightRig::BonesPhysical(p));
  for (auto& b : p->RagdollBones)
    for (Collider* c : b->object().GetComponents<Collider>()) EXPECT_TRUE(c->enabled());
  EXPECT_FALSE(p->m_ThirdPersonController->CanMove);

  p->IFrames = true;  // a roll that the ragdoll cut short
  p->RagdollOff();
  EXPECT_FALSE(p->IFrames);
  EXPECT_TRUE(p->m_AiCharacterControl->enabled());
  EXPECT_TRUE(nav->enabled());
  EXPECT_TRUE(Animated(p));
  EXPECT_TRUE(p->Collision->activeSelf());
  // In the ragdoll every bone collides. Once it is off, the colliders of bone 0 stay enabled and
  // those of the other bones must be off again.
  for (size_t i = 0; i < p->RagdollBones.size(); ++i)
    for (Collider* c : p->RagdollBones[i]->object().GetComponents<Collider>())
      EXPECT_EQ(c->enabled(), i == 0) << i;
}

TEST(Ragdoll, SwitchKeepsTheAnimatedVelocityOfTheBones) {
  FightRig r;
  Player* p = r.Fighter(true, {0, 0, 0});
  r.Settle();
  // Carry the animated fighter sideways at 3 m/s for a while, then let go.
  for (int i = 0; i < 10; ++i) {
    // 3 * 1/60 moves the fighter 0.05 m per frame, or 0.5 m over the ten frames. Translate sets no
    // velocity, so the ragdoll has to derive the speed from how the bones moved. The tolerance of
    // 0.6 leaves room for the animation's own motion.
    p->object().Translate({3 * kDt, 0, 0});
    r.tw.Step(1, kDt);
  }
  p->RagdollOn();
  const Vec3 v = p->BodyBone()->velocity();
  EXPECT_NEAR(v.x, 3.0f, 0.6f);
  EXPECT_FALSE(p->BodyBone()->IsSleeping());
}

TEST(Ragdoll, KnockOutDuringTheStandUpWaitKeepsTheFighterDown) {
  // With one life the knock-out eliminates the fighter; with three it leaves two and a respawn to
  // come. The pending stand-up must be dropped both times.
  struct Case {
    int lives;
  };
  for (const Case& c : {Case{1}, Case{3}}) {
    SCOPED_TRACE(c.lives);
    FightRig r;
    Level level(r);
    Player* p = r.Fighter(false, {0, 0, 0}, 0, /*brain=*/true);
    r.Settle();
    p->RagdollOn();
    float t = 0;
    // The 0.6 s minimum carries the loop past the time before the watch, when Ragdolled is false
    // although the fighter has not come to rest.
    while ((t < 0.6f || p->Ragdolled) && t < 8) {
      r.tw.Step(1, kDt);
      t += kDt;
    }
    ASSERT_FALSE(p->Ragdolled);
    p->Lives = c.lives;
    p->Death(nullptr, -1);  // a kill volume during the 1 s wait
    // Long enough for the 1 s stand-up wait to have run out, yet well before the respawn at 4 s,
    // which would revive the fighter that still has lives.
    r.tw.StepSeconds(1.5f, kDt);
    EXPECT_TRUE(p->Dead);
    EXPECT_TRUE(FightRig::BonesPhysical(p)) << "no zombie stand-up";
    EXPECT_FALSE(p->m_Animator->enabled());
    if (p->m_AiCharacterControl) {
      EXPECT_FALSE(p->m_AiCharacterControl->enabled());
    }
  }
}

}  // namespace
}  // namespace ka
