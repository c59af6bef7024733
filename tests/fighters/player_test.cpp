/*
 * Checks how a Player sets itself up, picks its model, applies saved preferences and keeps its
 * bars and camera root current. FighterRig builds a complete fighter in code but does not step the
 * world, so a test can still change fields or preferences before the first step runs the set-up.
 * Human and AI start from the same parts; the differences seen afterwards come from Controlable,
 * the control mode and PrefsStore. Later changes to the record or the position need another step
 * before they show.
 */
#include "fighters/player.h"

#include <gtest/gtest.h>

#include "ai/ai_character_control.h"
#include "camera/camera_target.h"
#include "camera/for_cam_rotate.h"
#include "fighters/ragdoll.h"
#include "game_registry.h"
#include "locomotion/third_person_controller.h"
#include "platform/anim/animation_graph.h"
#include "platform/input/control_input.h"
#include "platform/input/player_input.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "testkit/pc_controls_scope.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

using testing::PcControlsScope;

/// A fighter with every companion component and `models` small character models, each with a
/// few ragdoll bones and a camera target.
struct FighterRig {
  explicit FighterRig(testing::TestWorld& tw, bool human, int models = 3) {
    SceneObject& o = tw.Make(human ? "Human" : "AI");
    object = &o;
    player = o.AddComponent<Player>();
    // The set-up branches on this flag, so it has to be in place before the first step.
    player->Controlable = human;
    for (int m = 0; m < models; ++m) {
      SceneObject& model = tw.Make("Model" + std::to_string(m), &o);
      for (int b = 0; b < 6; ++b) {
        SceneObject& bone = tw.Make("Bone" + std::to_string(b), &model);
        bone.AddComponent<PhysicsBody>();
        bone.AddComponent<SphereCollider>()->Radius = 0.1f;
        // Every bone points back to the fighter's root object, not to the model it hangs under.
        bone.AddComponent<Ragdoll>()->RootController = &o;
      }
      SceneObject& target = tw.Make("CameraTarget", &model);
      // Each model's target has its own height (1.2, 1.3, 1.4), and the prices below run 100, 200,
      // 300, so a mix-up between models can be noticed.
      target.setLocalPosition({0, 1.2f + 0.1f * m, 0});
      target.AddComponent<CameraTarget>();
      player->Characters.emplace_back(&model);
      player->PlayerAvatar.push_back("brawler");
      player->PriceChar.push_back(100 * (m + 1));
    }
    graph = o.AddComponent<AnimationGraph>();
    graph->Controller = "fighter";
    controller = o.AddComponent<ThirdPersonController>();
    o.AddComponent<ControlInput>();
    mover = o.AddComponent<CapsuleMover>();
    agent = o.AddComponent<NavAgent>();
    // Both kinds of fighter receive a brain, so the tests can show that the set-up takes it away
    // from a human and leaves it with an AI.
    brain = o.AddComponent<AICharacterControl>();
    rig = o.AddComponent<ForCamRotate>();
    input = o.AddComponent<PlayerInput>();
    // Starts switched off, so finding it on later proves that the set-up enabled it for the human.
    input->setEnabled(false);

    SceneObject& ui = tw.Make("PlayerUI");
    player->PlayerUI = &ui;
    // The player is handed only the outer bar object. HPBar and LivesBar are left unset on
    // purpose: the set-up has to find them among the children, two levels down.
    SceneObject& bar = tw.Make("CharacterUI");
    SceneObject& hp = tw.Make("HP", &bar);
    hpImage = tw.Make("HP (2)", &hp).AddComponent<Image>();
    livesText = tw.Make("Lives", &hp).AddComponent<Text>();
    player->CharacterUI = &bar;
    SceneObject& cameraRoot = tw.Make("CameraRoot", &o);
    cameraRoot.setLocalPosition({0, 2, 0});
    player->CameraRoot = &cameraRoot;
    for (int i = 0; i < 4; ++i) {
      SceneObject& box = tw.Make("HitBox" + std::to_string(i), &o);
      auto* c = box.AddComponent<BoxCollider>();
      c->IsTrigger = true;
      player->HitBoxes.emplace_back(&box);
    }
  }
  int ActiveModels() const {
    int n = 0;
    for (auto& m : player->Characters) n += m->activeSelf() ? 1 : 0;
    return n;
  }

