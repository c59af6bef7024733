// The shipped character models, hit boxes and the fighter's animation graph, with the game's whole
// registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "camera/camera_target.h"
#include "fighters/character_init.h"
#include "fighters/ragdoll.h"
#include "game_registry.h"
#include "platform/anim/animation_graph.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_body.h"
#include "platform/render/mesh_renderer.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// Each name is completed to the template path "characters/<name>". The skeleton, attachment and
// looks tests cover all of these, while the graph tests use the brawler alone.
const char* const kModels[] = {"brawler", "ninja", "punk",     "chef",
                               "cowboy",  "robot", "wrestler", "viking"};
// Compared element by element with the order in which the Ragdoll components are found under the
// model, so moving a bone in the hierarchy fails the test even if no bone is missing.
const std::vector<std::string> kRagdollOrder = {
    "Pelvis",  "LeftThigh",   "LeftShin", "RightThigh", "RightShin",   "Chest",
    "LeftArm", "LeftForearm", "Head",     "RightArm",   "RightForearm"};

/// Stands in for the fighter: records every operation the fighter's clips call, in order.
class FighterEventLog : public Component {
 public:
  std::vector<std::string> calls;
  // Note appends to both vectors, so weights[i] belongs to calls[i]. That holds only while they
  // are cleared together; the test that plays every state clears `calls` alone, which is fine
  // there because it never reads the weights.
  std::vector<float> weights;
  // Operations without an argument are logged with weight 1.
  void Note(const char* op, float w = 1) {
    calls.push_back(op);
    weights.push_back(w);
  }
  void LeftPunchCol() { Note("LeftPunchCol"); }
  void RightPunchCol() { Note("RightPunchCol"); }
  void KickCol() { Note("KickCol"); }
  void KickJumpCol() { Note("KickJumpCol"); }
  void UppercutCol() { Note("UppercutCol"); }
  void OffHitBoxes() { Note("OffHitBoxes"); }
  void CanMove() { Note("CanMove"); }
  void MoveForwardStart() { Note("MoveForwardStart"); }
  void MoveForwardEnd() { Note("MoveForwardEnd"); }
  void StaminaDodge() { Note("StaminaDodge"); }
  void IFramesOff() { Note("IFramesOff"); }
  void ThrowProjectile() { Note("ThrowProjectile"); }
  void NormalWalk() { Note("NormalWalk"); }
  void LayerTopOn() { Note("LayerTopOn"); }
  void LayerTopOff() { Note("LayerTopOff"); }
  void LayerTopGrabOff() { Note("LayerTopGrabOff"); }
  // Footsteps and landings take a float from the graph; the walking test reads it as the share the
  // walk clip has in the blend.
  void OnFootstep(float w) { Note("OnFootstep", w); }
  void OnLand(float w) { Note("OnLand", w); }
  // The text each method passes to Note must equal the name registered here, because the test that
  // plays every state compares the log with the operation names stored in the clips.
  static void Reflect(TypeBuilder<FighterEventLog>& t) {
    t.Op("LeftPunchCol", &FighterEventLog::LeftPunchCol)
        .Op("RightPunchCol", &FighterEventLog::RightPunchCol)
        .Op("KickCol", &FighterEventLog::KickCol)
        .Op("KickJumpCol", &FighterEventLog::KickJumpCol)
        .Op("UppercutCol", &FighterEventLog::UppercutCol)
        .Op("OffHitBoxes", &FighterEventLog::OffHitBoxes)
        .Op("CanMove", &FighterEventLog::CanMove)
        .Op("MoveForwardStart", &FighterEventLog::MoveForwardStart)
        .Op("MoveForwardEnd", &FighterEventLog::MoveForwardEnd)
        .Op("StaminaDodge", &FighterEventLog::StaminaDodge)
        .Op("IFramesOff", &FighterEventLog::IFramesOff)
        .Op("ThrowProjectile", &FighterEventLog::ThrowProjectile)
        .Op("NormalWalk", &FighterEventLog::NormalWalk)
        .Op("LayerTopOn", &FighterEventLog::LayerTopOn)
        .Op("LayerTopOff", &FighterEventLog::LayerTopOff)
        .Op("LayerTopGrabOff", &FighterEventLog::LayerTopGrabOff)
        .Op("OnFootstep", &FighterEventLog::OnFootstep)
        .Op("OnLand", &FighterEventLog::OnLand);
  }
};

