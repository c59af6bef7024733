/*
 * Checks which trigger and collision events are raised, to whom, in which order and how often.
 * Recorders placed on objects write lines such as "Zone enter Ball" into the shared log_, naming
 * the listener first; tests run steps and then count lines or compare the whole log. A trigger
 * pair enters in one step, stays in each later one and exits once, after which it must be
 * forgotten. Tests that look at a single phase clear log_ first, because it otherwise keeps
 * growing.
 */
#include <algorithm>

#include "physics_fixture.h"

namespace ka::testing {
namespace {

using EventsTest = PhysicsTest;

TEST_F(EventsTest, BodyThroughTriggerEntersStaysEveryStepAndExits) {
  SceneObject& zone = StaticBox("Zone", {0, 0, 5}, {2, 2, 2}, true);
  SceneObject& ball = BodySphere("Ball", {0, 0, 0}, 0.25f, 1, false);
  Record(zone);
  Record(ball);
  ball.GetComponent<PhysicsBody>()->setVelocity({0, 0, 5});  // 0.1 m per step
  std::vector<std::vector<std::string>> perStep;
  for (int i = 0; i < 100; ++i) {
    // Clearing before each step makes perStep[i] hold the events of step i alone, so the checks
    // below can demand an exact list for each step.
    log_.clear();
    Steps(1);
    perStep.push_back(log_);
  }
  int entered = -1, exited = -1;
  for (int i = 0; i < 100; ++i) {
    auto& s = perStep[static_cast<size_t>(i)];
    if (std::find(s.begin(), s.end(), "Zone enter Ball") != s.end()) entered = i;
    if (std::find(s.begin(), s.end(), "Zone exit Ball") != s.end()) exited = i;
  }
  ASSERT_GE(entered, 0);
  ASSERT_GT(exited, entered);
  // Enter at 3.75 m of travel (ball front at the zone's near face), exit past 6.25 m.
  EXPECT_NEAR(entered, 37, 2);
  EXPECT_NEAR(exited, 63, 2);
  // Comparing the full list also proves that no stay arrives in the step of the enter. The zone,
  // created first, is told first.
  EXPECT_EQ(perStep[static_cast<size_t>(entered)],
            (std::vector<std::string>{"Zone enter Ball", "Ball enter Zone"}));
  for (int i = entered + 1; i < exited; ++i)
    EXPECT_EQ(perStep[static_cast<size_t>(i)],
              (std::vector<std::string>{"Zone stay Ball", "Ball stay Zone"}))
        << "step " << i;
  EXPECT_EQ(perStep[static_cast<size_t>(exited)],
            (std::vector<std::string>{"Zone exit Ball", "Ball exit Zone"}));
  for (int i = exited + 1; i < 100; ++i) EXPECT_TRUE(perStep[static_cast<size_t>(i)].empty());
}

TEST_F(EventsTest, ReachDisabledComponentsAndTheBodysObject) {
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
  SceneObject& arm = tw_.Make("Arm");
  arm.setPosition({0, 0, 0.5f});
  auto* body = arm.AddComponent<PhysicsBody>();
  body->UseGravity = false;
  SceneObject& hand = tw_.Make("Hand", &arm);
  hand.AddComponent<SphereCollider>()->Radius = 0.2f;
  // The recorders on Zone and Arm are switched off and must still be called. The only collider on
  // the moving side sits on Hand, while the body is on its parent Arm, so one touch is reported to
  // both objects.
  Record(zone)->setEnabled(false);
  Record(arm)->setEnabled(false);
  Record(hand);
  Steps(1);
  EXPECT_EQ(Count("Zone enter Hand"), 1);
  EXPECT_EQ(Count("Hand enter Zone"), 1);
  EXPECT_EQ(Count("Arm enter Zone"), 1);  // the body's object hears its colliders' contacts
}

enum class Leave { Deactivate, Remove, DisableCollider, DeactivateParent };

class LeaveTest : public EventsTest, public ::testing::WithParamInterface<Leave> {};

// Whatever way the ball leaves, both sides hear exactly one exit within the next step, and the
// pair is gone afterwards. The ball hangs under a holder so that it can also vanish through its
// parent, without being touched itself.
TEST_P(LeaveTest, LeavingReportsExitToBothSides) {
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
  SceneObject& holder = tw_.Make("Holder");
  SceneObject& ball = BodySphere("Ball", {0, 0, 0}, 0.25f, 1, false);
  ball.SetParent(&holder);
  Record(zone);
  Record(ball);
  Steps(2);
  ASSERT_EQ(Count("Zone enter Ball"), 1);
  log_.clear();
  switch (GetParam()) {
    case Leave::Deactivate:
      ball.SetActive(false);
      break;
    case Leave::Remove:
      world().Remove(ball);
      break;
    case Leave::DisableCollider:
      ball.GetComponent<SphereCollider>()->setEnabled(false);
      break;
    case Leave::DeactivateParent:
      holder.SetActive(false);
      break;
  }
  Steps(1);
  EXPECT_EQ(Count("Zone exit Ball"), 1);
  EXPECT_EQ(Count("Ball exit Zone"), 1);
  // Removal differs from the other ways: one more stay is logged beside the exit. Deactivating or
  // disabling ends the pair with no further stay.
  EXPECT_EQ(Count("Zone stay Ball"), GetParam() == Leave::Remove ? 1 : 0);
  log_.clear();
  Steps(3);
  EXPECT_TRUE(log_.empty());
  // The silent log could hide a pair that is still being tracked, so the count is checked as well.
  EXPECT_EQ(physics().triggerPairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveTest,
                         ::testing::Values(Leave::Deactivate, Leave::Remove, Leave::DisableCollider,
                                           Leave::DeactivateParent));

TEST_F(EventsTest, ReturningAfterDeactivationEntersAgain) {
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
  SceneObject& ball = BodySphere("Ball", {0, 0, 0}, 0.25f, 1, false);
  Record(zone);
  Steps(1);
  zone.SetActive(false);
  Steps(1);
  zone.SetActive(true);
  Steps(1);
  // The exit reaches the zone's recorder although the zone itself is inactive by then. Coming back
  // counts as a new touch, so the third line is an enter and not a stay.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"Zone enter Ball", "Zone exit Ball", "Zone enter Ball"}));
  (void)ball;
}

struct WhoMoves {
  const char* name;
  bool body;
  bool mover;
  bool expectEvents;
};

class WhoMovesTest : public EventsTest, public ::testing::WithParamInterface<WhoMoves> {};

// Two static colliders overlap without any event. A kinematic body or a capsule mover on one side
// is enough, even when it does not move during the test.
TEST_P(WhoMovesTest, NeedsOneMovingSide) {
  const WhoMoves& c = GetParam();
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
  SceneObject& other = tw_.Make("Other");
  if (c.mover) {
    auto* m = other.AddComponent<CapsuleMover>();
    m->Radius = 0.3f;
    m->Height = 1.2f;
  } else {
    if (c.body) other.AddComponent<PhysicsBody>()->IsKinematic = true;
    other.AddComponent<BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
  }
  Record(zone);
  Steps(2);
  EXPECT_EQ(Count("Zone enter Other"), c.expectEvents ? 1 : 0) << c.name;
  // Of the two steps the first gives the enter and the second the stay, hence exactly one of each.
  EXPECT_EQ(Count("Zone stay Other"), c.expectEvents ? 1 : 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Sides, WhoMovesTest,
                         ::testing::Values(WhoMoves{"static collider", false, false, false},
                                           WhoMoves{"kinematic body", true, false, true},
                                           WhoMoves{"capsule mover", false, true, true}));

TEST_F(EventsTest, IgnoredLayerPairsStaySilent) {
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
  SceneObject& a = BodySphere("OnWater", {0, 0, 0}, 0.25f, 1, false);
  SceneObject& b = BodySphere("OnDefault", {0.5f, 0, 0}, 0.1f, 1, false);
  zone.setLayer(8);
  a.setLayer(4);
  // The pair is set as (8, 4) and asked for as (4, 8) below, so the rule has to hold both ways
  // round. OnDefault is the control: its enter proves that the zone still works for other layers.
  physics().layers().Ignore(8, 4);
  Record(zone);
  Steps(2);
  EXPECT_EQ(Count("Zone enter OnWater"), 0);
  EXPECT_EQ(Count("Zone enter OnDefault"), 1);
  EXPECT_FALSE(physics().layers().Interact(4, 8));
  EXPECT_TRUE(physics().layers().Interact(4, 4));
  (void)b;
}

TEST_F(EventsTest, DispatchFollowsCreationOrderNotPlace) {
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4}, true);
  // Created in this order, placed the other way round.
  BodySphere("B1", {1, 0, 0}, 0.2f, 1, false);
  BodySphere("B2", {0, 0, 0}, 0.2f, 1, false);
  BodySphere("B3", {-1, 0, 0}, 0.2f, 1, false);
  Record(zone);
  Steps(1);
  // Sorting by x would put B3 first, as it stands at -1. The expected order follows creation,
  // which keeps the dispatch repeatable however the objects are placed.
  EXPECT_EQ(log_, (std::vector<std::string>{"Zone enter B1", "Zone enter B2", "Zone enter B3"}));
}

/// Switches its own trigger off at the first touch, like a hit box that hits once.
class HitOnce : public Component {
 public:
  // The log is borrowed, not owned: it has to outlive the component.
  explicit HitOnce(std::vector<std::string>* log) : log_(log) {}
  void OnTriggerEnter(Collider& other) override {
    log_->push_back("hit " + other.object().name());
    // Both sides of the touch are switched off from inside the handler, while other touches of the
    // same step may still be waiting to be delivered.
    object().GetComponent<Collider>()->setEnabled(false);
    other.object().SetActive(false);
  }
  std::vector<std::string>* log_;
};

TEST_F(EventsTest, HandlersMayDisableAndDeactivateDuringDispatch) {
  SceneObject& box = StaticBox("HitBox", {0, 0, 0}, {3, 3, 3}, true);
  SceneObject& v1 = BodySphere("V1", {0.5f, 0, 0}, 0.2f, 1, false);
  SceneObject& v2 = BodySphere("V2", {-0.5f, 0, 0}, 0.2f, 1, false);
  box.AddComponent<HitOnce>(&log_);
  Record(v2);
  Steps(1);
  // Both spheres overlap the box in the same step, and V1 comes first because it was created
  // first. Its handler disables the box, so the touch with V2 must be dropped for both sides; the
  // recorder on V2 stays silent too.
  EXPECT_EQ(log_, (std::vector<std::string>{"hit V1"}));  // V2 never touched: the box went off
  EXPECT_FALSE(v1.activeSelf());
  Steps(2);
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_EQ(physics().triggerPairCount(), 0u);
}

TEST_F(EventsTest, CollisionEnterOnceWithPointNormalAndVelocity) {
  SceneObject& floor = StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  SceneObject& ball = BodySphere("Ball", {0, 2, 0}, 0.25f);
  auto* onFloor = Record(floor);
  auto* onBall = Record(ball);
  Steps(100);
  // The ball lies on the floor for the rest of the 100 steps, and that lasting contact must not be
  // reported as a new collision.
  EXPECT_EQ(Count("Floor collision Ball"), 1);
  EXPECT_EQ(Count("Ball collision Floor"), 1);
  EXPECT_EQ(onBall->last.object, &floor);
  // The floor has a collider but no PhysicsBody, so handlers must expect a null body here.
  EXPECT_EQ(onBall->last.body, nullptr);
  EXPECT_EQ(onFloor->last.body, ball.GetComponent<PhysicsBody>());
  EXPECT_NEAR(onBall->last.point.y, 0, 0.06f);  // discrete steps sink in a little
  EXPECT_GT(onBall->last.normal.y, 0.99f);      // from the floor towards the ball
  EXPECT_LT(onFloor->last.normal.y, -0.99f);
  // Fell 1.75 m: about 5.9 m/s at the touch.
  EXPECT_NEAR(onBall->last.relativeVelocity.y, 5.8f, 0.4f);
  EXPECT_NEAR(onFloor->last.relativeVelocity.y, -5.8f, 0.4f);
}

// Neither side can be pushed, so their contact raises no collision event. Triggers differ: there a
// kinematic body does count, as WhoMovesTest shows.
TEST_F(EventsTest, KinematicOnStaticMakesNoCollision) {
  SceneObject& floor = StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  SceneObject& k = tw_.Make("Kin");
  k.AddComponent<PhysicsBody>()->IsKinematic = true;
  k.AddComponent<BoxCollider>();
  Record(floor);
  Steps(5);
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace ka::testing

namespace ka::testing {
namespace {

TEST_F(EventsTest, StaysKeepComingWhileABodySleepsInATrigger) {
  StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  SceneObject& zone = StaticBox("Zone", {0, 0.5f, 0}, {3, 1, 3}, true);
  SceneObject& crate = tw_.Make("Crate");
  crate.setPosition({0, 0.25f, 0});
  crate.AddComponent<PhysicsBody>();
  crate.AddComponent<BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
  Record(zone);
  Steps(300);  // 6 s: long enough to fall asleep
  EXPECT_TRUE(crate.GetComponent<PhysicsBody>()->IsSleeping());
  log_.clear();
  Steps(10);
  // One stay for each of the 10 steps, although the crate is asleep and no longer moves. Handlers
  // that act on every stay can therefore rely on it for resting bodies.
  EXPECT_EQ(Count("Zone stay Crate"), 10);
  EXPECT_EQ(Count("Zone exit Crate"), 0);
}

TEST_F(EventsTest, ThrownBodyStrikesACapsuleMover) {
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& fighter = tw_.Make("Fighter");
  auto* mover = fighter.AddComponent<CapsuleMover>();
  mover->Radius = 0.3f;
  mover->Height = 1.8f;
  mover->Center = {0, 0.9f, 0};
  SceneObject& prop = BodySphere("Prop", {0, 1, -3}, 0.2f, 2, false);
  Record(fighter);
  Record(prop);
  prop.GetComponent<PhysicsBody>()->setVelocity({0, 0, 10});
  // The surfaces meet when the prop is at z = -(0.3 + 0.2) = -0.5. That is 2.5 m at 0.2 m per
  // step, about 13 steps, and the rest leaves time for the rebound.
  Steps(40);
  EXPECT_EQ(Count("Fighter collision Prop"), 1);
  EXPECT_EQ(Count("Prop collision Fighter"), 1);
  EXPECT_LT(prop.position().z, -0.3f);       // bounced off, never went through
  EXPECT_FLOAT_EQ(fighter.position().z, 0);  // a mover is only moved by Move
}

}  // namespace
}  // namespace ka::testing

namespace ka::testing {
namespace {

TEST_F(EventsTest, ChangingAColliderAfterItJoinedTakesEffect) {
  // Starts as a small solid box that ends at x = 0.1, well short of the ball, whose near side is
  // at 0.75.
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {0.2f, 0.2f, 0.2f});
  SceneObject& ball = BodySphere("Ball", {1, 0, 0}, 0.25f, 1, false);
  Record(zone);
  Steps(2);
  EXPECT_TRUE(log_.empty());
  auto* box = zone.GetComponent<BoxCollider>();
  // These are plain field writes with no call to announce them; the next step has to notice both.
  // The box now reaches x = 1.5 and covers the ball's centre.
  box->Size = {3, 3, 3};
  box->IsTrigger = true;
  Steps(2);
  EXPECT_EQ(Count("Zone enter Ball"), 1);
  EXPECT_EQ(Count("Zone stay Ball"), 1);
  // Compared exactly: a box still solid for even one step would have pushed the ball out.
  EXPECT_EQ(ball.position().x, 1);  // a trigger now: no push
  zone.setLayer(5);
  // Changing the layer rules must also end a touch already under way, so the zone reports an exit
  // although nothing has moved.
  physics().layers().Ignore(5, 0);
  Steps(1);
  EXPECT_EQ(Count("Zone exit Ball"), 1);
}

}  // namespace
}  // namespace ka::testing

namespace ka::testing {
namespace {

using OwnTriggerTest = PhysicsTest;

// A character (the object with the capsule mover) carries trigger volumes that always overlap
// its own capsule and bones; they report other characters and props, never their own parts.
TEST_F(OwnTriggerTest, ACharactersTriggerIgnoresItsOwnPartsButSeesOthers) {
  // Builds a root with the capsule mover, and under it a bone and a trigger zone that each have a
  // kinematic body of their own. The zone thus shares no body with the other parts; what ties them
  // together is the root above them.
  auto character = [&](const std::string& name, Vec3 at) -> SceneObject& {
    SceneObject& root = tw_.Make(name);
    root.setPosition(at);
    root.AddComponent<CapsuleMover>();
    SceneObject& bone = tw_.Make(name + " Bone", &root);
    auto* body = bone.AddComponent<PhysicsBody>();
    body->IsKinematic = true;
    body->UseGravity = false;
    bone.AddComponent<SphereCollider>()->Radius = 0.2f;
    SceneObject& zone = tw_.Make(name + " Zone", &root);
    zone.AddComponent<PhysicsBody>()->IsKinematic = true;
    auto* sphere = zone.AddComponent<SphereCollider>();
    sphere->Radius = 1.5f;
    sphere->IsTrigger = true;
    Record(zone);
    return root;
  };
  character("A", {0, 0, 0});
  // B stands 1 m from A, inside the 1.5 m radius of A's zone, so the two characters' parts overlap
  // each other as well as their own.
  character("B", {1.0f, 0, 0});
  StaticBox("Crate", {-1, 0, 0}, {0.5f, 0.5f, 0.5f});
  Steps(3);
  EXPECT_EQ(Count("A Zone enter A"), 0) << "its own capsule";
  EXPECT_EQ(Count("A Zone enter A Bone"), 0) << "its own bone";
  EXPECT_EQ(Count("A Zone enter B"), 1);
  EXPECT_EQ(Count("A Zone enter B Bone"), 1);
  EXPECT_EQ(Count("A Zone enter B Zone"), 1) << "another character's trigger";
  EXPECT_EQ(Count("B Zone enter A"), 1);
  EXPECT_EQ(Count("A Zone enter Crate"), 1) << "the zone's body moves, the crate is static";
}

}  // namespace
}  // namespace ka::testing