  SceneObject* object;
  Player* player;
  AnimationGraph* graph;
  ThirdPersonController* controller;
  CapsuleMover* mover;
  NavAgent* agent;
  // A human's set-up removes this component, so after the first step ask the object for it instead
  // of following this pointer.
  AICharacterControl* brain;
  ForCamRotate* rig;
  PlayerInput* input;
  Image* hpImage;
  Text* livesText;
};

// Round 0 checks the normal start and round 1 calls PlayerInit again. The second call meets a
// fighter whose brain is already gone and whose camera root is already detached, and must leave
// the same state, with no bones collected twice.
TEST(PlayerInit, HumanSetUpIsSafeToRepeat) {
  PcControlsScope pc(true);
  testing::TestWorld tw(RegisterAllTypes);
  FighterRig f(tw, /*human=*/true);
  f.object->setPosition({5, 0, 7});
  tw.Step();
  for (int run = 0; run < 2; ++run) {
    if (run == 1) f.player->PlayerInit();
    tw.Step();
    SCOPED_TRACE(run);
    EXPECT_EQ(f.object->GetComponent<AICharacterControl>(), nullptr);
    EXPECT_FALSE(f.player->m_AiCharacterControl);
    EXPECT_FALSE(f.agent->enabled());
    EXPECT_TRUE(f.input->enabled());
    EXPECT_TRUE(f.player->PlayerUI->activeSelf());
    EXPECT_EQ(f.player->CameraRoot->parent(), nullptr);
    EXPECT_EQ(f.player->m_Animator.get(), f.graph);
    EXPECT_EQ(f.player->m_ThirdPersonController.get(), f.controller);
    EXPECT_EQ(f.player->m_controller.get(), f.mover);
    EXPECT_EQ(f.ActiveModels(), 1);
    EXPECT_EQ(f.player->CurrentCharacter.get(), f.player->Characters[0].get());
    // Six bones, not 18: only those of the chosen model are collected.
    ASSERT_EQ(f.player->RagdollBones.size(), 6u);
    EXPECT_TRUE(f.player->RagdollBones[0]->object().IsChildOf(*f.player->Characters[0]));
    ASSERT_TRUE(f.player->CamTarget);
    EXPECT_TRUE(f.player->CamTarget->IsChildOf(*f.player->Characters[0]));
    EXPECT_FLOAT_EQ(f.player->NormalSpeed, 2.0f);
  }
  // The camera root kept its world place when it was detached.
  EXPECT_NEAR(f.player->CameraRoot->position().x, 5.0f, 1e-4f);
}

// While a fighter is animated its bones are kinematic and without gravity, so physics does not
// move them.
TEST(PlayerInit, BonesAreAnimatedAndHitBoxesOff) {
  testing::TestWorld tw(RegisterAllTypes);
  FighterRig f(tw, /*human=*/false);
  tw.Step();
  for (size_t i = 0; i < f.player->RagdollBones.size(); ++i) {
    SceneObject& bone = f.player->RagdollBones[i]->object();
    // The first bone keeps its collider on; the rest stay off.
    EXPECT_EQ(bone.GetComponent<Collider>()->enabled(), i == 0) << i;
    EXPECT_TRUE(bone.GetComponent<PhysicsBody>()->isKinematic()) << i;
    EXPECT_FALSE(bone.GetComponent<PhysicsBody>()->useGravity()) << i;
  }
  for (auto& box : f.player->HitBoxes) EXPECT_FALSE(box->GetComponent<Collider>()->enabled());
  // The AI keeps its brain and finds its floating bar's parts.
  EXPECT_NE(f.object->GetComponent<AICharacterControl>(), nullptr);
  EXPECT_EQ(f.player->HPBar.get(), f.hpImage);
  EXPECT_EQ(f.player->LivesBar.get(), f.livesText);
  // The AI's bar starts hidden, and its parts above are found all the same.
  EXPECT_FALSE(f.player->CharacterUI->activeSelf());
  EXPECT_FALSE(f.player->PlayerUI->activeSelf());
  EXPECT_NE(f.player->CameraRoot->parent(), nullptr);
}

