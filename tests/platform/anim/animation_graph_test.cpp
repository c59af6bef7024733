/*
 * Runs an animation graph on a small rig of named bones and checks which state each layer is in,
 * how poses are weighted together, when clip events fire and which objects get bound. A test sets
 * parameters or calls Play, lets time pass with Step, StepSeconds or Evaluate, then reads state
 * names, bone transforms and the rig's event recorder. Setting a parameter changes no state by
 * itself; the transition is taken when the graph is next stepped. Clips, layers and states come
 * from the fixture's controller, so the numbers expected here depend on it.
 */
#include "platform/anim/animation_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graph_fixture.h"

namespace ka::testing {
namespace {

// One frame is about 0.0167 s, which is why time checks below allow 0.02: an event or transition
// can land up to a frame late.
constexpr float kDt = 1.0f / 60.0f;

// Gives the angle in degrees between the object's local rotation and the Euler pose, so a check
// does not depend on which of several equal Euler triples describes the bone.
float AngleTo(const SceneObject& o, Vec3 euler) {
  return Angle(o.localRotation(), Quat::Euler(euler));
}

TEST(AnimationGraph, TriggerTakesItsTransitionAndIsConsumed) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  ASSERT_EQ(rig.error, "");
  tw.Step();
  EXPECT_EQ(rig.graph->CurrentStateName(0), "Idle");
  static const int kGo = AnimationGraph::StringToHash("Go");
  // The id and the name reach the same trigger: it is set by id here, read by name, and after the
  // step read by id.
  rig.graph->SetTrigger(kGo);
  EXPECT_TRUE(rig.graph->GetTrigger("Go"));
  tw.Step();
  EXPECT_EQ(rig.graph->CurrentStateName(0), "Attack");
  EXPECT_FALSE(rig.graph->GetTrigger(kGo)) << "a trigger is used up by the transition it fires";
  EXPECT_LT(AngleTo(*rig.arm, {-90, 0, 0}), 0.5f);
  EXPECT_LT(AngleTo(*rig.leg, {30, 0, 0}), 0.5f);
  // A trigger of another layer leaves the base layer alone.
  rig.graph->SetTrigger("Other");
  // Layer 1 takes its own transition to Wave in this step, while Attack stays current in layer 0.
  tw.Step();
  EXPECT_EQ(rig.graph->CurrentStateName(0), "Attack");
  EXPECT_EQ(rig.graph->CurrentStateName(1), "Wave");
}

// With reset, ResetTrigger is called while the graph is still in Busy; expected is the base state
// reached after Busy is left.
struct QueuedCase {
  bool reset;
  const char* expected;
};
class QueuedTrigger : public ::testing::TestWithParam<QueuedCase> {};

TEST_P(QueuedTrigger, WaitsUntilATransitionUsesItUnlessReset) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  rig.graph->SetBool("Fast", true);
  tw.Step();
  ASSERT_EQ(rig.graph->CurrentStateName(0), "Busy");
  rig.graph->SetTrigger("Go");  // Busy has no transition on it: it stays queued
  tw.Step(3);
  EXPECT_TRUE(rig.graph->GetTrigger("Go"));
  if (GetParam().reset) rig.graph->ResetTrigger("Go");
  rig.graph->SetBool("Fast", false);
  // Three steps leave room for a chain of transitions: Busy gives way to Idle first, and only from
  // there can the queued Go lead on to Attack. After a reset the chain ends at Idle.
  tw.Step(3);
  EXPECT_EQ(rig.graph->CurrentStateName(0), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(AnimationGraph, QueuedTrigger,
                         ::testing::Values(QueuedCase{false, "Attack"}, QueuedCase{true, "Idle"}));

// The rows run on one rig, so each starts from the state the row before it left. Their order is
// part of the test.
TEST(AnimationGraph, FloatAndBoolConditions) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  struct Step {
    float speed;
    bool fast;
    const char* state;
  };
  // Move is entered somewhere between 0.4 and 0.6 and left between 0.5 and 0.3. In Busy a Speed of
  // 0.9 changes nothing. The last row ends in Idle although 0.9 is enough for Move, because a
  // single step takes Busy to Idle and goes no further.
  const Step steps[] = {{0.4f, false, "Idle"}, {0.6f, false, "Move"}, {0.5f, false, "Move"},
                        {0.3f, false, "Idle"}, {0.3f, true, "Busy"},  {0.9f, true, "Busy"},
                        {0.9f, false, "Idle"}};
  for (const Step& s : steps) {
    rig.graph->SetFloat("Speed", s.speed);
    rig.graph->SetBool("Fast", s.fast);
    tw.Step();
    EXPECT_EQ(rig.graph->CurrentStateName(0), s.state) << "Speed " << s.speed << " Fast " << s.fast;
  }
}

class LayerWeight : public ::testing::TestWithParam<float> {};

// Both layers animate the arm but only the base layer animates the leg, so the arm must move with
// the weight while the leg keeps its base pose at every weight.
TEST_P(LayerWeight, OverridesOnlyTheBonesItsStateAnimates) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  const float w = GetParam();
  rig.graph->Play("Attack", 0);  // arm forward, leg back 30
  rig.graph->Play("Wave", 1);    // arm out to the side
  rig.graph->SetLayerWeight(1, w);
  // Poses the bones straight away, without a world step that would move the clips on.
  rig.graph->Evaluate(0);
  const Quat base = Quat::Euler(-90, 0, 0), wave = Quat::Euler(0, 0, 60);
  const float span = Angle(base, wave);
  // The two distances add up to the whole span, so together they put the arm on the shortest arc
  // between the poses. The span is about 104.5 degrees; at weight 0.25 the arm should be about
  // 26.1 from the base pose and 78.4 from the wave.
  EXPECT_NEAR(Angle(rig.arm->localRotation(), base), w * span, 2.0f);
  EXPECT_NEAR(Angle(rig.arm->localRotation(), wave), (1 - w) * span, 2.0f);
  EXPECT_LT(AngleTo(*rig.leg, {30, 0, 0}), 0.5f) << "the overlay does not animate the leg";
  EXPECT_FLOAT_EQ(rig.graph->GetLayerWeight(1), w);
}
INSTANTIATE_TEST_SUITE_P(AnimationGraph, LayerWeight, ::testing::Values(0.0f, 0.25f, 0.5f, 1.0f));

