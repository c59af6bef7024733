// Attacks, stamina and hit boxes on fighters built from the shipped templates.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fight_rig.h"
#include "platform/core/world.h"

namespace ka {
namespace {

using fight::FightRig;
using fight::kDt;

using Action = void (Player::*)();

// The limits differ in whether they include their own value. Punch, kick and dodge need anything
// above 0, the uppercut needs at least 5 and the jump kick more than 5, so exactly 5 starts the
// uppercut and refuses the jump kick.
TEST(Attacks, StaminaThresholdsOfEachAction) {
  struct Case {
    const char* name;
    Action action;
    const char* trigger;
    float stamina;
    bool starts;
  };
  const Case cases[] = {
      {"Punch", &Player::Punch, "Punch", 0.0f, false},
      {"Punch", &Player::Punch, "Punch", 0.01f, true},
      {"Kick", &Player::Kick, "Kick", 0.0f, false},
      {"Kick", &Player::Kick, "Kick", 0.01f, true},
      {"Uppercut", &Player::Uppercut, "Uppercut", 4.99f, false},
      {"Uppercut", &Player::Uppercut, "Uppercut", 5.0f, true},
      {"KickJump", &Player::KickJump, "KickJump", 5.0f, false},
      {"KickJump", &Player::KickJump, "KickJump", 5.01f, true},
      {"Dodge", &Player::Dodge, "Dodge", 0.0f, false},
      {"Dodge", &Player::Dodge, "Dodge", 0.01f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.stamina));
    // A new rig for each case keeps a trigger set by one action from being seen by the next.
    FightRig r;
    Player* p = r.Fighter(true, {0, 0, 0});
    r.Settle();
    // A fighter in the air refuses most of these actions, which would look like a lack of stamina.
    ASSERT_TRUE(p->m_ThirdPersonController->Grounded);
    p->Stamina = c.stamina;
    (p->*c.action)();
    // Read before another frame runs, while the animator has not yet used the trigger up.
    EXPECT_EQ(p->m_Animator->GetTrigger(c.trigger), c.starts);
    EXPECT_FLOAT_EQ(p->Stamina, c.stamina) << "actions charge nothing themselves";
  }
}

// The actions run one after another on the same fighter, so the order matters: the two that leave
// it free to move come before the two that stop it.
TEST(Attacks, WhatEachActionDoesToTheFighter) {
  FightRig r;
  Player* p = r.Fighter(true, {0, 0, 0});
  r.Settle();
  ThirdPersonController* c = p->m_ThirdPersonController.get();

  // The timer is set running so that the punch can be seen to stop and clear it.
  p->HeavyAtackTimerRun = true;
  p->HeavyAtackTimer = 0.2f;
  p->Punch();
  EXPECT_TRUE(p->Slowed);
  EXPECT_TRUE(c->CanMove) << "a punch does not stop the fighter";
  EXPECT_FLOAT_EQ(p->m_Animator->GetLayerWeight(1), 1.0f);
  EXPECT_FALSE(p->HeavyAtackTimerRun);
  EXPECT_FLOAT_EQ(p->HeavyAtackTimer, 0.0f);

  p->KickJump();
  EXPECT_EQ(p->DistanceMode, 1);
  EXPECT_TRUE(c->CanMove) << "a jump kick does not stop the fighter";
  EXPECT_TRUE(p->IsRunning(p->ChangeTopLayerWeight)) << "layer 1 fades out";

  p->Kick();
  EXPECT_FALSE(c->CanMove);
  EXPECT_FLOAT_EQ(c->MoveSpeed, 0.0f);

  // Frees the fighter after the kick; otherwise the last check would pass even if the uppercut
  // stopped nobody.
  p->CanMove();
  p->Uppercut();
  EXPECT_FALSE(c->CanMove);
}

// Each case adds one obstacle to a fighter that is otherwise ready, so a refusal can have no other
// cause.
TEST(Attacks, Refusals) {
  struct Case {
    const char* name;
    std::function<void(Player&)> setUp;
    Action action;
    const char* trigger;
  };
  // Puts the animator straight into a state. The layer matters: the punches play on layer 1, the
  // kicks and hit reactions on layer 0.
  auto state = [](const char* s, int layer) {
    return [s, layer](Player& p) { p.m_Animator->Play(s, layer, 0.0f); };
  };
  auto airborne = [](Player& p) { p.m_ThirdPersonController->Grounded = false; };
  auto grabbed = [](Player& p) { p.Grabbed = true; };
  const Case cases[] = {
      {"punch during a hit reaction", state("Impact3", 0), &Player::Punch, "Punch"},
      {"punch while stopped", [](Player& p) { p.CantMove(); }, &Player::Punch, "Punch"},
      {"kick in the air", airborne, &Player::Kick, "Kick"},
      {"uppercut in the air", airborne, &Player::Uppercut, "Uppercut"},
      {"jump kick in the air", airborne, &Player::KickJump, "KickJump"},
      {"dodge in the air", airborne, &Player::Dodge, "Dodge"},
      {"kick while holding", grabbed, &Player::Kick, "Kick"},
      {"uppercut while holding", grabbed, &Player::Uppercut, "Uppercut"},
      {"jump kick while holding", grabbed, &Player::KickJump, "KickJump"},
      {"dodge while holding", grabbed, &Player::Dodge, "Dodge"},
      {"roll during the punch", state("Punch", 1), &Player::Dodge, "Dodge"},
      {"roll during the other punch", state("Punch 1", 1), &Player::Dodge, "Dodge"},
      {"roll during the kick", state("Kick", 0), &Player::Dodge, "Dodge"},
      {"roll during the jump kick", state("KickJump", 0), &Player::Dodge, "Dodge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FightRig r;
    // An AI fighter rolls even while slowed or stopped, so the dodge refusals are its own.
    Player* p = r.Fighter(false, {0, 0, 0});
    r.Settle();
    // No frame runs between the setup and the action, since a frame could undo the setup, for
    // example by finding the ground again.
    c.setUp(*p);
    (p->*c.action)();
    EXPECT_FALSE(p->m_Animator->GetTrigger(c.trigger));
    // A refused roll must not leave the fighter invulnerable.
    EXPECT_FALSE(p->IFrames);
  }
}

// A human needs to be both unslowed and free to move, while an AI fighter rolls in each
// combination tried here. A refused roll must also make no sound.
TEST(Attacks, HumanRollsOnlyWhenFreeAndAiAlways) {
  struct Case {
    bool human;
    bool slowed;
    bool canMove;
    bool rolls;
  };
  const Case cases[] = {{true, false, true, true},   {true, true, true, false},
                        {true, false, false, false}, {false, false, true, true},
                        {false, true, true, true},   {false, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "human " << c.human << " slowed " << c.slowed << " canMove " << c.canMove);
    FightRig r;
    Player* p = r.Fighter(c.human, {0, 0, 0});
    r.Settle();
    p->Slowed = c.slowed;
    p->m_ThirdPersonController->CanMove = c.canMove;
    // Counted beforehand because a roll is recognised by one more sound object in the world.
    const int sounds = r.CountNamed("DodgeSound");
    p->Dodge();
    EXPECT_EQ(p->IFrames, c.rolls);
    EXPECT_EQ(p->m_Animator->GetTrigger("Dodge"), c.rolls);
    EXPECT_EQ(p->DistanceMode, 0);
    EXPECT_EQ(r.CountNamed("DodgeSound"), sounds + (c.rolls ? 1 : 0));
  }
}

// An AI fighter is used because being slowed or stopped does not hold back its roll, which leaves
// the knock-out or the ragdoll as the reason for the refusal.
TEST(Attacks, KnockedOutOrRagdolledFighterNeverRolls) {
  for (bool dead : {true, false}) {
    SCOPED_TRACE(dead ? "dead" : "ragdolled");
    FightRig r;
    Player* p = r.Fighter(false, {0, 0, 0});
    r.Settle();
    if (dead)
      p->Death(nullptr, -1);
    else
      p->RagdollOn();
    // Forced, so that the refusal cannot come from the fighter having left the ground.
    p->m_ThirdPersonController->Grounded = true;
    p->Dodge();
    EXPECT_FALSE(p->IFrames);
  }
}

// These are the calls the attack clips make. Both punches share box 0 but show different effects,
// the left one 1 and the right one 0, so box and effect numbers must not be taken for one another.
TEST(Stamina, HitBoxSwitchesArmTheirBoxShowTheirEffectAndCharge) {
  struct Case {
    Action op;
    int box;
    int effect;
    float cost;
  };
  const Case cases[] = {{&Player::LeftPunchCol, 0, 1, 5},
                        {&Player::RightPunchCol, 0, 0, 5},
                        {&Player::KickCol, 1, 4, 40},
                        {&Player::KickJumpCol, 2, 3, 40},
                        {&Player::UppercutCol, 3, 2, 40}};
  for (const Case& c : cases) {
    // Box and effect as two digits: 14 is the kick, with box 1 and effect 4.
    SCOPED_TRACE(c.box * 10 + c.effect);
    FightRig r;
    Player* p = r.Fighter(true, {0, 0, 0});
    r.Settle();
    for (auto& fx : p->PunchEffect) ASSERT_FALSE(fx->activeSelf());
    // Switched on by hand so that spending can be seen to interrupt regeneration and start the
    // delay.
    p->IsStaminaRegen = true;
    (p->*c.op)();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FightRig::BoxArmed(p, i), i == c.box) << i;
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(p->PunchEffect[static_cast<size_t>(i)]->activeSelf(), i == c.effect) << i;
    EXPECT_FLOAT_EQ(p->Stamina, 100 - c.cost);
    EXPECT_FALSE(p->IsStaminaRegen);
    EXPECT_TRUE(p->IsRunning(p->StaminaRecoverDelay));
    p->OffHitBoxes();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(FightRig::BoxArmed(p, i));

    // The cost floors at 0.
    p->Stamina = c.cost - 1;
    (p->*c.op)();
    // With 4 left and a cost of 5 the result is 0, not -1.
    EXPECT_FLOAT_EQ(p->Stamina, 0.0f);
  }
}

// These charge without arming a box. From 1 each of them would go below zero, so each has to apply
// the floor itself.
TEST(Stamina, FixedCostsFloorAtZero) {
  struct Case {
    Action op;
    float cost;
  };
  for (const Case& c : {Case{&Player::StaminaPunch, 5}, Case{&Player::StaminaKick, 40},
                        Case{&Player::StaminaUppercut, 40}, Case{&Player::StaminaDodge, 10}}) {
    SCOPED_TRACE(c.cost);
    FightRig r;
    Player* p = r.Fighter(true, {0, 0, 0});
    r.Settle();
    (p->*c.op)();
    EXPECT_FLOAT_EQ(p->Stamina, 100 - c.cost);
    p->Stamina = 1;
    (p->*c.op)();
    EXPECT_FLOAT_EQ(p->Stamina, 0.0f);
  }
}

// The punch and the kick one second later leave 100 - 5 - 40 = 55. At 1.45 s after the kick the
// punch's own delay would have ended long ago, so regeneration still being off shows that the kick
// restarted the wait.
TEST(Stamina, EverySpendingRestartsTheWaitAndRegenerationEndsAtExactly100) {
  FightRig r;
  Player* p = r.Fighter(true, {0, 0, 0});
  r.Settle();
  p->StaminaPunch();
  r.tw.StepSeconds(1.0f, kDt);
  EXPECT_FALSE(p->IsStaminaRegen);
  p->StaminaKick();
  EXPECT_FLOAT_EQ(p->Stamina, 55.0f);
  r.tw.StepSeconds(1.45f, kDt);
  EXPECT_FALSE(p->IsStaminaRegen) << "1.5 s after the second spending, not the first";
  EXPECT_FLOAT_EQ(p->Stamina, 55.0f);
  r.tw.StepSeconds(0.1f, kDt);
  EXPECT_TRUE(p->IsStaminaRegen);
  EXPECT_GT(p->Stamina, 55.0f);

  // From 0, 80 per second: 1.25 s to full, never above.
  p->Stamina = 0;
  // 74 frames add 74 * 80 / 60, about 98.7; two more would reach 101.3, so the value has to be cut
  // at 100.
  r.tw.Step(74, kDt);
  EXPECT_LT(p->Stamina, 100.0f);
  EXPECT_GT(p->Stamina, 97.0f);
  r.tw.Step(2, kDt);
  EXPECT_FLOAT_EQ(p->Stamina, 100.0f);
  r.tw.Step(30, kDt);
  EXPECT_FLOAT_EQ(p->Stamina, 100.0f);
}

// When several flags are set the first in the order kick, jump kick, uppercut decides; none of
// them means a punch, 0.
TEST(HitBox, KindOfHitFollowsTheFlagsInOrder) {
  struct Case {
    bool kick, kickJump, uppercut;
    int type;
  };
  const Case cases[] = {{false, false, false, 0}, {true, false, false, 1}, {false, true, false, 2},
                        {false, false, true, 3},  {true, true, true, 1},   {false, true, true, 2},
                        {true, false, true, 1}};
  testing::TestWorld tw(RegisterAllTypes);
  for (const Case& c : cases) {
    auto* box = tw.Make("Box").AddComponent<HitBoxDmg>();
    box->Kick = c.kick;
    box->KickJump = c.kickJump;
    box->Uppercut = c.uppercut;
    // The flags are set after the component was added, so a frame runs before the kind is read.
    tw.Step();
    EXPECT_EQ(box->typeHit(), c.type) << c.kick << c.kickJump << c.uppercut;
  }
}

// In the templates a box's index equals its kind of hit. Other tests here pick boxes by these
// numbers, so reordering them breaks those tests too.
TEST(HitBox, TemplateBoxesCarryTheirAttackerAndKind) {
  FightRig r;
  Player* p = r.Fighter(false, {0, 0, 0});
  r.Settle();
  const int kinds[] = {0, 1, 2, 3};
  for (int i = 0; i < 4; ++i) {
    HitBoxDmg* box = FightRig::Box(p, i);
    ASSERT_NE(box, nullptr) << i;
    EXPECT_EQ(box->PlayerObj.get(), &p->object());
    EXPECT_EQ(box->typeHit(), kinds[i]);
    EXPECT_GT(box->Damage, 0);
  }
}

// Both victims stand equally far to each side within reach, so either may be the one hit. The test
// asks only that exactly one loses health and that the total drops by a single blow.
TEST(HitBox, PunchHurtsOneVictimOncePerSwingWithAHitStop) {
  FightRig r;
  Player* a = r.Fighter(true, {0, 0, 0});
  Player* v1 = r.Fighter(true, {-0.25f, 0, 0.8f}, 180);
  Player* v2 = r.Fighter(true, {0.25f, 0, 0.8f}, 180);
  r.Settle();
  const int sparks = r.CountNamed("HitFx");
  a->LeftPunchCol();
  r.tw.Step(2, kDt);
  // Taken from the template, so changing the punch's damage does not break the test.
  const float dmg = static_cast<float>(FightRig::Box(a, 0)->Damage);
  EXPECT_EQ((v1->HP == 100 - dmg) + (v2->HP == 100 - dmg), 1) << v1->HP << " " << v2->HP;
  EXPECT_EQ(v1->HP + v2->HP, 200 - dmg);
  EXPECT_FALSE(FightRig::BoxArmed(a, 0)) << "one hit per activation";
  EXPECT_EQ(r.CountNamed("HitFx"), sparks + 1);
  // The hit stop slows the animation almost to a standstill instead of stopping it.
  EXPECT_FLOAT_EQ(a->m_Animator->speed, 0.01f);
  EXPECT_FALSE(v1->Dead || v2->Dead);
  EXPECT_FALSE(FightRig::BonesPhysical(v1) || FightRig::BonesPhysical(v2))
      << "a punch does not knock down";
  r.tw.Step(10, kDt);
  EXPECT_EQ(v1->HP + v2->HP, 200 - dmg) << "the box stays off";
}

// A blow that meets an invulnerable fighter is not used up: the box stays on for the rest of the
// swing and there is no hit stop.
TEST(HitBox, InvulnerableVictimLeavesTheBoxArmedAndTheAttackerUnpaused) {
  FightRig r;
  r.Duel(true, true);
  r.victim->IFrames = true;
  r.attacker->LeftPunchCol();
  r.tw.Step(3, kDt);
  EXPECT_FLOAT_EQ(r.victim->HP, 100.0f);
  EXPECT_TRUE(FightRig::BoxArmed(r.attacker, 0));
  EXPECT_FLOAT_EQ(r.attacker->m_Animator->speed, 1.0f);
  EXPECT_FALSE(FightRig::Box(r.attacker, 0)->pausing());
}

// The tag alone makes an object count as hit. The post is kinematic so that it stays at punch
// height instead of falling.
TEST(HitBox, HittableObjectWithoutFighterStopsTheBoxWithoutDamage) {
  FightRig r;
  Player* a = r.Fighter(true, {0, 0, 0});
  SceneObject& post = r.tw.Make("Post");
  post.setTag("Hittable");
  post.setPosition({0, 1.3f, 0.8f});
  post.AddComponent<PhysicsBody>()->IsKinematic = true;
  post.AddComponent<BoxCollider>()->Size = {0.3f, 0.3f, 0.3f};
  r.Settle();
  a->RightPunchCol();
  r.tw.Step(2, kDt);
  EXPECT_FALSE(FightRig::BoxArmed(a, 0));
  EXPECT_FLOAT_EQ(a->m_Animator->speed, 0.01f);
}

// A punch only hurts, but these three turn the victim into a ragdoll. The uppercut has to lift it
// twice as far as the kicks do in the same 0.3 s.
TEST(HitBox, KicksAndUppercutsKnockDownAndFlingTheVictim) {
  struct Case {
    Action col;
    int box;
    float minRise;
  };
  for (const Case& c : {Case{&Player::KickCol, 1, 0.3f}, Case{&Player::KickJumpCol, 2, 0.3f},
                        Case{&Player::UppercutCol, 3, 0.6f}}) {
    SCOPED_TRACE(c.box);
    FightRig r;
    r.Duel(true, true, 0.85f);
    PhysicsBody* body = r.victim->BodyBone();
    ASSERT_NE(body, nullptr);
    // Measured before the blow, so the rise does not depend on the height of the bone.
    const float y0 = body->object().position().y;
    (r.attacker->*c.col)();
    r.tw.Step(2, kDt);
    EXPECT_LT(r.victim->HP, 100.0f);
    EXPECT_TRUE(FightRig::BonesPhysical(r.victim));
    // The animator must be off, or it would pull the bones back into its pose against the physics.
    EXPECT_FALSE(r.victim->m_Animator->enabled());
    r.tw.StepSeconds(0.3f, kDt);
    EXPECT_GT(body->object().position().y - y0, c.minRise);
    const Vec3 flat{body->object().position().x, 0, body->object().position().z};
    EXPECT_GT(flat.z, 0.85f) << "pushed along the attacker's forward";
    EXPECT_LE(body->angularVelocity().Length(), 7.01f) << "the spin saturates at the cap";
  }
}

// A punch slows only the attacker's animation; a jump kick also disables the fighter and its
// controller, which must both return afterwards.
TEST(HitBox, HitStopLastsItsTimeInScaledTime) {
  struct Case {
    Action col;
    float pause;
    bool freezesAttacker;
  };
  for (const Case& c :
       {Case{&Player::LeftPunchCol, 0.1f, false}, Case{&Player::KickJumpCol, 0.2f, true}}) {
    SCOPED_TRACE(c.pause);
    FightRig r;
    r.Duel(true, true, 0.85f);
    r.tw->time().timeScale = 0.5f;
    (r.attacker->*c.col)();
    r.tw.Step(2, kDt);
    ASSERT_TRUE(FightRig::Box(r.attacker, c.col == &Player::LeftPunchCol ? 0 : 2)->pausing());
    EXPECT_FLOAT_EQ(r.attacker->m_Animator->speed, 0.01f);
    EXPECT_EQ(r.attacker->enabled(), !c.freezesAttacker);
    EXPECT_EQ(r.attacker->m_ThirdPersonController->enabled(), !c.freezesAttacker);
    // At half speed the pause takes twice its length in real time.
    r.tw.StepSeconds(c.pause * 2 - 0.05f, kDt);
    // For the 0.1 s pause the real length is 0.2 s. The two frames and 0.15 s make about 0.18 s,
    // still inside; another 0.08 s gives about 0.26 s, safely past the end.
    EXPECT_FLOAT_EQ(r.attacker->m_Animator->speed, 0.01f);
    r.tw.StepSeconds(0.08f, kDt);
    EXPECT_FLOAT_EQ(r.attacker->m_Animator->speed, 1.0f);
    EXPECT_TRUE(r.attacker->enabled());
    EXPECT_TRUE(r.attacker->m_ThirdPersonController->enabled());
  }
}

// The jump kick's hit stop disables the attacker's components and has to enable them again, even
// if the attacker is switched off or knocked out meanwhile. A fighter that lost its last life must
// stay disabled, so the end of the pause may not enable it blindly.
TEST(HitBox, HitStopIsUndoneWhenTheAttackerGoesAwayButNeverRevivesAnEliminatedOne) {
  enum What { kDeactivated, kEliminated, kKnockedOutWithLivesLeft };
  for (What what : {kDeactivated, kEliminated, kKnockedOutWithLivesLeft}) {
    SCOPED_TRACE(what);
    FightRig r;
    r.Duel(false, true, 0.85f);
    Player* a = r.attacker;
    a->KickJumpCol();
    r.tw.Step(2, kDt);
    ASSERT_FALSE(a->enabled());
    ASSERT_FALSE(a->m_ThirdPersonController->enabled());
    if (what == kDeactivated) {
      a->object().SetActive(false);  // a respawn or a kill volume
      // Checked without stepping a frame: deactivation itself ends the hit stop.
      EXPECT_FLOAT_EQ(a->m_Animator->speed, 1.0f);
      a->object().SetActive(true);
      r.tw.StepSeconds(0.5f, kDt);
      EXPECT_TRUE(a->enabled());
      EXPECT_TRUE(a->m_ThirdPersonController->enabled());
    } else {
      // With 1 life the knock-out is final; with 3 the fighter carries on.
      a->Lives = what == kEliminated ? 1 : 3;
      a->Death(nullptr, -1);
      // Longer than the jump kick's 0.2 s pause, so the pause would have ended by itself in this
      // time.
      r.tw.StepSeconds(0.3f, kDt);
      EXPECT_FLOAT_EQ(a->m_Animator->speed, 1.0f);
      EXPECT_EQ(a->enabled(), what != kEliminated);
    }
    EXPECT_FALSE(FightRig::Box(a, 2)->pausing());
  }
}

// Runs the whole chain instead of calling the switches directly: the action sets a trigger, the
// animator plays the clip, and the clip's events arm the box, charge stamina and finally free the
// fighter. Renaming a method that the clips call would break it here.
TEST(HitBox, ClipEventsOfEachAttackReachTheFighter) {
  struct Case {
    Action action;
    int box;
    float cost;
  };
  for (const Case& c : {Case{&Player::Punch, 0, 5}, Case{&Player::Kick, 1, 40},
                        Case{&Player::KickJump, 2, 40}, Case{&Player::Uppercut, 3, 40}}) {
    SCOPED_TRACE(c.box);
    FightRig r;
    Player* p = r.Fighter(false, {0, 0, 0});
    r.Settle();
    (p->*c.action)();
    bool armed = false;
    // Waits at most 90 frames, 1.5 s, and stops at the first armed one, so the charge is read
    // before regeneration can begin.
    for (int i = 0; i < 90 && !armed; ++i) {
      r.tw.Step(1, kDt);
      armed = FightRig::BoxArmed(p, c.box);
    }
    EXPECT_TRUE(armed) << "the clip switched its box on";
    EXPECT_FLOAT_EQ(p->Stamina, 100 - c.cost);
    r.tw.StepSeconds(1.5f, kDt);
    // No other fighter is in the rig to be hit, so it is the clip that has to switch the box off.
    EXPECT_FALSE(FightRig::BoxArmed(p, c.box)) << "and off again";
    EXPECT_TRUE(p->m_ThirdPersonController->CanMove) << "the clip's end frees the fighter";
  }
}

// Dodge itself makes the fighter invulnerable at once, but the charge of 10 and the end of the
// invulnerability come from the roll clip. If the clip lost its events the fighter would stay
// invulnerable.
TEST(HitBox, RollClipChargesAndEndsTheInvulnerability) {
  FightRig r;
  Player* p = r.Fighter(true, {0, 0, 0});
  r.Settle();
  p->Dodge();
  ASSERT_TRUE(p->IFrames);
  r.tw.Step(3, kDt);
  EXPECT_TRUE(p->m_Animator->IsState(1, "DodgeRoll"));
  EXPECT_FLOAT_EQ(p->Stamina, 90.0f);
  EXPECT_TRUE(p->MoveForward);
  r.tw.StepSeconds(1.2f, kDt);
  EXPECT_FALSE(p->IFrames);
  EXPECT_TRUE(p->m_ThirdPersonController->CanMove);
  // The fighter started at the origin facing along z, so this is the distance covered by the roll.
  EXPECT_GT(p->object().position().z, 2.0f) << "the roll glides forward";
}

}  // namespace
}  // namespace ka