TEST(CharacterChoice, SwipesWrapAndShowThePrice) {
  testing::TestWorld tw(RegisterAllTypes);
  FighterRig f(tw, /*human=*/false, /*models=*/3);
  Text* price = tw.Make("Price").AddComponent<Text>();
  f.player->PriceText = price;
  tw.Step();
  struct Swipe {
    bool next;
    int expected;
  };
  // One fighter goes through the whole list, so each row starts from the choice the row before
  // left. From 0 a step back wraps to 2, and from 2 a step forward wraps to 0; at index 2 the
  // label reads "300".
  for (const Swipe& s :
       {Swipe{false, 2}, Swipe{false, 1}, Swipe{true, 2}, Swipe{true, 0}, Swipe{true, 1}}) {
    if (s.next)
      f.player->CharacterSwipeNext();
    else
      f.player->CharacterSwipePrev();
    EXPECT_EQ(f.player->CharSelect, s.expected);
    EXPECT_EQ(f.ActiveModels(), 1);
    EXPECT_TRUE(f.player->Characters[static_cast<size_t>(s.expected)]->activeSelf());
    EXPECT_EQ(price->Value, std::to_string(100 * (s.expected + 1)));
    EXPECT_TRUE(
        f.player->CamTarget->IsChildOf(*f.player->Characters[static_cast<size_t>(s.expected)]));
  }
}

TEST(CharacterChoice, HumanReadsTheSavedModelAndSelectionIsFlushed) {
  struct Case {
    bool human;
    int saved;  // -1: no key
    int designer;
    int expected;
  };
  // In order: a human without a saved key gets model 0, even though the designer set 2; a saved 1
  // wins over the designer's 0; an AI ignores the saved value and keeps 2; and a saved 9, out of
  // range for three models, falls back to 0.
  for (const Case& c :
       {Case{true, -1, 2, 0}, Case{true, 1, 0, 1}, Case{false, 1, 2, 2}, Case{true, 9, 0, 0}}) {
    testing::TestWorld tw(RegisterAllTypes);
    PrefsStore& prefs = tw->ensureSystem<PrefsStore>();
    if (c.saved >= 0) prefs.SetInt("CharSelect", c.saved);
    FighterRig f(tw, c.human, 3);
    f.player->CharSelect = c.designer;
    // The saved value is read at creation: rebuild the fighter's creation through a copy.
    SceneObject& copy = tw->Instantiate(*f.object);
    // The original is switched off so that only the copy takes part in the step.
    f.object->SetActive(false);
    tw.Step();
    Player* p = copy.GetComponent<Player>();
    EXPECT_EQ(p->CharSelect, c.expected) << c.human << " " << c.saved;
  }

  testing::TestWorld tw(RegisterAllTypes);
  PrefsStore& prefs = tw->ensureSystem<PrefsStore>();
  FighterRig f(tw, false, 3);
  tw.Step();
  f.player->CharacterSwipeNext();
  f.player->SelectCharacter();
  // The default of -1 tells a missing key from a saved index. The swipe moved the choice from 0 to
  // 1, and the check after this one requires it to be written out, not just held in memory.
  EXPECT_EQ(prefs.GetInt("CharSelect", -1), 1);
  EXPECT_FALSE(prefs.hasPendingChanges());
}

TEST(Sensitivity, SavedValueGoesToTheCameraOfTheControlMode) {
  struct Case {
    bool pc;
    int sens;  // -1: no key
    float controllerSens, rigSens;
  };
  // Keyboard mode scales the saved value by 0.07 for the controller (50 gives 3.5, 100 gives 7),
  // while touch mode hands it unchanged to the orbit camera. Without a key both keep the
  // designer's values. A saved 0 is a real setting and must not be taken for a missing one.
  for (const Case& c :
       {Case{true, -1, 1.25f, 33}, Case{false, -1, 1.25f, 33}, Case{true, 50, 3.5f, 33},
        Case{false, 50, 1.25f, 50}, Case{true, 100, 7.0f, 33}, Case{false, 0, 1.25f, 0}}) {
    PcControlsScope pc(c.pc);
    testing::TestWorld tw(RegisterAllTypes);
    if (c.sens >= 0) tw->ensureSystem<PrefsStore>().SetInt("Sens", c.sens);
    FighterRig f(tw, true);
    // These starting values match none of the results expected from a saved setting, so a camera
    // that should be left alone shows it.
    f.controller->cameraSensitivity = 1.25f;
    f.rig->_mouseSensivity = 33;
    tw.Step();
    EXPECT_FLOAT_EQ(f.controller->cameraSensitivity, c.controllerSens) << c.pc << " " << c.sens;
    EXPECT_FLOAT_EQ(f.rig->_mouseSensivity, c.rigSens) << c.pc << " " << c.sens;
  }
}

