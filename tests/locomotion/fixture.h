/*
 * Builds a world in code with fighters assembled component by component, so a locomotion test
 * needs no scene file. A test creates LocomotionWorld, lays a Floor if it wants ground, calls Make
 * for a Fighter and advances time with Step in frames of 1/60 s. Fighter holds plain pointers into
 * that world and must not be used once the world is gone; brain and agent stay null for a human.
 */
#pragma once
// A small arena for locomotion tests: a floor box on layer 0 and fighters built in code.
#include "ai/ai_character_control.h"
#include "fighters/player.h"
#include "game_registry.h"
#include "locomotion/third_person_controller.h"
#include "platform/input/control_input.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "testkit/pc_controls_scope.h"
#include "testkit/test_world.h"

namespace ka::testing {

inline constexpr int kFighterLayer = 7;  // "Player"
inline constexpr float kDt = 1.0f / 60.0f;

struct Fighter {
  SceneObject* object = nullptr;
  Player* player = nullptr;
  ThirdPersonController* controller = nullptr;
  ControlInput* input = nullptr;
  CapsuleMover* mover = nullptr;
  AICharacterControl* brain = nullptr;
  NavAgent* agent = nullptr;
  SceneObject* cameraTarget = nullptr;
};

class LocomotionWorld {
 public:
  LocomotionWorld() : tw(RegisterAllTypes) {}

  SceneObject& Floor(Vec3 size = {60, 1, 60}, Vec3 top = {0, 0, 0}) {
    SceneObject& f = tw.Make("Floor");
    // The argument `top` is the walking surface, so the box centre sits half its thickness lower:
    // size.y 1 and top 0 put the centre at -0.5.
    f.setPosition(top - Vec3{0, size.y / 2, 0});
    f.AddComponent<BoxCollider>()->Size = size;
    return f;
  }

  /// A fighter standing at `position`; an AI fighter carries a brain and an agent.
  Fighter Make(Vec3 position, bool ai = false) {
    Fighter f;
    SceneObject& o = tw.Make(ai ? "AI" : "Fighter");
    o.setLayer(kFighterLayer);
    o.setPosition(position);
    f.object = &o;
    f.player = o.AddComponent<Player>();
    f.input = o.AddComponent<ControlInput>();
    f.mover = o.AddComponent<CapsuleMover>();
    f.mover->Radius = 0.3f;
    f.mover->Height = 1.8f;
    f.mover->Center = {0, 0.93f, 0};
    if (ai) {
      f.agent = o.AddComponent<NavAgent>();
      f.brain = o.AddComponent<AICharacterControl>();
    }
    SceneObject& camTarget = tw.Make("CameraTarget", &o);
    camTarget.setLocalPosition({0, 1.4f, 0});
    f.cameraTarget = &camTarget;
    f.controller = o.AddComponent<ThirdPersonController>();
    // The mask holds bit 0 only. Fighters are on layer 7, bit value 128, so no fighter's capsule
    // can count as ground.
    f.controller->GroundLayers = 1 << 0;
    f.controller->VantageCameraTarget = &camTarget;
    return f;
  }

  void Step(int frames = 1) { tw.Step(frames, kDt); }

  TestWorld tw;
};

}  // namespace ka::testing