// Needed by every test that builds a Fighter, since that adds a FighterEventLog to the root. Tests
// that only look at templates or load a scene use RegisterAllTypes directly.
void RegisterWithLog(Registry& r) {
  RegisterAllTypes(r);
  r.Add<FighterEventLog>("FighterEventLog");
}

// Used as failure text, so that a template or controller that does not load is reported with the
// last message logged. The empty case is handled first because back() on an empty vector is
// undefined.
std::string LastLine(testing::TestWorld& tw) {
  return tw->log().captured().empty() ? std::string() : tw->log().captured().back();
}

/// A fighter-like object: a model from the shipped templates under a root with the graph.
struct Fighter {
  // If the template is missing, the constructor stops early with `modelObject` and `graph` still
  // null. Tests therefore assert that `error` is empty before they touch the graph.
  Fighter(testing::TestWorld& tw, const std::string& model) {
    root = &tw.Make("Fighter");
    log = root->AddComponent<FighterEventLog>();
    SceneObject* asset = tw->scenes().TemplateAsset("characters/" + model);
    if (!asset) {
      error = LastLine(tw);
      return;
    }
    // Works on a copy placed under the root, so posing the bones does not alter the shared
    // template.
    modelObject = &tw->Instantiate(*asset, root);
    // The graph goes on the root beside the event log, not on the model, whose bones it reaches as
    // descendants.
    graph = root->AddComponent<AnimationGraph>();
    graph->Controller = "fighter";
    graph->SetAvatar(model);
  }
  std::string error;
  SceneObject* root = nullptr;
  SceneObject* modelObject = nullptr;
  FighterEventLog* log = nullptr;
  AnimationGraph* graph = nullptr;
};

class CharacterModel : public ::testing::TestWithParam<const char*> {};

TEST_P(CharacterModel, HasTheRagdollSkeletonInOrder) {
  testing::TestWorld tw(RegisterAllTypes);
  SceneObject* m = tw->scenes().TemplateAsset(std::string("characters/") + GetParam());
  ASSERT_NE(m, nullptr) << LastLine(tw);
  SceneObject& model = tw->Instantiate(*m);
  std::vector<std::string> names;
  // First pass: collects only the names, so that a wrong order is reported as one readable list
  // before the bone-by-bone checks.
  for (Ragdoll* r : model.GetComponentsInChildren<Ragdoll>(true)) {
    names.push_back(r->object().name());
    EXPECT_FALSE(r->RootController) << "the fighter template sets it";
  }
  EXPECT_EQ(names, kRagdollOrder);
  for (Ragdoll* r : model.GetComponentsInChildren<Ragdoll>(true)) {
    SceneObject& bone = r->object();
    SCOPED_TRACE(bone.name());
    auto* body = bone.GetComponent<PhysicsBody>();
    ASSERT_NE(body, nullptr);
    // A kinematic body is not moved by forces, so the animated pose holds until the ragdoll is let
    // loose.
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(body->useGravity());
    EXPECT_GT(body->Mass, 0);
    auto* col = bone.GetComponent<Collider>();
    ASSERT_NE(col, nullptr);
    EXPECT_FALSE(col->IsTrigger);
    EXPECT_EQ(bone.layer(), tw->LayerFromName("Ragdoll"));
    bool pelvis = bone.name() == "Pelvis";
    EXPECT_EQ(col->enabled(), pelvis) << "only the pelvis collider stays on while animated";
    EXPECT_EQ(bone.CompareTag("Hips"), pelvis);
    // The pelvis is the root of the chain and has no parent bone to be joined to; the other ten
    // must each have a joint.
    if (pelvis) continue;
    auto* joint = bone.GetComponent<Joint>();
    ASSERT_NE(joint, nullptr);
    ASSERT_TRUE(joint->ConnectedBody);
    EXPECT_EQ(&joint->ConnectedBody->object(), bone.parent()) << "joined to the parent bone";
    // Knees and elbows bend about one axis, so the two shins and two forearms need hinges. The
    // remaining six bones (thighs, chest, upper arms and head) need cone-twist joints, and the two
    // casts make sure no bone has the other kind.
    bool hinge = bone.name().find("Shin") != std::string::npos ||
                 bone.name().find("Forearm") != std::string::npos;
    EXPECT_EQ(dynamic_cast<HingeJoint*>(joint) != nullptr, hinge);
    EXPECT_EQ(dynamic_cast<ConeTwistJoint*>(joint) != nullptr, !hinge);
  }
}