TEST(Controls, TouchControlsShowOnlyInTouchModeForTheHuman) {
  struct Case {
    bool pc, human, shown;
  };
  // Only the human in keyboard mode hides the object. The last row shows that an AI fighter leaves
  // it active in touch mode.
  for (const Case& c :
       {Case{false, true, true}, Case{true, true, false}, Case{false, false, true}}) {
    PcControlsScope pc(c.pc);
    testing::TestWorld tw(RegisterAllTypes);
    FighterRig f(tw, c.human);
    SceneObject& controls = tw.Make("Controls");
    f.player->Controls = &controls;
    tw.Step();
    EXPECT_EQ(controls.activeSelf(), c.shown) << c.pc << " " << c.human;
  }
}

TEST(Bars, FillFromTheRecordAndAnInactiveBarIsLeftAlone) {
  testing::TestWorld tw(RegisterAllTypes);
  FighterRig f(tw, /*human=*/false);
  Image* stamina = tw.Make("Stamina").AddComponent<Image>();
  f.player->StaminaBar = stamina;
  tw.Step();
  // The set-up hid the AI's bar, and the fill images are not refreshed while inactive, so it is
  // shown by hand first.
  f.player->CharacterUI->SetActive(true);
  f.player->HP = 25;
  f.player->MaxHP = 200;
  f.player->Stamina = 40;
  f.player->Lives = 3;
  tw.Step();
  // 25 of 200 HP gives 0.125. Stamina is measured against 100, so 40 gives 0.4.
  EXPECT_FLOAT_EQ(f.hpImage->FillAmount, 0.125f);
  EXPECT_FLOAT_EQ(stamina->FillAmount, 0.4f);
  EXPECT_EQ(f.livesText->Value, "3");

  f.hpImage->object().SetActive(false);
  stamina->object().SetActive(false);
  // Full values would fill both bars to 1, so the old fills below prove that the inactive images
  // were skipped.
  f.player->HP = 200;
  f.player->Stamina = 100;
  f.player->Lives = 2;
  tw.Step();
  EXPECT_FLOAT_EQ(f.hpImage->FillAmount, 0.125f);
  EXPECT_FLOAT_EQ(stamina->FillAmount, 0.4f);
  EXPECT_EQ(f.livesText->Value, "2") << "the lives label has no activity test";
}

TEST(CameraRoot, FollowsTheCameraTargetAtItsHeightEveryPhysicsStep) {
  testing::TestWorld tw(RegisterAllTypes);
  FighterRig f(tw, /*human=*/true);
  f.player->cameraHeight = 0.75f;
  tw.Step();
  f.controller->setEnabled(false);  // no gravity: the target stays where it is put
  f.object->setPosition({3, 1, -2});
  tw.Step(3);
  // With the first model's target 1.2 above the fighter at (3, 1, -2), the root belongs at (3,
  // 2.95, -2).
  Vec3 expected = f.player->CamTarget->position() + Vec3{0, 0.75f, 0};
  EXPECT_LT((f.player->CameraRoot->position() - expected).Length(), 1e-4f);
}

TEST(KillCoinsLabel, ShowsTheKillRewardAndRemovesItself) {
  testing::TestWorld tw(RegisterAllTypes);
  SceneObject& label = tw.Make("KillCoins");
  auto* k = label.AddComponent<KillCoins>();
  k->CoinText = tw.Make("Text", &label).AddComponent<Text>();
  k->TimeToDest = 0.5f;
  // The reference turns false once the object is removed, which a plain pointer to the label could
  // not show.
  Ref<SceneObject> ref(&label);
  tw.Step();
  EXPECT_EQ(k->CoinText->Value, "+40");
  // The label must still exist shortly before its 0.5 s are up and be gone shortly after, so the
  // two checks sit on either side of that time.
  tw.StepSeconds(0.4f);
  EXPECT_TRUE(ref);
  tw.StepSeconds(0.2f);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace ka
