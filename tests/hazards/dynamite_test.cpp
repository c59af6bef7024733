// Dynamite from the shipped template: lighting by blows and impacts, one explosion, the blast's
// damage, pushes and slow motion, and its 0.2 s life.
#include <gtest/gtest.h>

#include <algorithm>

#include "economy/saved_keys.h"
#include "fighters/fight_rig.h"
#include "hazards/dynamite.h"
#include "hazards/explosion.h"
#include "hazards/hit_physic.h"
#include "hazards/slowmo.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/post_effect_volume.h"

namespace ka {
namespace {

using fight::FightRig;
using fight::kDt;

// Sets off the shipped dynamite in a small fight rig and checks what it does to its surroundings.
// A test spawns a charge, lets the scene settle, lights the charge directly, by a punch or by an
// impact, steps simulated time and then reads health, positions and flags. The helper takes the
// blast pointer at spawn, because the explosion detaches the blast from the charge and switches
// the charge off. Most tests shorten the burn time before lighting, so the steps that follow are
// counted from a known moment. Each rig serves a single case, so loops over cases build a new one
// every time.
struct Charge {
  Charge(FightRig& r, Vec3 at) {
    object = r.tw->scenes().Spawn("dynamite", at, Quat::Identity());
    EXPECT_NE(object, nullptr);
    dynamite = object->GetComponent<Dynamite>();
    blast = dynamite->Explosion.get();
  }
  SceneObject* object;
  Dynamite* dynamite;
  SceneObject* blast;
};

// Puts both the time scale and the fixed step back after a blast that may have slowed the world.
void NormalTime(FightRig& r) {
  r.tw->time().timeScale = 1;
  r.tw->time().fixedDeltaTime = 0.02f;
}

TEST(Dynamite, SeveralLightingsExplodeOnceBurnTimeAfterTheFirst) {
  FightRig r;
  Charge c(r, {0, 0.2f, 0});
  r.Settle();
  const float burn = c.dynamite->TimeToExplode;
  ASSERT_FALSE(c.dynamite->Wick->activeSelf());
  ASSERT_FALSE(c.blast->activeSelf());
  c.dynamite->Activate();
  EXPECT_TRUE(c.dynamite->Wick->activeSelf());
  r.tw.StepSeconds(1.0f, kDt);
  c.dynamite->Activate();
  // Brings the clock to 0.05 s before the first countdown ends; the 0.1 s below carries it to 0.05
  // s past. Had the second lighting restarted the countdown, the blast would come almost a second
  // later and the check would fail.
  r.tw.StepSeconds(burn - 1.0f - 0.05f, kDt);
  EXPECT_FALSE(c.blast->activeSelf());
  EXPECT_TRUE(c.object->activeSelf());
  r.tw.StepSeconds(0.1f, kDt);
  EXPECT_TRUE(c.blast->activeSelf());
  EXPECT_EQ(c.blast->parent(), nullptr) << "the blast is detached where it was";
  EXPECT_FALSE(c.object->activeSelf());
  EXPECT_FALSE(c.dynamite->lit()) << "the second countdown ended with the charge";
  // Runs well past the moment at which the second lighting's own countdown would have ended.
  r.tw.StepSeconds(burn + 1, kDt);
  EXPECT_FALSE(c.object->activeSelf());
}

TEST(Dynamite, BlastLivesForATenthOfASecondTwice) {
  FightRig r;
  Charge c(r, {0, 0.2f, 0});
  r.Settle();
  c.dynamite->TimeToExplode = 0.1f;
  c.dynamite->Activate();
  // The blast is now about 0.05 s old and still active. After the next 0.25 s it is about 0.3 s
  // old, beyond its 0.2 s life.
  r.tw.StepSeconds(0.15f, kDt);
  ASSERT_TRUE(c.blast->activeSelf());
  auto* collider = c.blast->GetComponent<Collider>();
  EXPECT_TRUE(collider->enabled());
  r.tw.StepSeconds(0.25f, kDt);
  EXPECT_FALSE(collider->enabled());
  EXPECT_TRUE(c.blast->activeSelf()) << "the spent blast stays";
}

TEST(Dynamite, BlastHurtsEveryFighterInsideOnceInvulnerableOrNot) {
  FightRig r;
  // Three fighters stand 1.5 m from the charge on different sides, and one stands 12 m away as the
  // control.
  Player* near = r.Fighter(false, {1.5f, 0, 0});
  Player* rolling = r.Fighter(false, {-1.5f, 0, 0});
  Player* weak = r.Fighter(false, {0, 0, 1.5f});
  Player* far = r.Fighter(false, {0, 0, 12});
  Charge c(r, {0, 0.2f, 0});
  r.Settle();
  rolling->IFrames = true;
  // Exactly the damage of one blast: 100 falls to 60 for the others, and 40 falls to 0, which must
  // count as death.
  weak->HP = 40;
  c.dynamite->TimeToExplode = 0.1f;
  c.dynamite->Activate();
  // Taken before the explosion, so the later comparison measures only the throw.
  const float x0 = near->BodyBone()->object().position().x;
  r.tw.StepSeconds(0.5f, kDt);
  EXPECT_FLOAT_EQ(near->HP, 60.0f);
  EXPECT_FLOAT_EQ(rolling->HP, 60.0f) << "invulnerability frames do not protect";
  EXPECT_TRUE(weak->Dead);
  EXPECT_FLOAT_EQ(weak->HP, 0.0f);
  EXPECT_EQ(weak->Lives, 4);
  EXPECT_FALSE(r.tw->ensureSystem<PrefsStore>().HasKey(keys::kCoins)) << "nobody is credited";
  EXPECT_FLOAT_EQ(far->HP, 100.0f);
  for (Player* p : {near, rolling, weak}) EXPECT_TRUE(FightRig::BonesPhysical(p));
  EXPECT_FALSE(FightRig::BonesPhysical(far));
  EXPECT_GT(near->BodyBone()->object().position().x, x0 + 0.3f) << "thrown away from the centre";
  // A further second shows that the fighter takes no second hit, from the blast or from lying near
  // it.
  r.tw.StepSeconds(1.0f, kDt);
  EXPECT_FLOAT_EQ(near->HP, 60.0f) << "once";
}

TEST(Dynamite, FighterArrivingAfterTheBlastsLifeIsUnhurt) {
  FightRig r;
  Player* late = r.Fighter(false, {0, 0, 10});
  Charge c(r, {0, 0.2f, 0});
  r.Settle();
  c.dynamite->TimeToExplode = 0.1f;
  c.dynamite->Activate();
  // The blast is about 0.25 s old here, past its life. The fighter is then put 1 m from the
  // centre, closer than the distance at which the other tests see damage.
  r.tw.StepSeconds(0.1f + 0.25f, kDt);
  late->object().setPosition({1, 0, 0});
  r.tw.StepSeconds(0.3f, kDt);
  EXPECT_FLOAT_EQ(late->HP, 100.0f);
  EXPECT_FALSE(FightRig::BonesPhysical(late));
}

TEST(Dynamite, AFighterIsFlungOnceNotAgainThroughEachOfItsBones) {
  // Standing: pushed through its body bone only. Already lying as a ragdoll (no capsule to enter
  // the volume): pushed through its bones as loose bodies.
  for (bool lying : {false, true}) {
    SCOPED_TRACE(lying ? "lying" : "standing");
    FightRig r;
    Player* p = r.Fighter(false, {1.2f, 0, 0});
    Charge c(r, {0, 0.2f, 0});
    r.Settle();
    if (lying) {
      p->RagdollOn();
      // Lets the ragdoll come to rest first, so the start position is not taken in mid-fall.
      r.tw.StepSeconds(1.5f, kDt);
    }
    PhysicsBody* body = p->BodyBone();
    const Vec3 start = body->object().position();
    c.dynamite->TimeToExplode = 0.05f;
    c.dynamite->Activate();
    float top = start.y;
    // Steps singly to catch the highest point of the flight, which a single long step would miss.
    // The lower bound below proves that there was a push; the upper bounds would be exceeded if
    // the push were added up over the bones.
    for (int i = 0; i < 90; ++i) {
      r.tw.Step(1, kDt);
      top = std::max(top, body->object().position().y);
    }
    EXPECT_GT(body->object().position().x, start.x + 0.5f) << "pushed away from the blast";
    EXPECT_LT(top - start.y, 2.0f) << "not thrown over the arena walls";
    EXPECT_LT(body->object().position().x, 8.0f);
  }
}

TEST(Dynamite, BlastPushesLooseBodiesButNotKinematicOnes) {
  FightRig r;
  Charge c(r, {0, 0.2f, 0});
  auto box = [&](Vec3 at, bool kinematic) {
    SceneObject& o = r.tw.Make("Box");
    o.setPosition(at);
    auto* b = o.AddComponent<PhysicsBody>();
    b->IsKinematic = kinematic;
    // The kinematic box hangs at its height without gravity, while the loose one rests on the
    // floor: its centre is at 0.2 m and it is 0.4 m tall.
    b->UseGravity = !kinematic;
    o.AddComponent<BoxCollider>()->Size = {0.4f, 0.4f, 0.4f};
    return b;
  };
  PhysicsBody* loose = box({1.5f, 0.2f, 0}, false);
  PhysicsBody* fixed = box({-1.5f, 0.6f, 0}, true);
  r.Settle();
  c.dynamite->TimeToExplode = 0.1f;
  c.dynamite->Activate();
  r.tw.StepSeconds(0.3f, kDt);
  EXPECT_GT(loose->object().position().x, 1.7f);
  EXPECT_NEAR(fixed->object().position().x, -1.5f, 1e-4f);
}

TEST(Dynamite, BlastSlowsTimeWhenTheHumanIsCaughtOrHadTheCharge) {
  struct Case {
    bool humanCaught;
    bool tagged;
    bool slows;
  };
  // Either condition is enough to slow time. In the third case an AI fighter is caught by an
  // untagged charge, and time must keep its pace.
  for (const Case& k : {Case{true, false, true}, Case{false, true, true}, Case{false, false, false},
                        Case{true, true, true}}) {
    SCOPED_TRACE(::testing::Message() << k.humanCaught << k.tagged);
    FightRig r;
    r.tw.Make("PostEffects").AddComponent<PostEffectVolume>();
    Player* p = r.Fighter(k.humanCaught, {1.5f, 0, 0});
    Charge c(r, {0, 0.2f, 0});
    r.Settle();
    c.dynamite->PlayerTagged = k.tagged;
    c.dynamite->TimeToExplode = 0.1f;
    c.dynamite->Activate();
    r.tw.StepSeconds(0.5f, kDt);
    // Proves that the blast reached the fighter, so an unchanged time scale cannot come from a
    // blast that missed.
    ASSERT_LT(p->HP, 100.0f);
    EXPECT_EQ(r.tw->time().timeScale < 1.0f, k.slows);
    NormalTime(r);
  }
}

TEST(Dynamite, ABlowLightsItAndTheHumansBlowTagsIt) {
  for (bool human : {true, false}) {
    SCOPED_TRACE(human ? "human" : "AI");
    FightRig r;
    Player* a = r.Fighter(human, {0, 0, 0});
    // Placed in front of the fighter at punching height and made kinematic, so it stays there
    // until the blow.
    Charge c(r, {0, 1.3f, 0.75f});
    c.object->GetComponent<PhysicsBody>()->setIsKinematic(true);
    r.Settle();
    // Starts the punch's hit directly, without input or waiting for the animation.
    a->RightPunchCol();
    r.tw.Step(2, kDt);
    EXPECT_TRUE(c.dynamite->lit());
    EXPECT_TRUE(c.dynamite->Wick->activeSelf());
    EXPECT_EQ(c.dynamite->PlayerTagged, human);
  }
}

TEST(Dynamite, StrikingSomethingAtBulletSpeedLightsIt) {
  struct Case {
    float speed;
    bool lights;
  };
  for (const Case& k : {Case{12, true}, Case{1.5f, false}}) {
    SCOPED_TRACE(k.speed);
    FightRig r;
    SceneObject& wall = r.tw.Make("Wall");
    wall.setPosition({3, 1, 0});
    // Half a metre thick around x = 3, so its near face is at 2.75 m. The 2.4 m used below allows
    // for the size of the charge itself.
    wall.AddComponent<BoxCollider>()->Size = {0.5f, 2, 4};
    Charge c(r, {0, 0.25f, 0});
    r.tw.Step(1, kDt);
    auto* body = c.object->GetComponent<PhysicsBody>();
    // Without gravity the charge flies level, so a slow one reaches the wall instead of stopping
    // on the floor.
    body->setUseGravity(false);
    body->setVelocity({k.speed, 0, 0});
    bool touched = false;
    // Ends early once the charge is lit; the slow case runs all its steps. Reaching the wall is
    // checked separately, as an unlit charge would prove nothing if it had never struck.
    for (int i = 0; i < 150 && !c.dynamite->lit(); ++i) {
      r.tw.Step(1, kDt);
      touched = touched || c.object->position().x > 2.4f;
    }
    EXPECT_TRUE(touched) << "it reached the wall";
    EXPECT_EQ(c.dynamite->lit(), k.lights);
  }
}

}  // namespace
}  // namespace ka