TEST_P(CharacterModel, CarriesGrabPointChestTargetAndCameraTarget) {
  testing::TestWorld tw(RegisterAllTypes);
  SceneObject* m = tw->scenes().TemplateAsset(std::string("characters/") + GetParam());
  ASSERT_NE(m, nullptr) << LastLine(tw);
  SceneObject& model = tw->Instantiate(*m);
  auto* init = model.GetComponent<CharacterInit>();
  ASSERT_NE(init, nullptr);
  // This must be an assertion: the following lines dereference the reference, and an unset one
  // would crash the whole test program instead of failing one case.
  ASSERT_TRUE(init->GrabPoint);
  EXPECT_EQ(init->GrabPoint->name(), "GrabPoint");
  EXPECT_EQ(init->GrabPoint->parent()->name(), "RightHand");
  EXPECT_TRUE(init->GrabPoint->IsChildOf(model)) << "references point into the copy";
  ASSERT_TRUE(init->TargetForEnemy);
  auto* target = init->TargetForEnemy->GetComponent<SphereCollider>();
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->IsTrigger);
  // The bound is in metres and keeps the aiming target smaller than the chest it sits in.
  EXPECT_LE(target->Radius, 0.2f);
  EXPECT_EQ(init->TargetForEnemy->parent()->name(), "Chest");
  auto* cam = model.GetComponentInChildren<CameraTarget>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->object().name(), "CameraTarget");
  // Upper back: behind the chest, at shoulder height.
  EXPECT_LT(cam->object().position().z, 0);
  EXPECT_GT(cam->object().position().y, 1.2f);
  // A human-sized figure standing on the origin.
  SceneObject* head = model.Find("Pelvis/Chest/Head");
  ASSERT_NE(head, nullptr);
  EXPECT_GT(head->position().y, 1.4f);
  EXPECT_LT(head->position().y, 1.9f);
  SceneObject* foot = model.Find("Pelvis/LeftThigh/LeftShin/LeftFoot");
  ASSERT_NE(foot, nullptr);
  // This is the height of the foot's own origin, not of its sole, so it is a little above the
  // ground: 0.08 to 0.10 passes.
  EXPECT_NEAR(foot->position().y, 0.09f, 0.01f);
}
// The prefix matches the suite name of the plain tests below, so one filter such as AnimData*
// selects both kinds.
INSTANTIATE_TEST_SUITE_P(AnimData, CharacterModel, ::testing::ValuesIn(kModels));

// Each model is reduced to a string of mesh, material and colour for every renderer, and the set
// refuses a string it already holds. Positions and sizes are not part of it, so two models that
// differ only in proportions count as the same look.
TEST(AnimData, EveryModelLooksDifferent) {
  testing::TestWorld tw(RegisterAllTypes);
  std::set<std::string> looks;
  for (const char* name : kModels) {
    SceneObject* m = tw->scenes().TemplateAsset(std::string("characters/") + name);
    ASSERT_NE(m, nullptr) << LastLine(tw);
    std::string look;
    for (MeshRenderer* r : m->GetComponentsInChildren<MeshRenderer>(true)) {
      char buf[96];
      // Colours are rounded to two decimals, so 0.501 and 0.503 both become 0.50 and do not tell
      // models apart. A part whose names overflow the buffer is cut short, not written past its
      // end.
      std::snprintf(buf, sizeof buf, "%s:%s:%.2f,%.2f,%.2f;", r->Mesh.c_str(), r->Material.c_str(),
                    r->Color.r, r->Color.g, r->Color.b);
      look += buf;
    }
    EXPECT_GE(m->GetComponentsInChildren<MeshRenderer>(true).size(), 18u)
        << name << " is built from its parts";
    EXPECT_TRUE(looks.insert(look).second) << name << " looks like another model";
  }
}