// Weights are held within 0..1, so 3 reads back as 1 and -1 as 0. Layer 0 ignores the 0.2 and
// stays at 1.
TEST(AnimationGraph, LayerWeightIsClampedAndTheBaseLayerStaysFull) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  rig.graph->SetLayerWeight(1, 3);
  EXPECT_FLOAT_EQ(rig.graph->GetLayerWeight(1), 1);
  rig.graph->SetLayerWeight(2, -1);
  EXPECT_FLOAT_EQ(rig.graph->GetLayerWeight(2), 0);
  rig.graph->SetLayerWeight(0, 0.2f);
  EXPECT_FLOAT_EQ(rig.graph->GetLayerWeight(0), 1);
}

TEST(AnimationGraph, PlayStartsTheStateAtTheGivenTime) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  rig.graph->Play("Marked");
  rig.graph->Evaluate(0);
  EXPECT_EQ(rig.recorder->Count("Begin"), 1) << "an event at the very start fires on Play";
  EXPECT_NEAR(rig.body->localPosition().y, 1.0f, 1e-4f);
  tw.StepSeconds(0.5f, kDt);
  EXPECT_NEAR(rig.graph->CurrentStateTime(0), 0.5f, 0.02f);
  EXPECT_GT(rig.body->localPosition().y, 1.2f);
  // Layer -1 leaves the choice of layer to the graph, and the explicit time 0 restarts a state
  // that is already playing. The state time reads 0 at once, before any evaluation.
  rig.graph->Play("Marked", -1, 0);
  EXPECT_FLOAT_EQ(rig.graph->CurrentStateTime(0), 0);
  rig.graph->Evaluate(0);
  EXPECT_NEAR(rig.body->localPosition().y, 1.0f, 1e-4f) << "back at the first frame of the clip";
  // A restart counts as reaching the start again, so Begin fires a second time.
  EXPECT_EQ(rig.recorder->Count("Begin"), 2);

  // From half-way: events before that point are skipped.
  rig.recorder->events.clear();
  rig.graph->Play("Attack", 0, 0.5f);
  // The clip runs from 0.5 to about 0.9: Hit at 0.25 lies before the start, Hit2 at 0.75 is
  // passed, and End at 1 is not reached.
  tw.StepSeconds(0.4f, kDt);
  EXPECT_EQ(rig.recorder->Names(), std::vector<std::string>{"Hit2"});
}

