#include <gtest/gtest.h>

#include "graph_fixture.h"
#include "platform/anim/anim_system.h"

namespace ka::testing {
namespace {

/// Answers the test clip's first event by switching graphs off and removing objects, the way a
/// knock-out does in the middle of an animation frame.
class Knockout : public Component {
 public:
  AnimationGraph* other = nullptr;
  SceneObject* removeMe = nullptr;
  int calls = 0;
  void Hit(float) {
    ++calls;
    if (auto* g = object().GetComponent<AnimationGraph>()) g->setEnabled(false);
    if (other) other->setEnabled(false);
    if (removeMe) world().Remove(*removeMe);
  }
  static void Reflect(TypeBuilder<Knockout>& t) { t.Op("Hit", &Knockout::Hit); }
};

void RegisterWithKnockout(Registry& r) {
  RegisterAnimTestTypes(r);
  r.Add<Knockout>("Knockout");
}

TEST(AnimSystem, GraphsSwitchedOffOrRemovedByAnEventAreSkippedSafely) {
  TestWorld tw(RegisterWithKnockout);
  Rig a(tw), b(tw), c(tw);
  auto* k = a.root->AddComponent<Knockout>();
  k->other = b.graph;
  k->removeMe = c.root;
  for (Rig* r : {&a, &b, &c}) r->graph->SetTrigger("Go");
  tw.StepSeconds(0.3f);  // a's Hit fires in the frame where b's and c's do too
  EXPECT_EQ(k->calls, 1);
  EXPECT_FALSE(a.graph->enabled());
  EXPECT_FALSE(b.graph->enabled());
  // b comes after a in the frame, so it was already off when its turn came; it stays still.
  float frozen = b.graph->CurrentStateTime(0);
  tw.StepSeconds(0.3f);
  EXPECT_FLOAT_EQ(b.graph->CurrentStateTime(0), frozen);
  int rigs = 0;
  tw->ForEachObject([&](SceneObject& o) { rigs += o.name() == "Rig"; }, true);
  EXPECT_EQ(rigs, 2) << "the removed rig is gone";
}

TEST(AnimSystem, GraphsAreEvaluatedInCreationOrder) {
  // Events of one frame reach the game in the same order on every run: creation order, not the
  // order in which graphs were last switched on.
  TestWorld tw(RegisterAnimTestTypes);
  std::vector<std::unique_ptr<Rig>> rigs;
  for (int i = 0; i < 4; ++i) {
    rigs.push_back(std::make_unique<Rig>(tw));
    rigs.back()->root->setName("Rig" + std::to_string(i));
  }
  for (int i : {2, 0, 3, 1}) {
    rigs[static_cast<size_t>(i)]->graph->setEnabled(false);
    rigs[static_cast<size_t>(i)]->graph->setEnabled(true);
  }
  for (auto& r : rigs) r->graph->SetTrigger("Go");
  tw->log().ClearCaptured();
  tw.StepSeconds(0.3f);  // every rig reaches Hit in the same frame
  std::vector<std::string> hits;
  for (auto& line : tw->log().captured())
    if (line.rfind("event Hit on ", 0) == 0) hits.push_back(line.substr(13));
  EXPECT_EQ(hits, (std::vector<std::string>{"Rig0", "Rig1", "Rig2", "Rig3"}));
}

TEST(AnimSystem, ThePadGraphLaunchesItsPlateAndSettles) {
  TestWorld tw(RegisterAnimTypes);
  SceneObject& pad = tw.Make("JumpPad");
  SceneObject& top = tw.Make("Top", &pad);
  top.setLocalPosition({0, 0.2f, 0});
  auto* g = pad.AddComponent<AnimationGraph>();
  g->Controller = "pad";
  tw.Step();
  ASSERT_NE(g->controller(), nullptr)
      << (tw->log().captured().empty() ? "" : tw->log().captured().back());
  EXPECT_EQ(g->CurrentStateName(0), "Idle");
  g->Play("Jump", 0, 0);
  float highest = 0;
  for (int i = 0; i < 20; ++i) {
    tw.Step();
    highest = std::max(highest, top.localPosition().y);
  }
  EXPECT_GT(highest, 0.4f) << "the plate springs up";
  tw.StepSeconds(0.6f);
  EXPECT_EQ(g->CurrentStateName(0), "Idle");
  EXPECT_NEAR(top.localPosition().y, 0.2f, 1e-4f) << "and comes back to rest";
}

}  // namespace
}  // namespace ka::testing