TEST(AnimData, HitBoxesSitInFrontAtTheirHeights) {
  testing::TestWorld tw(RegisterAllTypes);
  SceneObject* hb = tw->scenes().TemplateAsset("hitboxes");
  ASSERT_NE(hb, nullptr) << LastLine(tw);
  EXPECT_EQ(hb->name(), "HitBoxes");
  ASSERT_EQ(hb->childCount(), 4);
  const char* names[] = {"Fists", "Kick", "JumpKick", "Uppercut"};
  // The height comparison further down reads the boxes by index, so it depends on this loop having
  // confirmed which name sits at which position.
  for (int i = 0; i < 4; ++i) {
    SceneObject* box = hb->child(i);
    EXPECT_EQ(box->name(), names[i]);
    auto* c = box->GetComponent<BoxCollider>();
    ASSERT_NE(c, nullptr) << names[i];
    EXPECT_TRUE(c->IsTrigger);
    EXPECT_FALSE(c->enabled()) << "off until a clip switches it on";
    EXPECT_GT(box->localPosition().z, 0.4f) << "in front of the fighter";
    EXPECT_EQ(box->layer(), tw->LayerFromName("HitBox"));
  }
  float fists = hb->child(0)->localPosition().y, kick = hb->child(1)->localPosition().y,
        jump = hb->child(2)->localPosition().y, upper = hb->child(3)->localPosition().y;
  // From low to high the boxes must run kick, jump kick, fists, uppercut.
  EXPECT_LT(kick, jump);
  EXPECT_LT(jump, fists);
  EXPECT_LT(fists, upper);
  EXPECT_GT(fists, 1.1f);  // chest height
  EXPECT_LT(fists, 1.5f);
}

TEST(AnimData, FighterGraphHasTheNamesTheGameUses) {
  testing::TestWorld tw(RegisterWithLog);
  Fighter f(tw, "brawler");
  ASSERT_EQ(f.error, "");
  const Controller* c = f.graph->controller();
  ASSERT_NE(c, nullptr) << LastLine(tw);
  ASSERT_EQ(c->layers.size(), 3u);
  // The outer index is the layer number: 0 is the base layer for the whole body, 1 holds punches
  // and the dodge, 2 holds grab and throw. Other tests and the Move table pass these numbers
  // directly.
  const std::vector<std::vector<std::string>> states = {
      {"Locomotion", "Jump", "FreeFall", "Land", "Kick", "KickJump", "Uppercut", "Impact1",
       "Impact2", "Impact3", "Impact4", "StandUp"},
      {"Punch", "Punch 1", "DodgeRoll"},
      {"Grab", "Throw"}};
  for (size_t l = 0; l < states.size(); ++l)
    for (auto& s : states[l]) EXPECT_EQ(f.graph->FindLayerOfState(s), static_cast<int>(l)) << s;
  // HasParameter takes a hash, so each name goes through StringToHash first.
  for (const char* p : {"Speed", "MotionSpeed", "Grounded", "Jump", "FreeFall", "Punch", "Kick",
                        "Uppercut", "KickJump", "Dodge", "Grab", "Throw", "AirHit"})
    EXPECT_TRUE(f.graph->HasParameter(AnimationGraph::StringToHash(p))) << p;
  // Both overlay layers start with no influence on the pose, so their states can run without
  // showing until a weight is raised.
  EXPECT_FLOAT_EQ(f.graph->GetLayerWeight(1), 0);
  EXPECT_FLOAT_EQ(f.graph->GetLayerWeight(2), 0);
}

// One row of the table: set the bools and the speed, fire the triggers, then expect `state` to be
// current on `layer`.
struct Move {
  const char* name;
  std::vector<std::pair<const char*, bool>> bools;
  float speed;
  std::vector<const char*> triggers;  ///< fired one after another, a few frames apart
  int layer;
  const char* state;
};
class FighterMoves : public ::testing::TestWithParam<Move> {};