TEST(AnimationGraph, PlayFindsTheLayerOfTheStateAndIgnoresUnknownStates) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  // No layer is given, so the state's name decides: Hold belongs to layer 2. Play takes effect
  // without a step.
  rig.graph->Play("Hold");
  EXPECT_EQ(rig.graph->CurrentStateName(2), "Hold");
  EXPECT_EQ(rig.graph->CurrentStateName(0), "Idle");
  // An unknown name is logged and leaves the current states as they were.
  rig.graph->Play("Nowhere");
  EXPECT_EQ(rig.graph->CurrentStateName(2), "Hold");
  EXPECT_TRUE(tw->log().Contains("no state \"Nowhere\""));
}

TEST(AnimationGraph, StateNamesPerLayer) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  EXPECT_EQ(rig.graph->layerCount(), 3);
  EXPECT_EQ(rig.graph->CurrentStateName(0), "Idle");
  EXPECT_EQ(rig.graph->CurrentStateName(1), "Empty");
  EXPECT_EQ(rig.graph->CurrentStateName(2), "Empty");
  rig.graph->SetTrigger("Other");
  rig.graph->SetTrigger("Take");
  // One step serves both triggers, since each layer takes its own transition.
  tw.Step();
  EXPECT_TRUE(rig.graph->IsState(1, "Wave"));
  EXPECT_FALSE(rig.graph->IsState(0, "Wave"));
  EXPECT_TRUE(rig.graph->IsState(2, "Hold"))
      << "a state is current from the start of its cross-fade";
  EXPECT_TRUE(rig.graph->IsInTransition(2));
  // A layer index outside 0..2 gives an empty name, and IsState gives false, instead of failing.
  EXPECT_EQ(rig.graph->CurrentStateName(3), "");
  EXPECT_EQ(rig.graph->CurrentStateName(-1), "");
  EXPECT_FALSE(rig.graph->IsState(7, "Idle"));
}

// speed is the graph's own playback rate, timeScale slows the world clock, and dt is the frame
// length before that scaling.
struct TimingCase {
  float speed;
  float timeScale;
  float dt;
};
class EventTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(EventTiming, EventsFireWhenTheClipReachesThem) {
  const TimingCase c = GetParam();
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  tw->time().timeScale = c.timeScale;
  rig.graph->speed = c.speed;
  // Go is set before the first step, and the frame of a transition already advances the new state,
  // so the clip and the recorded event times both count from zero.
  rig.graph->SetTrigger("Go");
  // Graph time = scaled world time x playback speed; the clip is one second long.
  const float end = 1.0f / c.speed;
  // Enough frames to play the clip to its end plus three spare. At speed 0.5, time scale 0.075 and
  // 60 frames a second, the clip lasts 2 s of scaled time at 0.00125 s a frame, so about 1600
  // frames.
  int frames = static_cast<int>(std::ceil(end / (c.dt * c.timeScale))) + 3;
  tw.Step(frames, c.dt);
  ASSERT_EQ(rig.recorder->Names(), (std::vector<std::string>{"Hit", "Hit2", "End"}));
  const float frame = c.dt * c.timeScale;
  // Hit, Hit2 and End sit at 0.25, 0.75 and 1 in the clip; at speed 2 they are due at 0.125, 0.375
  // and 0.5 s.
  const float at[] = {0.25f / c.speed, 0.75f / c.speed, 1.0f / c.speed};
  for (int i = 0; i < 3; ++i) {
    // An event may come up to one scaled frame late but not early. The extra hundredth of a frame
    // absorbs float rounding summed over many frames.
    EXPECT_GE(rig.recorder->events[i].time, at[i] - frame * 0.01f) << rig.recorder->events[i].op;
    EXPECT_LE(rig.recorder->events[i].time, at[i] + frame * 1.01f) << rig.recorder->events[i].op;
  }
  // Hit and Hit2 come before the exit at 0.8 and so carry full weight. End falls in the fade, so
  // its weight is left to EventsCarryTheFadingWeight.
  EXPECT_FLOAT_EQ(rig.recorder->events[0].weight, 1);
  EXPECT_FLOAT_EQ(rig.recorder->events[1].weight, 1);
  EXPECT_EQ(rig.graph->CurrentStateName(0), "Idle");
}
INSTANTIATE_TEST_SUITE_P(AnimationGraph, EventTiming,
                         ::testing::Values(TimingCase{1, 1, 1.0f / 60},
                                           TimingCase{0.01f, 1, 1.0f / 30},
                                           TimingCase{1, 0.075f, 1.0f / 60},
                                           TimingCase{0.5f, 0.075f, 1.0f / 60},
                                           TimingCase{2, 1, 1.0f / 60}));

