/*
 * Runs an AI fighter's brain in small worlds built by the fixture and checks how it picks targets,
 * attacks, turns, dodges, walks and handles objects. Random behaviour is pinned down in two ways:
 * long runs compare counts and ranges with what is expected, while AdvanceTo brings the world's
 * generator to the point where the next draw is the wanted one. Most fighters here have no
 * animation graph, so the tests themselves undo what a clip would end, such as Slowed or a cleared
 * CanMove. Where a target must stay put, the fighter gets an NPC component.
 */
#include "ai/ai_character_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "ai_fixture.h"

namespace ka::testing {
namespace {

// Timers are set to whole seconds and then run down by frame times, so a whole value shows that a
// choice was made in the frame just stepped.
bool IsWhole(float v) {
  return v == std::floor(v);
}

/// Takes draws of `Range(a, b)` from the world's generator until the next one will be `wanted`.
void AdvanceTo(AiWorld& w, int a, int b, int wanted) {
  for (int i = 0; i < 100000; ++i) {
    // Peek returns a copy, so the trial draw leaves the real generator alone. Only a draw that is
    // not wanted is then taken for real, with the same bounds, to move on by the same amount.
    Random probe = w.Peek();
    if (probe.Range(a, b) == wanted) return;
    w.world().random().Range(a, b);
  }
  FAIL() << "the generator never gave " << wanted;
}

TEST(AiTargets, TheEnemyListIsFixedWhenTheBrainStarts) {
  AiWorld w;
  AiFighter a = w.Make({0, 0, 0});
  AiFighter b = w.Make({10, 0, 0}, /*ai=*/false, "Human");
  AiFighter late = w.Make({-10, 0, 0}, /*ai=*/true, "Late");
  // Inactive during the first step, when the brain collects its lists, so this fighter must stay
  // out of Enemies for good.
  late.object->SetActive(false);
  SceneObject& cp = w.MakeCheckpoint({0, 0, 10});
  w.Step();
  ASSERT_EQ(a.brain->Enemies.size(), 1u);
  EXPECT_EQ(a.brain->Enemies[0].get(), b.player);
  ASSERT_EQ(a.brain->Checkpoints.size(), 1u);

  // From here a rival and a second checkpoint are available, but picking either one fails the
  // assertion in the loop.
  late.object->SetActive(true);
  w.MakeCheckpoint({0, 0, -10}, "LateCheckpoint");
  int enemyPicks = 0;
  for (int i = 0; i < 300; ++i) {
    a.brain->target = nullptr;  // forces a choice in the next frame
    w.Step();
    SceneObject* t = a.brain->target.get();
    ASSERT_TRUE(t == b.aim || t == &cp) << "frame " << i << ": " << (t ? t->name() : "none");
    enemyPicks += t == b.aim;
  }
  // About half of the 300 choices should go to the enemy, so 100 is a loose lower bound that still
  // proves the enemy branch is used.
  EXPECT_GT(enemyPicks, 100);
  EXPECT_EQ(a.brain->Enemies.size(), 1u);
  EXPECT_EQ(a.brain->Checkpoints.size(), 1u);
}

TEST(AiTargets, ChoicesSplitEvenlyWithWholeSecondTimers) {
  AiWorld w(7);
  AiFighter a = w.Make({0, 0, 0});
  AiFighter b = w.Make({10, 0, 0}, true, "B");
  AiFighter c = w.Make({-10, 0, 0}, true, "C");
  SceneObject& k1 = w.MakeCheckpoint({0, 0, 10});
  SceneObject& k2 = w.MakeCheckpoint({0, 0, -10});
  std::set<int> enemyTimers, patrolTimers;
  int enemy = 0, patrol = 0;
  const int n = 3000;
  for (int i = 0; i < n; ++i) {
    // Clearing the target makes every step a fresh choice, so the timer read below is the value
    // just set, not one already counting down.
    a.brain->target = nullptr;
    w.Step();
    SceneObject* t = a.brain->target.get();
    const float timer = a.brain->targetTimer();
    ASSERT_TRUE(IsWhole(timer)) << timer;
    // An enemy is targeted through its model's aim point, not its root object, hence the
    // comparison with aim.
    if (t == b.aim || t == c.aim) {
      ++enemy;
      enemyTimers.insert(static_cast<int>(timer));
    } else {
      ASSERT_TRUE(t == &k1 || t == &k2);
      ++patrol;
      patrolTimers.insert(static_cast<int>(timer));
    }
  }
  std::set<int> enemyRange, patrolRange;
  // Both ends are included: 15 possible values for an enemy and 8 for a patrol. With some 1500
  // choices on each side, every value should turn up, so the sets can be compared for equality.
  for (int s = 5; s <= 19; ++s) enemyRange.insert(s);
  for (int s = 2; s <= 9; ++s) patrolRange.insert(s);
  EXPECT_EQ(enemyTimers, enemyRange);
  EXPECT_EQ(patrolTimers, patrolRange);
  // The tolerance allows 120 choices out of 3000 either way, over four standard deviations of a
  // near-even split.
  EXPECT_NEAR(static_cast<double>(enemy) / n, 51.0 / 101.0, 0.04);
  EXPECT_EQ(enemy + patrol, n);
}

TEST(AiTargets, AnInactiveTargetIsReplacedInTheSameFrame) {
  AiWorld w;
  AiFighter a = w.Make({0, 0, 0});
  AiFighter b = w.Make({10, 0, 0}, true, "B");
  w.MakeCheckpoint({0, 0, 10});
  w.Step();
  ASSERT_TRUE(a.brain->target);
  // Twenty frames are a third of a second, less than the shortest timer of 2 s, so the first
  // choice still stands.
  w.Step(20);  // the timer is now between whole seconds
  ASSERT_FALSE(IsWhole(a.brain->targetTimer()));
  a.brain->target->SetActive(false);
  w.Step();
  // A whole value again, after the fractional one above, can only come from a new choice within
  // this single step.
  EXPECT_TRUE(IsWhole(a.brain->targetTimer())) << a.brain->targetTimer();
  EXPECT_GE(a.brain->targetTimer(), 2.0f);
  (void)b;
}

TEST(AiTargets, WithEveryEnemyDisabledAnEnemyChoiceClearsTheTarget) {
  AiWorld w(3);
  AiFighter a = w.Make({0, 0, 0});
  AiFighter b = w.Make({10, 0, 0}, true, "B");
  SceneObject& cp = w.MakeCheckpoint({0, 0, 10});
  w.Step();
  // Disabled only after the first step, so the fighter is already listed and the enemy branch can
  // be taken but finds nobody to aim at.
  b.player->setEnabled(false);
  int cleared = 0, patrols = 0;
  for (int i = 0; i < 400; ++i) {
    const bool hadTarget = static_cast<bool>(a.brain->target);
    if (hadTarget) a.brain->target = nullptr;
    w.Step();
    if (!a.brain->target) {
      // The enemy branch: its timer is set, the target cleared; the next frame chooses again.
      ++cleared;
      const float timer = a.brain->targetTimer();
      EXPECT_TRUE(timer >= 5 && timer <= 19 && IsWhole(timer)) << timer;
    } else {
      ++patrols;
      EXPECT_EQ(a.brain->target.get(), &cp);
    }
  }
  EXPECT_GT(cleared, 50);
  EXPECT_GT(patrols, 50);
}

TEST(AiTargets, WithoutCheckpointsAPatrolChoiceKeepsTheTargetAndSetsTheTimer) {
  AiWorld w;
  AiFighter a = w.Make({0, 0, 0});
  // A plain object, neither fighter nor checkpoint: the brain could not have chosen it, so finding
  // it still set means the target was kept.
  SceneObject& post = w.tw.Make("Post");
  a.brain->target = &post;
  w.Step();
  EXPECT_EQ(a.brain->target.get(), &post);
  const float timer = a.brain->targetTimer();
  EXPECT_TRUE(timer >= 2 && timer <= 9 && IsWhole(timer)) << timer;
  // With no target at all and nothing to choose from, the brain keeps choosing without harm.
  a.brain->target = nullptr;
  // The limit of 9 below is the longest patrol timer; an enemy choice could set up to 19, so a
  // wrong branch would show up over these ten seconds.
  for (int i = 0; i < 600; ++i) {
    w.Step();
    ASSERT_FALSE(a.brain->target);
    ASSERT_LE(a.brain->targetTimer(), 9.0f);
  }
}

TEST(AiTargets, AFighterWithoutOthersOnlyPatrolsEveryTwoToNineSeconds) {
  AiWorld w(5);
  AiFighter a = w.Make({0, 0, 0});
  SceneObject& k1 = w.MakeCheckpoint({0, 0, 10});
  SceneObject& k2 = w.MakeCheckpoint({5, 0, 10});
  w.Step();
  // The step above made the first choice, so the first gap is measured from here.
  float lastChoice = w.world().time().time;
  SceneObject* last = a.brain->target.get();
  float previousTimer = a.brain->targetTimer();
  // One minute of frames, which holds at least six choices even if each timer is the longest, 9 s.
  for (int i = 0; i < 60 * 60; ++i) {
    w.Step();
    SceneObject* t = a.brain->target.get();
    ASSERT_TRUE(t == &k1 || t == &k2);
    const float timer = a.brain->targetTimer();
    // Between choices the timer only falls, so a rise marks a new one. The 0.02 s of slack below
    // is a little more than one frame of 1/60 s.
    if (timer > previousTimer) {  // a new choice this frame
      const float gap = w.world().time().time - lastChoice;
      EXPECT_GE(gap, 2.0f - 0.02f);
      EXPECT_LE(gap, 9.0f + 0.02f);
      lastChoice = w.world().time().time;
    }
    previousTimer = timer;
    last = t;
  }
  (void)last;
}

TEST(AiTargets, AnNpcKeepsItsPresetTarget) {
  AiWorld w;
  AiFighter a = w.Make({0, 0, 0});
  a.object->AddComponent<NPC>();
  AiFighter b = w.Make({10, 0, 0}, true, "B");
  w.MakeCheckpoint({0, 0, 10});
  SceneObject& post = w.tw.Make("Post");
  a.brain->target = &post;
  // Ten seconds with an enemy and a checkpoint in reach, starting with the brain's first frame, in
  // which a fighter without NPC makes its first choice.
  w.Step(600);
  EXPECT_EQ(a.brain->target.get(), &post);
  (void)b;
}

/// What one Atack call did to a fighter without animation graph.
enum class Did { Nothing, Punch, Uppercut, KickJump };

// Puts the fighter into a state where nothing refuses an attack, makes one call and tells the
// attack by the mark it leaves. The caller must set up the roll with AdvanceTo directly before, as
// any other draw in between would use it up.
Did AtackOnce(AiWorld& w, AiFighter& f) {
  f.player->Slowed = false;
  f.player->DistanceMode = 0;
  f.player->Stamina = 100;
  f.controller->CanMove = true;
  f.brain->setEnabled(true);
  f.brain->timerAtack = 0;
  f.brain->Atack();
  EXPECT_FLOAT_EQ(f.brain->timerAtack, 0.5f);
  (void)w;
  // The order matters: a punch is reported only if the marks of the other two attacks, a cleared
  // CanMove and DistanceMode 1, are missing.
  if (!f.controller->CanMove) return Did::Uppercut;
  if (f.player->DistanceMode == 1) return Did::KickJump;
  if (f.player->Slowed) return Did::Punch;
  return Did::Nothing;
}

TEST(AiAttack, TheRollSplitsNinetySixFour) {
  AiWorld w(11);
  w.Floor();
  AiFighter a = w.Make({0, 0, 0});
  w.Step(10);
  ASSERT_TRUE(a.controller->Grounded);
  // Both edges of each range: 1 to 90 punches, 91 to 96 is an uppercut and 97 to 100 a kick jump,
  // which makes 90, 6 and 4 in a hundred.
  const std::map<int, Did> cases = {{1, Did::Punch},     {90, Did::Punch},    {91, Did::Uppercut},
                                    {96, Did::Uppercut}, {97, Did::KickJump}, {100, Did::KickJump}};
  for (const auto& [roll, expected] : cases) {
    SCOPED_TRACE(roll);
    AdvanceTo(w, 1, 100, roll);
    EXPECT_EQ(AtackOnce(w, a), expected);
  }
}

TEST(AiAttack, ARefusedAttackStillSpendsTheTimer) {
  AiWorld w;
  w.Floor();
  AiFighter a = w.Make({0, 0, 0});
  w.Step(10);
  a.player->Stamina = 0;
  a.brain->timerAtack = 0;
  a.brain->Atack();
  EXPECT_FALSE(a.player->Slowed);
  // The wait starts with the attempt, not with its success, so an exhausted fighter does not try
  // again on each frame.
  EXPECT_FLOAT_EQ(a.brain->timerAtack, 0.5f);
  // While the timer runs, Atack only counts it down.
  a.player->Stamina = 100;
  a.brain->Atack();
  EXPECT_FALSE(a.player->Slowed);
  EXPECT_LT(a.brain->timerAtack, 0.5f);
}

/// Game-clock times of the punches that `attacker` throws at `victim` during `seconds` of game
/// time, standing face to face.
std::vector<float> PunchTimes(float timeScale, float seconds) {
  AiWorld w(13);
  w.Floor();
  AiFighter a = w.Make({0, 0, 0});
  AiFighter b = w.Make({0, 0, 1.0f}, /*ai=*/false, "Victim");
  a.object->AddComponent<NPC>();
  w.Step(5);
  a.brain->target = b.aim;
  w.world().time().timeScale = timeScale;
  std::vector<float> times;
  // The end lies on the game clock, so slow motion takes more frames to cover the same span.
  const float end = w.world().time().time + seconds;
  while (w.world().time().time < end) {
    // Without clips nothing ends an uppercut's stop; the clip's CanMove would free it.
    a.player->Stamina = 100;
    a.controller->CanMove = true;
    a.brain->setEnabled(true);
    w.Step();
    // Slowed stands for a punch and is cleared at once; otherwise the same punch would be counted
    // again in the next frame.
    if (a.player->Slowed) {
      times.push_back(w.world().time().time);
      a.player->Slowed = false;
    }
  }
  return times;
}

void ExpectHalfSecondRhythm(const std::vector<float>& times) {
  ASSERT_GT(times.size(), 10u);
  int onBeat = 0;
  for (size_t i = 1; i < times.size(); ++i) {
    const float gap = times[i] - times[i - 1];
    // The slack is just over one frame of 1/60 s here and just over two in the next check, because
    // a punch can only fall on a frame.
    EXPECT_GE(gap, 0.5f - 0.021f) << "punch " << i;
    onBeat += gap <= 0.5f + 0.041f;
  }
  // Pauses between fighting phases make the other gaps longer.
  EXPECT_GT(onBeat, static_cast<int>(times.size()) / 3);
}

TEST(AiAttack, AtAnEnemyItAttacksEveryHalfSecondWhileFighting) {
  ExpectHalfSecondRhythm(PunchTimes(1.0f, 30.0f));
}

TEST(AiAttack, TheRhythmCountsGameTimeInSlowMotion) {
  // At two punches a second, 12 s of game time leave room for about 24, enough for the more than
  // 10 the check demands.
  ExpectHalfSecondRhythm(PunchTimes(0.075f, 12.0f));
}

TEST(AiFacing, TurnsWithinSixUnitsOnlyWhileItCanMove) {
  AiWorld w;
  AiFighter a = w.Make({0, 0, 0});
  a.object->AddComponent<NPC>();
  w.Step();
  SceneObject& near = w.tw.Make("Near");
  // Exactly 6 units still counts as within reach, while 6.01 does not. The third object is
  // straight overhead, which gives no horizontal direction to turn to.
  near.setPosition({6.0f, 0, 0});
  SceneObject& far = w.tw.Make("Far");
  far.setPosition({6.01f, 0, 0});
  SceneObject& above = w.tw.Make("Above");
  above.setPosition({0, 3.0f, 0});
  const float dt = w.world().time().deltaTime;

  struct Case {
    SceneObject* target;
    bool canMove;
    float yaw;  // expected yaw after one call, degrees
  };
  // From facing +z, a target on +x is 90 degrees away, and one call covers dt * 5 of that: at 1/60
  // s, 7.5 degrees.
  const Case cases[] = {{&near, true, 90.0f * dt * 5.0f},
                        {&far, true, 0.0f},
                        {&near, false, 0.0f},
                        {&above, true, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target->name() + (c.canMove ? "" : " (cannot move)"));
    a.object->setRotation(Quat::Identity());
    a.controller->CanMove = c.canMove;
    a.brain->FaceToTarget(*c.target);
    EXPECT_NEAR(a.object->eulerAngles().y, c.yaw, 0.05f);
  }
}

TEST(AiContact, AnotherFighterArrivingMayDodgeAndRestartsThePause) {
  AiWorld w(17);
  w.Floor();
  AiFighter a = w.Make({0, 0, 0});
  // Eight units away is far outside the contact volume's radius of 1.3, so the only contacts are
  // the ones the test passes in by hand.
  AiFighter b = w.Make({8, 0, 0}, /*ai=*/false, "Other");
  a.object->AddComponent<NPC>();
  w.Step(10);
  ASSERT_TRUE(a.controller->Grounded);
  // Rolls run from 0 to 100; 10 is the last that dodges and 11 the first that does not. The pause
  // is restarted in either case.
  for (const auto& [roll, dodges] : std::map<int, bool>{{0, true}, {10, true}, {11, false}}) {
    SCOPED_TRACE(roll);
    a.player->IFrames = false;
    a.player->Stamina = 100;
    AdvanceTo(w, 0, 100, roll);
    const float now = w.world().time().time;
    a.brain->ContactEnter(*b.capsule);
    EXPECT_EQ(a.player->IFrames, dodges);
    EXPECT_FALSE(a.brain->fighting());
    EXPECT_GE(a.brain->FightStatusTime, now + 0.1f);
    EXPECT_LE(a.brain->FightStatusTime, now + 3.0f);
  }
  // The brain's own capsule and other objects are no fighters to dodge.
  a.player->IFrames = false;
  // With a roll of 0 a real opponent would trigger a dodge, so the missing IFrames show that the
  // fighter's own capsule is ignored.
  AdvanceTo(w, 0, 100, 0);
  a.brain->ContactEnter(*a.capsule);
  EXPECT_FALSE(a.player->IFrames);
}

TEST(AiContact, ContactsOfTheVolumeReachADisabledBrain) {
  AiWorld w;
  w.Floor();
  AiFighter a = w.Make({0, 0, 0});
  a.object->AddComponent<NPC>();
  w.Step(5);
  a.brain->setEnabled(false);
  // A value no contact would set, since a contact writes a time ahead of the current one. Above
  // zero afterwards means the message got through.
  a.brain->FightStatusTime = -1;
  // At 1.2 units the newcomer stands inside the volume, so the physics step reports the contact
  // without a direct call.
  AiFighter b = w.Make({0, 0, 1.2f}, /*ai=*/false, "Newcomer");
  w.Step(3);
  EXPECT_GT(a.brain->FightStatusTime, 0.0f);
  (void)b;
}

TEST(AiContact, StayingFightersRollForADodgeAtMostOnceInHalfASecond) {
  AiWorld w(19);
  w.Floor();
  AiFighter a = w.Make({0, 0, 0});
  AiFighter b = w.Make({8, 0, 0}, false, "Other");
  a.object->AddComponent<NPC>();
  w.Step(10);
  const float now = w.world().time().time;
  a.brain->ContactStay(*b.capsule);
  const float next = a.brain->nextDodgeCheck();
  EXPECT_GE(next, now + 0.5f);
  EXPECT_LE(next, now + 2.0f);
  // No time has passed since the first call, so this one must return before drawing a new time;
  // exact equality proves it.
  a.brain->ContactStay(*b.capsule);
  EXPECT_EQ(a.brain->nextDodgeCheck(), next);
}

TEST(AiTravel, WalksAroundAWallToItsTargetAtTheWalkingSpeed) {
  AiWorld w;
  w.Floor(20);
  w.Wall({0, 1, 0}, {1, 2, 8});
  // Built once floor and wall stand, so that the mesh leads around the wall.
  w.BuildNav();
  AiFighter a = w.Make({-5, 0, 0});
  SceneObject& goal = w.MakeCheckpoint({5, 0, 0});
  bool arrived = false;
  float fastest = 0, widest = 0;
  for (int i = 0; i < 60 * 15 && !arrived; ++i) {
    w.Step();
    const Vec3 p = a.object->position();
    // The wall reaches 0.5 in x and 4 in z from the origin. The capsule's radius is 0.3, so a
    // centre within 0.2 of it would mean walking into the wall.
    ASSERT_FALSE(std::fabs(p.x) < 0.5f + 0.2f && std::fabs(p.z) < 4.0f + 0.2f)
        << p.x << ", " << p.z;
    widest = std::max(widest, std::fabs(p.z));
    fastest = std::max(fastest, a.brain->Velocity);
    arrived = std::hypot(p.x - 5.0f, p.z) < 0.3f;
  }
  ASSERT_TRUE(arrived) << a.object->position().x << ", " << a.object->position().z;
  EXPECT_EQ(a.brain->target.get(), &goal);
  // The wall ends at z = 4 on both sides, so a path around it must go beyond that.
  EXPECT_GT(widest, 4.0f);
  EXPECT_NEAR(fastest, a.controller->MoveSpeed, 0.05f);
}

}  // namespace
}  // namespace ka::testing