// The first steps let the graph settle in its starting state, and the next two let it react to
// bools and speed before a trigger arrives. Each trigger then gets 0.15 s to take effect. For
// "combo" the first Punch enters "Punch", and the second, fired 0.15 s later, moves on to "Punch
// 1", which is the state checked at 0.3 s.
TEST_P(FighterMoves, ParametersAndTriggersReachTheirStates) {
  const Move& m = GetParam();
  testing::TestWorld tw(RegisterWithLog);
  Fighter f(tw, "brawler");
  ASSERT_EQ(f.error, "");
  tw.Step(2);
  for (auto& [name, value] : m.bools) f.graph->SetBool(name, value);
  f.graph->SetFloat("Speed", m.speed);
  tw.Step(2);
  for (const char* t : m.triggers) {
    f.graph->SetTrigger(t);
    tw.StepSeconds(0.15f);
  }
  EXPECT_EQ(f.graph->CurrentStateName(m.layer), m.state) << m.name;
}
// Rows with no triggers must reach their state through parameters alone. "throw" fires Grab first,
// because a throw follows from holding something.
INSTANTIATE_TEST_SUITE_P(
    AnimData, FighterMoves,
    ::testing::Values(Move{"walk", {}, 2, {}, 0, "Locomotion"},
                      Move{"jump", {{"Jump", true}}, 0, {}, 0, "Jump"},
                      Move{"fall", {{"Grounded", false}, {"FreeFall", true}}, 0, {}, 0, "FreeFall"},
                      Move{"punch", {}, 0, {"Punch"}, 1, "Punch"},
                      Move{"combo", {}, 0, {"Punch", "Punch"}, 1, "Punch 1"},
                      Move{"dodge", {}, 3, {"Dodge"}, 1, "DodgeRoll"},
                      Move{"kick", {}, 0, {"Kick"}, 0, "Kick"},
                      Move{"uppercut", {}, 0, {"Uppercut"}, 0, "Uppercut"},
                      Move{"jump kick", {}, 5, {"KickJump"}, 0, "KickJump"},
                      Move{"grab", {}, 0, {"Grab"}, 2, "Grab"},
                      Move{"throw", {}, 0, {"Grab", "Throw"}, 2, "Throw"},
                      Move{"hit in the air",
                           {{"Grounded", false}, {"FreeFall", true}},
                           0,
                           {"AirHit"},
                           0,
                           "Impact2"}),
    [](const auto& info) {
      std::string n = info.param.name;
      // Google Test does not accept spaces in parameter names, so "hit in the air" becomes
      // "hit_in_the_air". The results must also stay unique across the rows.
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

// Plays the parameters in the order of a real jump: take-off, leaving the ground, falling,
// touching down.
TEST(AnimData, JumpFallLandAndBackToLocomotion) {
  testing::TestWorld tw(RegisterWithLog);
  Fighter f(tw, "brawler");
  ASSERT_EQ(f.error, "");
  f.graph->SetBool("Jump", true);
  tw.Step(2);
  f.graph->SetBool("Grounded", false);
  tw.StepSeconds(0.4f);
  // The FreeFall parameter has not been set yet and Jump is still true, so the graph has to leave
  // the Jump state by itself within this time.
  EXPECT_EQ(f.graph->CurrentStateName(0), "FreeFall");
  f.graph->SetBool("Jump", false);
  f.graph->SetBool("FreeFall", true);
  tw.StepSeconds(0.5f);
  // Both flags change before the next step, so the graph sees the landing as one change and never
  // a frame that is grounded and falling at once.
  f.graph->SetBool("Grounded", true);
  f.graph->SetBool("FreeFall", false);
  tw.Step(2);
  EXPECT_EQ(f.graph->CurrentStateName(0), "Land");
  ASSERT_FALSE(f.log->calls.empty());
  // Being first in the log also shows that the jump and the fall raised no events of their own.
  EXPECT_EQ(f.log->calls.front(), "OnLand");
  tw.StepSeconds(0.6f);
  EXPECT_EQ(f.graph->CurrentStateName(0), "Locomotion");
}

TEST(AnimData, WalkingRaisesFootstepsWithTheWalkWeight) {
  testing::TestWorld tw(RegisterWithLog);
  Fighter f(tw, "brawler");
  ASSERT_EQ(f.error, "");
  f.graph->SetFloat("Speed", 2);  // the walk alone
  tw.StepSeconds(1.9f);           // strikes at 0.02 and 0.52 of each one-second cycle
  // The strikes fall at 0.02, 0.52, 1.02 and 1.52 s. The next would come at 2.02 s, so stopping at
  // 1.9 s gives exactly four.
  EXPECT_EQ(std::count(f.log->calls.begin(), f.log->calls.end(), "OnFootstep"), 4);
  for (float w : f.log->weights) EXPECT_NEAR(w, 1, 1e-4f);
  // Without clearing both lists, the full-weight footsteps from the first part would fail the
  // check for 0.5 below.
  f.log->calls.clear();
  f.log->weights.clear();
  f.graph->SetFloat("Speed", 1);  // half idle, half walk: footsteps too faint to be heard
  tw.StepSeconds(3);
  ASSERT_FALSE(f.log->weights.empty());
  for (float w : f.log->weights) EXPECT_NEAR(w, 0.5f, 1e-4f);
}

/// Largest rotation of any bone away from its rest pose.
float LargestBend(const std::vector<SceneObject*>& bones) {
  // Starts at zero, so an empty list, or one with only null bones, counts as no bend. A bone at
  // rest has the identity rotation, and the angles are in degrees.
  float a = 0;
  for (auto* b : bones)
    if (b) a = std::max(a, Angle(b->localRotation(), Quat::Identity()));
  return a;
}

// Plays each state of each layer from its start, samples the pose part-way, then runs past the end
// and compares the logged operations with the clip's own event list. New states added to the
// controller are covered without touching this test.
TEST(AnimData, EveryStateMovesTheBodyAndRaisesItsEventsInOrder) {
  testing::TestWorld tw(RegisterWithLog);
  Fighter f(tw, "brawler");
  ASSERT_EQ(f.error, "");
  const Controller* c = f.graph->controller();
  ASSERT_NE(c, nullptr) << LastLine(tw);
  // One frame has to pass before the bones are read and checked.
  tw.Step();
  auto bones = f.graph->boundBones();
  // An assertion, because the loops below dereference every bone without checking for null.
  ASSERT_EQ(std::count(bones.begin(), bones.end(), nullptr), 0)
      << "every clip bone is on the model";
  for (size_t l = 0; l < c->layers.size(); ++l) {
    for (const StateDef& s : c->layers[l].states) {
      if (s.clip < 0 && s.motions.empty()) continue;  // the overlay layers' empty states
      SCOPED_TRACE(c->layers[l].name + "/" + s.name);
      // Returns the graph to its starting point between states. The log is cleared only after this
      // evaluation, so anything raised by the reset is not counted for the state under test.
      f.graph->Rebind();
      f.graph->Evaluate(0);
      f.log->calls.clear();
      // Grounded has to fit the state being played, because the graph takes transitions from it: a
      // falling state with Grounded true could move on towards landing before it is measured.
      bool airborne = s.name == "Jump" || s.name == "FreeFall";
      f.graph->SetBool("Grounded", !airborne);
      // The overlay layers start at weight 0, and at that weight their states would leave the
      // bones unchanged and fail the pose checks.
      f.graph->SetLayerWeight(static_cast<int>(l), 1);
      f.graph->Play(s.name, static_cast<int>(l), 0);
      // Evaluating with zero time applies the first pose without advancing the state, which gives
      // the reference for `moved`.
      f.graph->Evaluate(0);
      std::vector<Quat> start;
      for (auto* b : bones) start.push_back(b->localRotation());
      // Half-way through: the pose is not the rest pose and not where the state began.
      tw.StepSeconds(s.length * 0.45f, 1.0f / 120);
      EXPECT_GT(LargestBend(bones), 10.0f);
      float moved = 0;
      for (size_t i = 0; i < bones.size(); ++i)
        moved = std::max(moved, Angle(bones[i]->localRotation(), start[i]));
      // A loop may pass through its first pose again at any moment, so the distance from the start
      // is only required of one-shot states.
      if (!s.loop) {
        EXPECT_GT(moved, 5.0f) << "a one-shot move changes the pose";
      }
      // Together with the first part this makes 1.05 lengths plus 0.05 s, so events placed at the
      // very end are reached. A one-second state runs for 0.45 + 0.65 = 1.10 s.
      tw.StepSeconds(s.length * 0.6f + 0.05f, 1.0f / 120);
      std::vector<std::string> expected;
      // A state that blends motions has no single clip, so its expected list stays empty.
      if (s.clip >= 0)
        for (const ClipEvent& e : c->clips[static_cast<size_t>(s.clip)].events)
          expected.push_back(e.op);
      // Loops repeat their events and may have begun a second round by now, so only one-shot
      // states are compared, in exact order and number.
      if (!s.loop) {
        EXPECT_EQ(f.log->calls, expected);
      }
    }
  }
}

TEST(AnimData, AttackEventsMatchTheirMoments) {
  // `t` is a fraction of the clip's length, from 0 at its start to 1 at its end, not a time in
  // seconds.
  struct Timing {
    const char* clip;
    const char* op;
    float t;
  };
  // Where the design puts each switch; the clips may move them by a few hundredths.
  const Timing timings[] = {{"PunchLeft", "LeftPunchCol", 0.35f},
                            {"PunchLeft", "OffHitBoxes", 0.6f},
                            {"PunchLeft", "NormalWalk", 1},
                            {"PunchRight", "RightPunchCol", 0.35f},
                            {"Kick", "KickCol", 0.4f},
                            {"Kick", "OffHitBoxes", 0.6f},
                            {"Kick", "CanMove", 1},
                            {"Uppercut", "UppercutCol", 0.4f},
                            {"Uppercut", "CanMove", 1},
                            {"KickJump", "MoveForwardStart", 0.1f},
                            {"KickJump", "KickJumpCol", 0.4f},
                            {"KickJump", "OffHitBoxes", 0.6f},
                            {"KickJump", "MoveForwardEnd", 0.8f},
                            {"KickJump", "CanMove", 1},
                            {"DodgeRoll", "LayerTopOn", 0},
                            {"DodgeRoll", "StaminaDodge", 0},
                            {"DodgeRoll", "IFramesOff", 0.7f},
                            {"DodgeRoll", "CanMove", 1},
                            {"DodgeRoll", "LayerTopOff", 1},
                            {"Throw", "ThrowProjectile", 0.45f},
                            {"Throw", "LayerTopGrabOff", 1},
                            {"Impact1", "CanMove", 1},
                            {"Impact4", "CanMove", 1},
                            {"StandUp", "CanMove", 1},
                            {"Land", "OnLand", 0},
                            {"Walk", "OnFootstep", 0.02f},
                            {"Run", "OnFootstep", 0.02f}};
  testing::TestWorld tw(RegisterWithLog);
  Fighter f(tw, "brawler");
  ASSERT_EQ(f.error, "");
  const Controller* c = f.graph->controller();
  ASSERT_NE(c, nullptr) << LastLine(tw);
  for (const Timing& t : timings) {
    int ci = c->FindClip(t.clip);
    // FindClip reports an unknown name with a negative number, which must be caught before it is
    // cast to an index.
    ASSERT_GE(ci, 0) << t.clip;
    const auto& ev = c->clips[static_cast<size_t>(ci)].events;
    // Finds the first event with that operation. Walk strikes twice per cycle, at 0.02 and 0.52,
    // and only the earlier one is compared.
    auto it = std::find_if(ev.begin(), ev.end(), [&](const ClipEvent& e) { return e.op == t.op; });
    ASSERT_NE(it, ev.end()) << t.clip << " " << t.op;
    // A switch planned for 0.35 may lie anywhere from 0.30 to 0.40.
    EXPECT_NEAR(it->t, t.t, 0.05f) << t.clip << " " << t.op;
  }
}

TEST(AnimData, ViewerSceneRunsThroughTheStates) {
  testing::TestWorld tw(RegisterAllTypes);
  LoadResult r = tw->scenes().LoadNow("anim_viewer");
  ASSERT_TRUE(r.ok) << r.error;
  // The fifth state begins after four others, at 6.4 s, so stopping at 7 s leaves 0.6 s for the
  // kick to reach its KickCol event.
  tw.StepSeconds(7);  // the brawler shows a state every 1.6 s; the kick is the fifth
  EXPECT_TRUE(tw->log().Contains("AnimPreview: Viewer brawler: Base/Locomotion"));
  EXPECT_TRUE(tw->log().Contains("AnimPreview: Viewer brawler: Base/Kick"));
  EXPECT_TRUE(tw->log().Contains("event KickCol"));
  // The graph's own messages begin with this text, so a single one anywhere in the run fails the
  // test and is printed.
  for (auto& line : tw->log().captured())
    EXPECT_EQ(line.find("AnimationGraph on"), std::string::npos) << line;
}

}  // namespace
}  // namespace ka