TEST(AnimationGraph, HitStopSpeedHoldsTheClipAndResumes) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  rig.graph->SetTrigger("Go");
  tw.StepSeconds(0.2f, kDt);
  ASSERT_EQ(rig.recorder->Count("Hit"), 0);
  // Half a second at this speed moves the clip by only 0.005, to about 0.205, still short of Hit
  // at 0.25.
  rig.graph->speed = 0.01f;
  tw.StepSeconds(0.5f, kDt);  // at full speed Hit would have fired long ago
  EXPECT_EQ(rig.recorder->Count("Hit"), 0);
  EXPECT_NEAR(rig.graph->CurrentStateTime(0), 0.2f + 0.005f, 0.02f);
  rig.graph->speed = 1;
  // From about 0.205 the clip runs on to 0.305 and passes Hit. A clip that had restarted would be
  // at 0.1, with no Hit.
  tw.StepSeconds(0.1f, kDt);
  EXPECT_EQ(rig.recorder->Count("Hit"), 1);
}

TEST(AnimationGraph, BlendEventsCarryEachClipsWeight) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  rig.graph->SetFloat("Mix", 0.25f);
  rig.graph->SetFloat("Speed", 1);
  // Walk (1 s) and Run (0.5 s) share one normalised time: rate = 0.75 / 1 + 0.25 / 0.5 = 1.25 per
  // s.
  tw.StepSeconds(0.5f, kDt);
  ASSERT_EQ(rig.graph->CurrentStateName(0), "Move");
  ASSERT_EQ(rig.recorder->Count("Step"), 2)
      << "both clips of the blend reach their footstep together";
  std::vector<float> w = {rig.recorder->events[0].weight, rig.recorder->events[1].weight};
  // Sorted because the test does not fix which clip reports its footstep first.
  std::sort(w.begin(), w.end());
  EXPECT_NEAR(w[0], 0.25f, 1e-4f);
  EXPECT_NEAR(w[1], 0.75f, 1e-4f);
  // The footstep is at normalised time 0.5, which a rate of 1.25 per second reaches after 0.4 s.
  EXPECT_NEAR(rig.recorder->events[0].time, 0.5f / 1.25f, kDt * 1.01f);
  EXPECT_NEAR(rig.graph->CurrentStateTime(0), 1.25f * 0.5f, 0.01f)
      << "the transition frame itself advances the new state";
  // The speed parameter scales the clips marked for it.
  rig.graph->SetFloat("Rate", 2);
  float before = rig.graph->CurrentStateTime(0);
  tw.StepSeconds(0.2f, kDt);
  // Rate 2 doubles the step to 0.5, taking the state time from about 0.625 to 1.125. The
  // difference only holds because the time keeps counting past 1 when the clip loops.
  EXPECT_NEAR(rig.graph->CurrentStateTime(0) - before, 2 * 1.25f * 0.2f, 0.01f);
}

