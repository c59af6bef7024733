#pragma once
// The test arena with still AI fighters (their brains removed) and a human without input, for the
// tests of grabbing, props and hazards (header only: it needs the game's types).
#include <gtest/gtest.h>

#include <vector>

#include "ai/ai_character_control.h"
#include "fighters/player.h"
#include "game_registry.h"
#include "platform/data/scene_manager.h"
#include "platform/input/player_input.h"
#include "platform/physics/physics_body.h"
#include "testkit/test_world.h"

namespace ka::testing {

inline constexpr float kDt = 1.0f / 60.0f;

struct StillArena {
  /// `pc`: keyboard-and-mouse mode (true) or touch mode for the whole test.
  explicit StillArena(bool pc = true) : tw(RegisterAllTypes) {
    saved = Player::PcControls;
    Player::PcControls = pc;
    LoadResult r = tw->scenes().LoadNow("test_arena");
    EXPECT_TRUE(r.ok) << r.error;
    tw.Step(2, kDt);
    for (Player* p : tw->FindComponents<Player>()) {
      if (p->Controlable) {
        human = p;
        p->object().GetComponent<PlayerInput>()->setEnabled(false);
      } else {
        ai.push_back(p);
        if (auto* brain = p->object().GetComponent<AICharacterControl>()) tw->Remove(*brain);
      }
    }
    tw.StepSeconds(0.5f, kDt);
  }
  ~StillArena() { Player::PcControls = saved; }
  SceneObject& Named(const char* name) {
    SceneObject* o = tw->FindByName(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  /// Stands `p` at `where` facing +z, at rest.
  void Place(Player& p, Vec3 where) {
    p.object().SetPositionAndRotation(where, Quat::Identity());
    tw.Step(3, kDt);
  }
  TestWorld tw;
  Player* human = nullptr;
  std::vector<Player*> ai;
  bool saved = false;
};

}  // namespace ka::testing
