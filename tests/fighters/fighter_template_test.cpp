/*
 * Loads the "test_arena" scene and checks that its fighters are wired together and can move. Arena
 * builds the world, loads the scene, lets two frames pass and sorts the fighters into a human list
 * and an AI list; the tests then read components straight off them. The first two tests compare
 * which parts are switched on in keyboard and in touch mode. The last one drives the human by
 * writing to ControlInput and stepping the world between changes, since a new input has no effect
 * until frames run.
 */
#include <gtest/gtest.h>

#include "ai/ai_character_control.h"
#include "camera/for_cam_rotate.h"
#include "fighters/player.h"
#include "fighters/ragdoll.h"
#include "game_registry.h"
#include "locomotion/third_person_controller.h"
#include "platform/anim/animation_graph.h"
#include "platform/data/scene_manager.h"
#include "platform/input/control_input.h"
#include "platform/input/player_input.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/render/follow_camera_rig.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "testkit/pc_controls_scope.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

constexpr float kDt = 1.0f / 60.0f;

using testing::PcControlsScope;

// The scope is declared ahead of the world, so it is constructed before the scene loads and
// outlives the world. Keep that member order: C++ initialises members in the order of declaration,
// whatever the initialiser list says.
struct Arena {
  explicit Arena(bool pc) : pcScope(pc), tw(RegisterAllTypes) {
    LoadResult r = tw->scenes().LoadNow("test_arena");
    // A failed load is only recorded here, because a fatal gtest assertion cannot be used in a
    // constructor. Each test therefore has to check for the human itself before using it.
    EXPECT_TRUE(r.ok) << r.error;
    tw.Step(2, kDt);
    for (Player* p : tw->FindComponents<Player>()) (p->Controlable ? human : ai).push_back(p);
  }
  Player* Human() const { return human.empty() ? nullptr : human.front(); }
  PcControlsScope pcScope;
  testing::TestWorld tw;
  std::vector<Player*> human, ai;
};

TEST(FighterTemplate, ArenaHoldsOneHumanAndStillAiFightersWiredByReference) {
  Arena a(/*pc=*/true);
  // This has to stay fatal: Human() gives null for an empty list, and the code after the loop uses
  // its result unchecked.
  ASSERT_EQ(a.human.size(), 1u);
  ASSERT_EQ(a.ai.size(), 3u);
  for (Player* p : a.tw->FindComponents<Player>()) {
    SCOPED_TRACE(p->object().name());
    SceneObject& o = p->object();
    EXPECT_EQ(o.tag(), "Hittable");
    int active = 0;
    // A null entry counts as zero, so the sum is the number of models that are both present and
    // switched on.
    for (auto& m : p->Characters) active += m && m->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 1);
    ASSERT_TRUE(p->CurrentCharacter);
    EXPECT_EQ(p->RagdollBones.size(), 11u);
    for (auto& b : p->RagdollBones) {
      ASSERT_TRUE(b);
      EXPECT_EQ(b->RootController.get(), &o);
      EXPECT_TRUE(b->object().IsChildOf(*p->CurrentCharacter));
    }
    ASSERT_TRUE(p->CamTarget);
    EXPECT_TRUE(p->CamTarget->IsChildOf(*p->CurrentCharacter));
    ASSERT_EQ(p->HitBoxes.size(), 4u);
    for (auto& box : p->HitBoxes) {
      ASSERT_TRUE(box);
      for (Collider* c : box->GetComponents<Collider>()) EXPECT_FALSE(c->enabled());
    }
    ASSERT_TRUE(p->Collision);
    auto* cc = p->Collision->GetComponent<CharacterCollision>();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->PlayerRoot.get(), &o);
    EXPECT_TRUE(p->GrabZone);
    EXPECT_TRUE(p->ThrowPoint);
    EXPECT_EQ(p->PunchEffect.size(), 5u);
    EXPECT_GE(p->HitFx.size(), 3u);
    EXPECT_EQ(p->GrabThrowSnd.size(), 2u);
    EXPECT_NE(o.GetComponent<ThirdPersonController>(), nullptr);
    EXPECT_NE(o.GetComponent<CapsuleMover>(), nullptr);
    EXPECT_NE(o.GetComponent<AnimationGraph>(), nullptr);
    EXPECT_NE(o.GetComponent<ControlInput>(), nullptr);
    EXPECT_NE(o.GetComponent<ForCamRotate>(), nullptr);
  }
  Player* h = a.Human();
  // The human has no brain component at all, while its NavAgent is still there and only switched
  // off.
  EXPECT_EQ(h->object().GetComponent<AICharacterControl>(), nullptr);
  EXPECT_FALSE(h->object().GetComponent<NavAgent>()->enabled());
  EXPECT_TRUE(h->object().GetComponent<PlayerInput>()->enabled());
  EXPECT_TRUE(h->PlayerUI && h->PlayerUI->activeSelf());
  EXPECT_FALSE(h->Controls->activeSelf()) << "keyboard mode hides the touch controls";
  EXPECT_EQ(h->CameraRoot->parent(), nullptr);
  EXPECT_FALSE(h->object().GetComponent<ForCamRotate>()->enabled());
  for (Player* p : a.ai) {
    EXPECT_NE(p->object().GetComponent<AICharacterControl>(), nullptr);
    EXPECT_FALSE(p->object().GetComponent<PlayerInput>()->enabled());
    EXPECT_TRUE(p->HPBar) << "found under its floating bar";
    EXPECT_TRUE(p->LivesBar);
  }
  // The follow camera follows the human's camera root.
  auto* rig = a.tw->FindComponent<FollowCameraRig>();
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->Follow.get(), h->CameraRoot.get());
  // HUD bars show the human's record.
  h->HP = 50;
  // The bar is refilled during a step, not when HP is written. A fill of 0.5 for 50 HP also ties
  // this check to a MaxHP of 100.
  a.tw.Step(1, kDt);
  EXPECT_FLOAT_EQ(h->HPBar->FillAmount, 0.5f);
}