TEST(AnimationGraph, LoopingEventsFireEveryCycle) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  rig.graph->SetFloat("Speed", 1);  // Mix 0: Walk alone, one step per second at 0.5
  // Footsteps fall at 0.5, 1.5 and 2.5 s; the next would be at 3.5 s.
  tw.StepSeconds(3.2f, kDt);
  EXPECT_EQ(rig.recorder->Count("Step"), 3);
  for (auto& e : rig.recorder->events) EXPECT_FLOAT_EQ(e.weight, 1);
}

TEST(AnimationGraph, ExitTimeCrossFadePlaysTheSourceToItsEnd) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  rig.graph->SetTrigger("Go");
  // Attack exits at 0.8, so 0.85 s lies inside the 0.2 s fade: Idle is already the current state
  // while the swing still shapes the pose.
  tw.StepSeconds(0.85f, kDt);
  EXPECT_EQ(rig.graph->CurrentStateName(0), "Idle");
  EXPECT_TRUE(rig.graph->IsInTransition(0));
  // Half-way through the fade the arm is between the swing and the rest pose.
  float a = AngleTo(*rig.arm, {0, 0, 0});
  EXPECT_GT(a, 10.0f);
  EXPECT_LT(a, 80.0f);
  // By 1.35 s the fade is over. The source clip kept running while fading, which is how End at 1.0
  // could still fire.
  tw.StepSeconds(0.5f, kDt);
  EXPECT_FALSE(rig.graph->IsInTransition(0));
  EXPECT_EQ(rig.recorder->Count("End"), 1) << "the event at the end fires once, while fading out";
  EXPECT_LT(AngleTo(*rig.arm, {0, 0, 0}), 0.5f);
}

TEST(AnimationGraph, CrossFadeBlendsTheDestinationIn) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  // The layer needs full weight, or the arm would not reach Hold's 60 degrees by the end of the
  // fade.
  rig.graph->SetLayerWeight(2, 1);
  rig.graph->SetTrigger("Take");  // 0.1 s fade into Hold (arm out, roll 60)
  float last = 0;
  // Six frames at 1/60 s are exactly the 0.1 s fade. As last starts at 0, the first frame must
  // already show some of Hold.
  for (int i = 0; i < 6; ++i) {
    tw.Step(1, 1.0f / 60);
    float a = AngleTo(*rig.arm, {0, 0, 0});
    EXPECT_GT(a, last) << "frame " << i;
    last = a;
  }
  EXPECT_NEAR(last, 60.0f, 0.5f);
}

TEST(AnimationGraph, RebindResetsParametersWeightsAndStates) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  rig.graph->SetFloat("Mix", 0.7f);
  rig.graph->SetFloat("Rate", 3);
  rig.graph->SetBool("Fast", true);
  rig.graph->SetTrigger("Other");
  rig.graph->SetLayerWeight(1, 1);
  rig.graph->Play("Attack", 0, 0.3f);
  rig.graph->Play("Hold", 2);
  // Everything is read back without a step, so Rebind has to reset parameters, weights and states
  // itself. The pending Other trigger is dropped too.
  rig.graph->Rebind();
  EXPECT_FLOAT_EQ(rig.graph->GetFloat("Mix"), 0);
  EXPECT_FLOAT_EQ(rig.graph->GetFloat("Rate"), 1) << "back to the declared default";
  EXPECT_FALSE(rig.graph->GetBool("Fast"));
  EXPECT_FALSE(rig.graph->GetTrigger("Other"));
  EXPECT_FLOAT_EQ(rig.graph->GetLayerWeight(1), 0);
  EXPECT_EQ(rig.graph->CurrentStateName(0), "Idle");
  EXPECT_EQ(rig.graph->CurrentStateName(2), "Empty");
  EXPECT_FLOAT_EQ(rig.graph->CurrentStateTime(0), 0);
}