namespace ka::testing {
namespace {

TEST(AiGrab, AnObjectMovingAtFiveIsRecordedButNotPickedUp) {
  // One speed on the limit and one just below: 5 is already too fast to pick up, 4.9 is not.
  for (const float speed : {5.0f, 4.9f}) {
    SCOPED_TRACE(speed);
    AiWorld w;
    w.Floor();
    AiFighter a = w.Make({0, 0, 0});
    a.object->AddComponent<NPC>();
    SceneObject& crate = w.MakeProp({0, 0.5f, 5});
    w.Step(10);
    ASSERT_TRUE(a.controller->Grounded);
    auto* body = crate.GetComponent<PhysicsBody>();
    body->setVelocity({speed, 0, 0});
    ASSERT_NEAR(body->speed(), speed, 1e-4f);
    // Called without a step after the velocity is set, so the speed that Grab sees is still the
    // exact one.
    a.brain->Grab(*crate.GetComponent<Collider>());
    EXPECT_EQ(a.player->Projectile.get(), &crate);
    const bool picked = speed < 5.0f;
    EXPECT_EQ(a.player->Grabbed, picked);
    EXPECT_EQ(crate.parent() == a.grip, picked);
  }
}

TEST(AiGrab, TheThrowDelayRunsOnWhileTheBrainIsDisabled) {
  AiWorld w(23);
  w.Floor();
  // The animation graph is needed here, because the crate is let go by an event of the throw clip.
  AiFighter a = w.Make({0, 0, 0}, true, "AI", /*graph=*/true);
  a.object->AddComponent<NPC>();
  SceneObject& crate = w.MakeProp({0, 0.5f, 5});
  w.Step(10);
  a.brain->Grab(*crate.GetComponent<Collider>());
  ASSERT_TRUE(a.player->Grabbed);
  a.brain->setEnabled(false);
  // 0.5 to 3 s of delay, then the throw clip releases the crate.
  bool released = false;
  // Five seconds cover the longest delay of 3 s and leave time for the clip to reach its release.
  for (int i = 0; i < 60 * 5 && !released; ++i) {
    w.Step();
    released = !crate.IsChildOf(*a.object);
  }
  EXPECT_TRUE(released);
  EXPECT_FALSE(a.player->Projectile);
}

TEST(AiGrab, TheThrowDelayEndsWhenTheFighterIsDeactivated) {
  AiWorld w(23);
  w.Floor();
  AiFighter a = w.Make({0, 0, 0}, true, "AI", /*graph=*/true);
  a.object->AddComponent<NPC>();
  SceneObject& crate = w.MakeProp({0, 0.5f, 5});
  w.Step(10);
  a.brain->Grab(*crate.GetComponent<Collider>());
  ASSERT_TRUE(a.player->Grabbed);
  w.Step(20);  // into the carrying pose
  ASSERT_TRUE(a.graph->IsState(2, "Grab"));
  a.object->SetActive(false);
  // Four seconds outlast the longest delay, so a delay that survived deactivation would have fired
  // the Throw trigger by now.
  w.Step(60 * 4);
  EXPECT_FALSE(a.graph->GetTrigger("Throw"));
  EXPECT_TRUE(crate.IsChildOf(*a.object));
}

}  // namespace
}  // namespace ka::testing
