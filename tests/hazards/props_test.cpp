// Hittable and breakable props, debris, cars and their loop.
#include <gtest/gtest.h>

#include <algorithm>

#include "economy/rewards.h"
#include "economy/saved_keys.h"
#include "fighters/hit_box_dmg.h"
#include "fighters/ragdoll.h"
#include "hazards/car_hit.h"
#include "hazards/car_loop_mover.h"
#include "hazards/debris_off.h"
#include "hazards/explosion.h"
#include "hazards/hit_physic.h"
#include "hazards/props_break.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/prefs/prefs_store.h"
#include "testkit/still_arena.h"

namespace ka {
namespace {

using testing::kDt;
using testing::StillArena;

// A loose prop in a small world, floating (no gravity) so that its velocity stays as set.
struct FloatingProp {
  // The members build on each other in declaration order: the object needs the world, and the body
  // needs the object. Reordering them would use something not yet constructed.
  testing::TestWorld tw{RegisterAllTypes};
  SceneObject& o = tw.Make("Prop");
  PhysicsBody* body = o.AddComponent<PhysicsBody>();
  HitPhysic* hit = nullptr;
  // The collider goes on before HitPhysic, and one step then runs, so a test starts with
  // components that have already been through a frame and a body that is still at rest.
  FloatingProp() {
    body->setUseGravity(false);
    o.AddComponent<SphereCollider>();
    hit = o.AddComponent<HitPhysic>();
    tw.Step(1, kDt);
  }
};

// The cases sit on both sides of 5: 4.99 is no bullet and exactly 5 is one, so the comparison must
// include the threshold. The case at 0 checks that a resting prop reports a zero direction instead
// of the NaN that dividing by its speed would give.
TEST(HitPhysic, BulletFromSpeedExactlyAtTheThreshold) {
  struct Case {
    float speed;
    bool bullet;
  };
  for (const Case c : {Case{0, false}, Case{4.99f, false}, Case{5, true}, Case{7.9f, true}}) {
    SCOPED_TRACE(c.speed);
    FloatingProp p;
    p.body->setVelocity({0, 0, c.speed});
    // Calling both checks by hand measures the velocity just set, with no step in between that
    // could alter it.
    p.hit->CheckSpeed();
    p.hit->CheckDirection();
    EXPECT_FLOAT_EQ(p.hit->Speed, c.speed);
    EXPECT_EQ(p.hit->Bullet, c.bullet);
    EXPECT_EQ(p.hit->direction(), (c.speed > 0 ? Vec3{0, 0, 1} : Vec3{}));
  }
  // The frame update measures on its own.
  FloatingProp p;
  // The length is sqrt(9 + 16) = 5, just enough for a bullet, and the x part of the direction is 3
  // / 5 = 0.6.
  p.body->setVelocity({3, 0, 4});
  p.tw.Step(1, kDt);
  EXPECT_TRUE(p.hit->Bullet);
  EXPECT_NEAR(p.hit->direction().x, 0.6f, 1e-4f);
}

TEST(HitPhysic, ABlowPopsThePropUpAndAwayAndRemembersTheHitter) {
  FloatingProp p;
  SceneObject& fighter = p.tw.Make("Fighter");
  fighter.setEulerAngles({0, 90, 0});  // facing +x, right is -z
  // The hitter is a bare object with no Player on it. With its forward along +x, the whole
  // horizontal push must appear in x, and any sideways part would show in z.
  p.hit->ImpulseByHit(&fighter);
  EXPECT_EQ(p.hit->HittedCharacter.get(), &fighter);
  const Vec3 v = p.body->velocity();
  EXPECT_NEAR(v.y, 6.0f, 1e-3f);
  EXPECT_NEAR(v.x, 15.0f, 1e-3f);
  EXPECT_NEAR(v.z, 0.0f, 1e-3f);
  EXPECT_GT(p.body->angularVelocity().Length(), 1.0f);
}

// Striking the first AI fighter with "Crate 1" moving at `speed` along +z, as the contact of the
// physics step would.
struct Strike {
  // The arena comes first because the references below point into it and are bound in this order.
  StillArena a;
  Player& victim = *a.ai[0];
  SceneObject& crate = a.Named("Crate 1");
  HitPhysic& hit = *crate.GetComponent<HitPhysic>();
  // Speed, Bullet and direction are refreshed by hand, since no step runs between setting the
  // velocity and the contact. For the same reason, several calls in a row all fall into one
  // physics step. Without another object the contact is with the victim's own root object.
  void At(float speed, SceneObject* other = nullptr) {
    auto* body = crate.GetComponent<PhysicsBody>();
    body->setVelocity({0, 0, speed});
    hit.CheckSpeed();
    hit.CheckDirection();
    Collision c;
    c.object = other ? other : &victim.object();
    hit.OnCollisionEnter(c);
  }
  Vec3 BoneVelocity() { return victim.BodyBone()->velocity(); }
};

TEST(HitPhysic, ABulletHurtsByItsSpeedKnocksDownAndBreaks) {
  Strike s;
  // Twice 7.9 is 15.8, truncated to 15, which leaves 100 - 15 = 85 HP. Rounding to the nearest
  // would leave 84.
  s.At(7.9f);
  EXPECT_FLOAT_EQ(s.victim.HP, 85.0f) << "twice the speed, truncated";
  EXPECT_FALSE(s.victim.object().GetComponent<CapsuleMover>()->enabled()) << "a ragdoll";
  EXPECT_GT(s.BoneVelocity().z, 1.0f) << "pushed along the prop's way";
  EXPECT_FALSE(s.crate.activeSelf());
  SceneObject& broken = s.a.Named("Broken");
  EXPECT_TRUE(broken.activeInHierarchy());
  // The pieces have to be detached from the crate: as a child of an inactive object they would be
  // inactive in the hierarchy too.
  EXPECT_EQ(broken.parent(), nullptr);
}

TEST(HitPhysic, ThroughTheBodyCollisionObjectToo) {
  Strike s;
  // The contact names the fighter's separate collision object, not its root, and must still lead
  // to the same fighter. The damage is 2 * 6 = 12.
  s.At(6.0f, s.victim.Collision.get());
  EXPECT_FLOAT_EQ(s.victim.HP, 88.0f);
}

TEST(HitPhysic, NoStrikeBelowBulletSpeedOrOnAnInvulnerableFighter) {
  // Each case has just one reason to fail: the slow prop meets a vulnerable fighter, and the
  // invulnerable fighter meets a prop well above bullet speed.
  for (bool iframes : {false, true}) {
    SCOPED_TRACE(iframes ? "invulnerable" : "slow");
    Strike s;
    s.victim.IFrames = iframes;
    s.At(iframes ? 12.0f : 4.9f);
    EXPECT_FLOAT_EQ(s.victim.HP, 100.0f);
    EXPECT_TRUE(s.victim.object().GetComponent<CapsuleMover>()->enabled());
    EXPECT_TRUE(s.crate.activeSelf()) << "not broken";
  }
}

TEST(HitPhysic, PushForceMultiplierBelowOneCountsAsOne) {
  // Each multiplier gets an arena of its own, so no ragdoll state or earlier push carries over
  // into the velocity compared below. The crate is kept unbreakable so that breaking plays no part
  // in the result.
  auto push = [](float m) {
    Strike s;
    s.hit.Breakable = false;
    s.hit.PushForceMultiplier = m;
    s.At(8.0f);
    return s.BoneVelocity();
  };
  const Vec3 half = push(0.5f), one = push(1.0f), two = push(2.0f);
  EXPECT_LT(Distance(half, one), 1e-3f);
  // The bound asks only for clearly more than the single push, not for exactly double.
  EXPECT_GT(two.z, one.z * 1.5f);
}

TEST(HitPhysic, OneStrikePerFighterAndStepAndNoneOnceBroken) {
  // The capsule and the body-collision object of one fighter in one step: one strike.
  {
    // One strike at 10 costs 20 HP and leaves 80. If the second contact counted as well, 60 would
    // be left.
    Strike s;
    s.hit.Breakable = false;
    s.At(10.0f);
    s.At(10.0f, s.victim.Collision.get());
    EXPECT_FLOAT_EQ(s.victim.HP, 80.0f);
  }
  // Two fighters in one step: the first breaks the crate, which then strikes nobody, and the
  // debris is pushed once.
  Strike s;
  Player& second = *s.a.ai[1];
  s.At(10.0f);
  s.At(10.0f, &second.object());
  EXPECT_FLOAT_EQ(second.HP, 100.0f);
  for (auto& piece : s.hit.Debris) {
    ASSERT_TRUE(piece);
    // The debris gets one impulse of 10 along +z, so a piece of mass 2 would move at 5. A second
    // push from the second fighter's contact would double that.
    EXPECT_NEAR(piece->velocity().z, 10.0f / piece->Mass, 0.05f);
  }
}

TEST(HitPhysic, ABreakablePropNeverBreaksOnWallsOrTheFloor) {
  StillArena a;
  SceneObject& crate = a.Named("Crate 1");
  auto* body = crate.GetComponent<PhysicsBody>();
  // Into the north wall at 12 m/s, then down onto the floor at 10 m/s.
  crate.setPosition({2, 1.2f, 17});
  // At 12 the crate is far above the bullet speed of 5 when it meets the wall, so it is what the
  // crate hits, not a lack of speed, that keeps it whole.
  body->setVelocity({0, 0, 12});
  a.tw.StepSeconds(1.0f, kDt);
  crate.setPosition({2, 1.5f, 10});
  body->setVelocity({0, -10, 0});
  a.tw.StepSeconds(1.0f, kDt);
  EXPECT_TRUE(crate.activeSelf());
  EXPECT_FALSE(crate.GetComponent<HitPhysic>()->broken());
  EXPECT_LT(crate.position().z, 20.0f) << "the wall stopped it";
  EXPECT_GT(crate.position().y, 0.2f) << "the floor stopped it";
}

TEST(HitPhysic, AThrownCrateKnocksDownAFighterAndItsPlanksFadeAway) {
  StillArena a;
  Player& h = *a.human;
  Player& victim = *a.ai[0];
  a.Place(h, {0, 0, -6});
  a.Place(victim, {0, 0, -3});
  SceneObject& crate = a.Named("Crate 1");
  // The crate lies 0.75 m in front of the human, with the victim 3 m away on the same line.
  crate.setPosition(h.object().position() + Vec3{0, 0.36f, 0.75f});
  // Projectile is not assigned here, unlike in the next test, so the human has to find the crate
  // by itself.
  a.tw.Step(6, kDt);
  h.Grab();
  ASSERT_TRUE(h.Grabbed);
  a.tw.Step(3, kDt);
  h.ThrowProjectile();
  a.tw.StepSeconds(0.6f, kDt);
  EXPECT_LT(victim.HP, 100.0f);
  // The speed at contact comes out of the simulation, so only a range is checked. At twice the
  // speed in damage, a single strike that leaves more than 70 HP came in below 15.
  EXPECT_GT(victim.HP, 70.0f);
  EXPECT_FALSE(victim.object().GetComponent<CapsuleMover>()->enabled());
  EXPECT_FALSE(crate.activeSelf()) << "broke on the fighter";
  auto* hit = crate.GetComponent<HitPhysic>();
  for (auto& piece : hit->Debris) EXPECT_TRUE(piece && piece->object().activeInHierarchy());
  // This makes 1.8 s since the throw. The pieces cannot be older than that, so even the shortest
  // random lifetime of 2 s has not run out.
  a.tw.StepSeconds(1.2f, kDt);
  for (auto& piece : hit->Debris) EXPECT_TRUE(piece) << "not before 2 s";
  a.tw.StepSeconds(3.5f, kDt);
  for (auto& piece : hit->Debris) EXPECT_FALSE(piece) << "gone within 5 s";
}

TEST(HitPhysic, AKnockOutWithAThrownPropPaysOnlyWhenTheHumanThrewIt) {
  for (bool humanThrows : {true, false}) {
    SCOPED_TRACE(humanThrows ? "human" : "AI");
    StillArena a;
    PrefsStore& prefs = a.tw->ensureSystem<PrefsStore>();
    // Starting from a known balance makes an unearned reward visible in the AI case, which must
    // end at exactly 500.
    prefs.SetInt(keys::kCoins, 500);
    Player& thrower = humanThrows ? *a.human : *a.ai[1];
    Player& victim = *a.ai[0];
    a.Place(thrower, {0, 0, -6});
    a.Place(victim, {0, 0, -3});
    // A bullet moves at 5 or more and so costs at least 10 HP, which makes a strike from the
    // thrown crate a knock-out whatever its exact speed.
    victim.HP = 5;
    SceneObject& crate = a.Named("Crate 1");
    crate.setPosition(thrower.object().position() + Vec3{0, 0.36f, 0.75f});
    a.tw.Step(6, kDt);
    // The crate is handed over directly, so that human and AI throwers take the same path through
    // Grab.
    thrower.Projectile = &crate;
    thrower.Grab();
    ASSERT_TRUE(thrower.Grabbed);
    a.tw.Step(3, kDt);
    // Facing the victim: a still AI fighter's controller may have turned it meanwhile.
    thrower.object().setRotation(Quat::Identity());
    thrower.ThrowProjectile();
    a.tw.StepSeconds(0.6f, kDt);
    EXPECT_TRUE(victim.Dead);
    EXPECT_EQ(prefs.GetInt(keys::kCoins, 0), humanThrows ? 500 + rewards::KillReward : 500);
  }
}

TEST(DebrisOff, RemovesAfterItsTimeOrARandomTwoToFiveSeconds) {
  testing::TestWorld tw(RegisterAllTypes);
  // Refs are held instead of pointers because the objects are destroyed during the loop. A Ref
  // then tests false, where a plain pointer would dangle.
  std::vector<Ref<SceneObject>> random;
  for (int i = 0; i < 40; ++i) {
    SceneObject& o = tw.Make("Piece");
    o.AddComponent<DebrisOff>();
    random.emplace_back(&o);
  }
  SceneObject& fixed = tw.Make("Fixed");
  fixed.AddComponent<DebrisOff>()->TimeToDest = 1.5f;
  Ref<SceneObject> fixedRef(&fixed);
  float first = -1, last = -1;
  for (float t = 0; t < 6.0f; t += 0.05f) {
    tw.Step(1, 0.05f);
    const auto left = std::count_if(random.begin(), random.end(), [](auto& r) { return !!r; });
    // The time t is taken before the step, so a removal 2.0 s into the run is recorded as 1.95.
    // The lower bound below allows for that.
    if (left < 40 && first < 0) first = t;
    if (left == 0 && last < 0) last = t;
    // Nothing is checked between 1.45 and 1.55 s, because rounding in the summed steps may shift
    // the removal at 1.5 s by one step.
    if (t < 1.45f) {
      EXPECT_TRUE(fixedRef);
    }
    if (t > 1.55f) {
      EXPECT_FALSE(fixedRef);
    }
  }
  EXPECT_GE(first, 1.95f);
  EXPECT_LE(last, 5.05f);
  // This also catches a piece that never goes: last would still be -1 and the difference negative,
  // although the upper bound above would pass.
  EXPECT_GT(last - first, 1.0f) << "lifetimes are spread";
}

TEST(PropsBreak, WhatBreaksTheScenery) {
  enum Source { kBullet, kSlowProp, kBlast, kBlow };
  struct Case {
    Source source;
    bool byPunch;
    bool breaks;
  };
  const Case cases[] = {{kBullet, false, true}, {kSlowProp, false, false}, {kBlast, false, true},
                        {kBlow, false, false},  {kBlow, true, true},       {kBlast, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "source " << c.source << " byPunch " << c.byPunch);
    testing::TestWorld tw(RegisterAllTypes);
    SceneObject& scenery = tw.Make("Vase");
    auto* pb = scenery.AddComponent<Props_Break>();
    pb->BreakByPunch = c.byPunch;
    SceneObject& broken = tw.Make("Broken", &scenery);
    broken.SetActive(false);
    pb->BreakedProp = &broken;
    // The other side, inactive so that none of its own behaviour runs.
    SceneObject& other = tw.Make("Other");
    other.SetActive(false);
    auto* col = other.AddComponent<SphereCollider>();
    switch (c.source) {
      case kBullet:
      case kSlowProp:
        // Bullet is set directly, without any velocity, so the scenery has to go by the flag.
        other.AddComponent<HitPhysic>()->Bullet = c.source == kBullet;
        break;
      case kBlast:
        other.AddComponent<Explosion>();
        break;
      case kBlow:
        other.AddComponent<HitBoxDmg>();
        break;
    }
    // Everything but the blast arrives both as a trigger and as a collision. A harmless source
    // must fail on both ways in, and for a breaking one the second call meets scenery that is
    // already broken and must change nothing.
    pb->OnTriggerEnter(*col);
    if (c.source != kBlast) {
      Collision hit;
      hit.collider = col;
      hit.object = &other;
      pb->OnCollisionEnter(hit);
    }
    EXPECT_EQ(pb->broken(), c.breaks);
    EXPECT_EQ(scenery.activeSelf(), !c.breaks);
    EXPECT_EQ(broken.activeInHierarchy(), c.breaks);
    EXPECT_EQ(broken.parent() == nullptr, c.breaks);
  }
}

TEST(PropsBreak, APunchBreaksTheVaseButNotTheFence) {
  StillArena a;
  Player& h = *a.human;
  for (const char* name : {"Vase 1", "Fence 1"}) {
    SCOPED_TRACE(name);
    SceneObject& target = a.Named(name);
    // The human stands 0.9 m from the target on its -z side. The blow is switched on and off by
    // direct calls, so the four steps in between are the whole time the fist has to make contact.
    a.Place(h, target.position() + Vec3{0, 0, -0.9f});
    h.LeftPunchCol();
    a.tw.Step(4, kDt);
    h.OffHitBoxes();
    auto* pb = target.GetComponent<Props_Break>();
    EXPECT_EQ(!target.activeSelf(), pb->BreakByPunch);
    if (pb->BreakByPunch) continue;
    // The fist did reach it: set to break by punches, the same blow breaks it.
    pb->BreakByPunch = true;
    // Two steps with the hit boxes off separate the blows, so that the second one makes a contact
    // of its own.
    a.tw.Step(2, kDt);
    h.LeftPunchCol();
    a.tw.Step(4, kDt);
    h.OffHitBoxes();
    EXPECT_FALSE(target.activeSelf());
  }
}

TEST(CarLoopMover, DrivesItsClosedLoopAtItsSpeed) {
  testing::TestWorld tw(RegisterAllTypes);
  const Vec3 corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  SceneObject& car = tw.Make("Car");
  auto* mover = car.AddComponent<CarLoopMover>();
  mover->Speed = 5;
  std::vector<float> closest(4, 1e9f);
  for (const Vec3& c : corners) {
    SceneObject& w = tw.Make("W");
    w.setPosition(c);
    mover->Waypoints.emplace_back(&w);
  }
  // The car stands on corner 0 and heads for corner 1 first, so the run begins with a full side of
  // 10 m.
  mover->StartWaypoint = 1;
  float travelled = 0;
  Vec3 last = car.position();
  for (int i = 0; i < 400; ++i) {  // 8 s: once round the 40 m loop
    tw.Step(1, 0.02f);
    travelled += Distance(car.position(), last);
    last = car.position();
    for (int k = 0; k < 4; ++k) closest[k] = std::min(closest[k], Distance(last, corners[k]));
  }
  EXPECT_NEAR(travelled, 40.0f, 0.3f);
  EXPECT_LT(Distance(car.position(), corners[0]), 0.3f) << "back where it started";
  // One step covers 5 * 0.02 = 0.1 m, so a car that really passes a corner is seen within about
  // that distance of it.
  for (float d : closest) EXPECT_LT(d, 0.11f);
  // Heading: along the loop's first side after a second of it.
  tw.StepSeconds(1.0f, 0.02f);
  EXPECT_GT(car.forward().x, 0.95f);
}

TEST(CarLoopMover, StaysPutWithoutTwoWaypoints) {
  testing::TestWorld tw(RegisterAllTypes);
  tw->log().SetCapture(true);
  SceneObject& car = tw.Make("Car");
  auto* mover = car.AddComponent<CarLoopMover>();
  SceneObject& w = tw.Make("W");
  w.setPosition({5, 0, 0});
  // The single waypoint lies 5 m away, so a car that drove to it would visibly leave the origin.
  mover->Waypoints.emplace_back(&w);
  tw.StepSeconds(1.0f, 0.02f);
  EXPECT_EQ(car.position(), Vec3{});
  bool said = false;
  for (auto& line : tw->log().captured())
    said = said || line.find("Waypoints") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST(CarHit, KnocksOutAtFullHealthAndThrowsAlongItsHeading) {
  StillArena a;
  Player& victim = *a.ai[0];
  SceneObject& car = a.Named("Car");
  // In the car's path, two metres ahead of it.
  a.Place(victim, car.position() + car.forward() * 4.0f);
  a.tw.StepSeconds(1.0f, kDt);
  EXPECT_TRUE(victim.Dead);
  EXPECT_EQ(victim.HP, 0.0f);
  EXPECT_EQ(victim.Lives, 4);
  // Thrown again while knocked out: no further life.
  auto* zone = car.GetComponent<CarHit>();
  ASSERT_NE(zone, nullptr);
  const Vec3 before = victim.BodyBone()->velocity();
  // No step runs between the two velocity readings, so the difference is the push of this one
  // call, without gravity or contacts mixed in.
  zone->OnTriggerEnter(*victim.Collision->GetComponent<Collider>());
  EXPECT_EQ(victim.Lives, 4);
  EXPECT_GT(Distance(victim.BodyBone()->velocity(), before), 1.0f);
  EXPECT_GT(Dot(victim.BodyBone()->velocity() - before, car.forward()), 0.0f);
}

}  // namespace
}  // namespace ka