TEST(AnimationGraph, RebindRestoresTheRestPoseAfterPhysicsMovedTheBones) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  // Lets the graph run once while the bones still stand in their rest pose.
  tw.Step();
  // A ragdoll leaves the bones anywhere while the graph is off.
  rig.graph->setEnabled(false);
  rig.arm->setLocalPosition({2, -3, 1});
  rig.arm->setLocalRotation(Quat::Euler(70, 20, 10));
  rig.body->setLocalPosition({5, 0.2f, 5});
  tw.Step(3);
  EXPECT_NEAR(rig.arm->localPosition().x, 2, 1e-5f) << "a disabled graph leaves the bones alone";
  rig.graph->setEnabled(true);
  // Rebind has to go back to the original rest pose and not adopt the place where the bones were
  // left. The positions checked below are the rig's starting ones.
  rig.graph->Rebind();
  rig.graph->Evaluate(0);
  EXPECT_NEAR(Distance(rig.arm->localPosition(), {0.3f, 0.5f, 0}), 0, 1e-5f);
  EXPECT_NEAR(Distance(rig.body->localPosition(), {0, 1, 0}), 0, 1e-5f);
  EXPECT_LT(AngleTo(*rig.arm, {0, 0, 0}), 0.1f);
}

TEST(AnimationGraph, OnlyTheActiveModelIsAnimated) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);  // its own Body/Arm/Leg form model A
  // ModelB repeats the names Body and Arm under the same root, so only its inactive state tells
  // the graph which of the two to bind.
  SceneObject& modelB = tw.Make("ModelB", rig.root);
  SceneObject& bodyB = tw.Make("Body", &modelB);
  SceneObject& armB = tw.Make("Arm", &bodyB);
  modelB.SetActive(false);
  rig.graph->Play("Attack");
  tw.Step();
  // boundBones runs parallel to the controller's bone names, so the index of "Arm" there finds the
  // object bound to it.
  EXPECT_EQ(rig.graph->boundBones()[static_cast<size_t>(
                std::find(rig.graph->controller()->bones.begin(),
                          rig.graph->controller()->bones.end(), "Arm") -
                rig.graph->controller()->bones.begin())],
            rig.arm);
  EXPECT_LT(AngleTo(armB, {0, 0, 0}), 0.1f);
  // The shop switches models: the old one goes inactive, the new one is found.
  rig.body->SetActive(false);
  modelB.SetActive(true);
  rig.graph->Rebind();
  // Play comes after Rebind because Rebind puts each layer back to its default state. The arm is
  // animated although ModelB has no Leg.
  rig.graph->Play("Attack");
  tw.Step();
  EXPECT_LT(AngleTo(armB, {-90, 0, 0}), 0.5f);
  auto bones = rig.graph->boundBones();
  EXPECT_NE(std::find(bones.begin(), bones.end(), &armB), bones.end());
  EXPECT_EQ(std::find(bones.begin(), bones.end(), rig.arm), bones.end());
}

TEST(AnimationGraph, ADeactivatedModelIsLetGoEvenWithoutRebind) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  SceneObject& modelB = tw.Make("ModelB", rig.root);
  SceneObject& bodyB = tw.Make("Body", &modelB);
  SceneObject& armB = tw.Make("Arm", &bodyB);
  modelB.SetActive(false);
  // Binds and poses the first model, so the switch below happens on a graph that already holds its
  // bones.
  tw.Step();
  rig.body->SetActive(false);
  modelB.SetActive(true);
  rig.graph->Play("Attack");
  // With no Rebind call, the graph must notice for itself that its bound objects went inactive and
  // look again.
  tw.Step();
  EXPECT_LT(AngleTo(armB, {-90, 0, 0}), 0.5f);
}

TEST(AnimationGraph, AvatarMapsClipBonesOntoModelObjects) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  // No object is called Arm any more, so only the avatar's mapping can lead the clip to this one.
  rig.arm->setName("R_UpperArm");
  auto avatar = std::make_shared<Avatar>();
  Avatar::Bone b;
  b.bone = "Arm";
  b.object = "R_UpperArm";
  b.hasRest = true;
  b.restPosition = {0.4f, 0.6f, 0};
  b.restRotation = Quat::Euler(0, 90, 0);
  avatar->bones.push_back(b);
  tw->ensureSystem<AnimSystem>().AddAvatar("lanky", avatar);
  rig.graph->SetAvatar("lanky");
  rig.graph->Play("Attack");
  tw.Step();
  // Clip rotations apply on top of the descriptor's rest pose.
  EXPECT_LT(Angle(rig.arm->localRotation(), Quat::Euler(0, 90, 0) * Quat::Euler(-90, 0, 0)), 0.5f);
  // The descriptor's rest position replaces the object's own, which was 0.3, 0.5, 0.
  EXPECT_NEAR(Distance(rig.arm->localPosition(), {0.4f, 0.6f, 0}), 0, 1e-5f);
}