TEST(FighterTemplate, TouchModeShowsTheTouchControlsAndTheOrbitCamera) {
  Arena a(/*pc=*/false);
  Player* h = a.Human();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->Controls->activeSelf());
  auto* orbit = h->object().GetComponent<ForCamRotate>();
  EXPECT_TRUE(orbit->enabled());
  ASSERT_EQ(orbit->rotatingPanel.size(), 1u);
  EXPECT_TRUE(orbit->rotatingPanel[0]);
}

TEST(FighterTemplate, HumanWalksSprintsJumpsAndFallsInTheArena) {
  Arena a(/*pc=*/true);
  Player* h = a.Human();
  ASSERT_NE(h, nullptr);
  SceneObject& o = h->object();
  h->object().GetComponent<PlayerInput>()->setEnabled(false);  // the test is the player
  // The AI fighters stand still: a brain that came to fight would stop the walk with its blows.
  for (Player* p : a.ai)
    if (p->m_AiCharacterControl) a.tw->Remove(*p->m_AiCharacterControl);
  auto* in = o.GetComponent<ControlInput>();
  auto* c = o.GetComponent<ThirdPersonController>();
  auto* cam = a.tw->FindWithTag("MainCamera");
  ASSERT_NE(cam, nullptr);

  // Walk, then sprint, along the camera's heading.
  a.tw.StepSeconds(0.5f, kDt);
  ASSERT_TRUE(c->Grounded);
  Vec3 start = o.position();
  in->move = {0, 1};
  a.tw.StepSeconds(1.5f, kDt);
  // The comparison is exact, so the speed must have settled on its target within the 1.5 seconds,
  // not just come close to it.
  EXPECT_EQ(c->_speed, c->MoveSpeed);
  in->sprint = true;
  a.tw.StepSeconds(1.0f, kDt);
  EXPECT_EQ(c->_speed, c->SprintSpeed);
  in->sprint = false;
  in->move = {};
  // At speeds of 2 and 5.335, for example, 1.5 s of walking and 1 s of sprinting cover at most
  // about 8.3 units, so 5 leaves room for speeding up.
  EXPECT_GT(Distance(o.position(), start), 5.0f);
  EXPECT_NEAR(o.position().y, 0.0f, 0.1f);

  // Jump: up, then back down on the floor.
  a.tw.StepSeconds(0.8f, kDt);
  float floorY = o.position().y;
  in->jump = true;
  float top = floorY;
  // Two seconds of frames hold both the rise and the landing. The peak is tracked on the way
  // because the final position shows only the floor.
  for (int i = 0; i < 120; ++i) {
    a.tw.Step(1, kDt);
    top = std::max(top, o.position().y);
  }
  in->jump = false;
  EXPECT_GT(top, floorY + 0.9f);
  EXPECT_TRUE(c->Grounded);
  EXPECT_NEAR(o.position().y, floorY, 0.1f);

  // Up the steps onto the ledge, then off its far edge: a fall with FreeFall raised.
  o.setPosition({-10, 0, 2.5f});
  o.setEulerAngles({0, 0, 0});
  // Movement follows the camera's heading, so zero yaw sends the fighter along +z, from 2.5 to
  // beyond 12.
  cam->setEulerAngles({10, 0, 0});
  in->move = {0, 1};
  float highest = 0;
  bool freeFall = false;
  auto* graph = o.GetComponent<AnimationGraph>();
  for (int i = 0; i < 60 * 8; ++i) {
    a.tw.Step(1, kDt);
    highest = std::max(highest, o.position().y);
    // The flag is latched, since landing may clear it long before the eight seconds are over.
    freeFall = freeFall || graph->GetBool("FreeFall");
  }
  EXPECT_GT(highest, 1.5f) << "climbed the steps";
  EXPECT_TRUE(freeFall) << "fell off the ledge";
  EXPECT_LT(o.position().y, 0.2f);
  EXPECT_GT(o.position().z, 12.0f);
}

}  // namespace
}  // namespace ka
