#pragma once
// Small fight worlds: a floor and fighters spawned from the shipped fighter templates, so the hit
// boxes, ragdoll bones, effects and clip events are the ones the game uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_character_control.h"
#include "fighters/hit_box_dmg.h"
#include "fighters/player.h"
#include "fighters/ragdoll.h"
#include "game_registry.h"
#include "locomotion/third_person_controller.h"
#include "platform/anim/animation_graph.h"
#include "platform/data/scene_manager.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "testkit/pc_controls_scope.h"
#include "testkit/test_world.h"

namespace ka::fight {

constexpr float kDt = 1.0f / 60.0f;

using testing::PcControlsScope;

struct FightRig {
  explicit FightRig(uint64_t seed = 1) : tw(RegisterAllTypes, seed) {
    SceneObject& floor = tw.Make("Floor");
    floor.setLayer(tw->LayerFromName("Ground"));
    floor.setPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>()->Size = {60, 1, 60};
  }

  /// A fighter at `at` facing `yaw` degrees; an AI fighter loses its brain unless `brain`, so that
  /// nothing but the test acts.
  Player* Fighter(bool human, Vec3 at, float yaw = 0, bool brain = false) {
    SceneObject* o =
        tw->scenes().Spawn(human ? "fighter_human" : "fighter_ai", at, Quat::Euler(0, yaw, 0));
    EXPECT_NE(o, nullptr);
    if (!o) return nullptr;
    if (!human && !brain)
      if (auto* b = o->GetComponent<AICharacterControl>()) tw->Remove(*b);
    return o->GetComponent<Player>();
  }

  /// Attacker at the origin facing +z and a victim `gap` metres in front, facing it.
  void Duel(bool attackerHuman, bool victimHuman, float gap = 0.8f) {
    attacker = Fighter(attackerHuman, {0, 0, 0}, 0);
    victim = Fighter(victimHuman, {0, 0, gap}, 180);
    Settle();
  }

  /// A few frames so that starts have run and the fighters stand on the floor.
  void Settle() { tw.Step(20, kDt); }

  static HitBoxDmg* Box(Player* p, int i) {
    return p->HitBoxes[static_cast<size_t>(i)]->GetComponent<HitBoxDmg>();
  }
  static bool BoxArmed(Player* p, int i) {
    for (Collider* c : p->HitBoxes[static_cast<size_t>(i)]->GetComponents<Collider>())
      if (c->enabled()) return true;
    return false;
  }
  static bool BonesPhysical(Player* p) {
    for (auto& b : p->RagdollBones) {
      auto* body = b->object().GetComponent<PhysicsBody>();
      if (!body || body->isKinematic() || !body->useGravity()) return false;
    }
    return true;
  }
  int CountNamed(const std::string& name) {
    int n = 0;
    tw->ForEachObject([&](SceneObject& o) { n += o.name() == name ? 1 : 0; });
    return n;
  }

  testing::TestWorld tw;
  Player* attacker = nullptr;
  Player* victim = nullptr;
};

}  // namespace ka::fight