TEST(AnimationGraph, AvatarLooksForBonesInsideItsModelOnly) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  SceneObject& decoy = tw.Make("Arm", rig.root);  // say, a label that happens to share the name
  // Detaching and attaching again moves Body behind the decoy among the root's children, so a
  // plain search by name from the root would meet the wrong Arm first.
  rig.body->SetParent(nullptr, false);
  rig.body->SetParent(rig.root, false);  // the model now comes after the decoy
  auto avatar = std::make_shared<Avatar>();
  for (const char* name : {"Body", "Arm", "Leg"}) {
    Avatar::Bone b;
    // Each bone maps to an object of the same name and has no rest pose of its own, so only the
    // search is under test.
    b.bone = b.object = name;
    avatar->bones.push_back(b);
  }
  tw->ensureSystem<AnimSystem>().AddAvatar("rig", avatar);
  rig.graph->SetAvatar("rig");
  rig.graph->Play("Attack");
  tw.Step();
  EXPECT_LT(AngleTo(*rig.arm, {-90, 0, 0}), 0.5f);
  EXPECT_LT(AngleTo(decoy, {0, 0, 0}), 0.1f);
}

TEST(AnimationGraph, IdsAndNamesAddressTheSameParameter) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  const int speed = AnimationGraph::StringToHash("Speed");
  // Ids depend on letter case, so "speed" is a different parameter.
  EXPECT_NE(speed, AnimationGraph::StringToHash("speed"));
  rig.graph->SetFloat(speed, 0.8f);
  EXPECT_FLOAT_EQ(rig.graph->GetFloat("Speed"), 0.8f);
  rig.graph->SetBool("Fast", true);
  EXPECT_TRUE(rig.graph->GetBool(AnimationGraph::StringToHash("Fast")));
  EXPECT_FALSE(rig.graph->HasParameter(AnimationGraph::StringToHash("Missing")));
  // Setting an unknown parameter stores nothing, and reading it gives 0. Two sets and one read
  // must still leave a single warning.
  rig.graph->SetFloat("Missing", 1);
  rig.graph->SetFloat("Missing", 2);
  EXPECT_FLOAT_EQ(rig.graph->GetFloat("Missing"), 0);
  int warnings = 0;
  for (auto& line : tw->log().captured())
    warnings += line.find("no parameter with id") != std::string::npos;
  EXPECT_EQ(warnings, 1) << "an unknown parameter is reported once, not every frame";
}

TEST(AnimationGraph, EventsCarryTheFadingWeight) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  // Attack leaves through a 0.2 s exit fade, so its last event comes as it has almost faded out.
  rig.graph->SetTrigger("Go");
  tw.StepSeconds(1.2f, kDt);
  ASSERT_EQ(rig.recorder->Count("End"), 1);
  // The fade runs from 0.8 to 1.0 and End sits at 1.0, so little of the weight is left when it
  // fires.
  const EventRecord& end = rig.recorder->events.back();
  EXPECT_EQ(end.op, "End");
  EXPECT_LT(end.weight, 0.2f) << "the source has almost faded out when it reaches its end";
}

TEST(AnimationGraph, ControllerMissingLeavesTheBonesAlone) {
  TestWorld tw(RegisterAnimTestTypes);
  Rig rig(tw);
  // The name is changed on a graph that already exists. Two steps follow so that a message
  // repeated every frame would show up as a second line.
  rig.graph->Controller = "no_such_graph";
  rig.arm->setLocalRotation(Quat::Euler(10, 0, 0));
  tw.Step(2);
  EXPECT_LT(AngleTo(*rig.arm, {10, 0, 0}), 0.1f);
  EXPECT_EQ(rig.graph->CurrentStateName(0), "");
  int lines = 0;
  for (auto& line : tw->log().captured()) lines += line.find("no_such_graph") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace ka::testing
