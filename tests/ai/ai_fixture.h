#pragma once
// Small worlds for the AI tests: a floor with a navigation mesh, and fighters built in code with
// the parts the brain uses (one model with its aim point, a contact volume, the agent).
#include <string>

#include "ai/ai_character_control.h"
#include "ai/ai_contact_volume.h"
#include "fighters/character_init.h"
#include "fighters/player.h"
#include "game_registry.h"
#include "locomotion/third_person_controller.h"
#include "platform/anim/animation_graph.h"
#include "platform/core/world.h"
#include "platform/input/control_input.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "testkit/test_world.h"

namespace ka::testing {

inline constexpr float kAiDt = 1.0f / 60.0f;

struct AiFighter {
  SceneObject* object = nullptr;
  Player* player = nullptr;
  ThirdPersonController* controller = nullptr;
  CapsuleMover* mover = nullptr;
  NavAgent* agent = nullptr;
  AICharacterControl* brain = nullptr;
  AnimationGraph* graph = nullptr;
  SceneObject* grip = nullptr;  ///< where held objects sit
  SceneObject* aim = nullptr;   ///< the model's aim point (TargetForEnemy)
  Collider* aimCollider = nullptr;
  SceneObject* contact = nullptr;  ///< the contact volume
  Collider* capsule = nullptr;     ///< the collider that carries the fighter's Player
};

class AiWorld {
 public:
  explicit AiWorld(uint64_t seed = 1) : tw(RegisterAllTypes, seed) {}

  /// A floor whose top is at y = 0, and optionally a wall; builds the navigation mesh.
  void Floor(float size = 40) {
    SceneObject& f = tw.Make("Floor");
    f.setPosition({0, -0.5f, 0});
    f.AddComponent<BoxCollider>()->Size = {size, 1, size};
  }
  SceneObject& Wall(Vec3 centre, Vec3 size) {
    SceneObject& w = tw.Make("Wall");
    w.setPosition(centre);
    w.AddComponent<BoxCollider>()->Size = size;
    return w;
  }
  void BuildNav() { tw->ensureSystem<NavSystem>().Rebuild(); }

  /// An AI fighter (or, with `ai` false, a fighter without brain) standing at `position`.
  /// With `graph`, the fighter carries the game's animation graph, so its clips end its actions
  /// and raise their events.
  AiFighter Make(Vec3 position, bool ai = true, const std::string& name = "AI",
                 bool graph = false) {
    AiFighter f;
    SceneObject& o = tw.Make(name);
    o.setLayer(o.world().LayerFromName("Player"));
    o.setTag("Hittable");
    o.setPosition(position);
    f.object = &o;
    SceneObject& model = tw.Make("Model", &o);
    SceneObject& aim = tw.Make("ChestTarget", &model);
    aim.setLocalPosition({0, 1.3f, 0.05f});
    auto* aimBody = aim.AddComponent<PhysicsBody>();
    aimBody->IsKinematic = true;
    aimBody->UseGravity = false;
    auto* aimCol = aim.AddComponent<SphereCollider>();
    aimCol->IsTrigger = true;
    aimCol->Radius = 0.12f;
    aim.AddComponent<TargetForEnemy>();
    SceneObject& grip = tw.Make("GrabPoint", &model);
    grip.setLocalPosition({0.3f, 1.0f, 0.3f});
    auto* init = model.AddComponent<CharacterInit>();
    init->TargetForEnemy = &aim;
    init->GrabPoint = &grip;
    f.grip = &grip;
    f.aim = &aim;
    f.aimCollider = aimCol;

    f.player = o.AddComponent<Player>();
    f.player->Controlable = !ai;
    f.player->Characters.emplace_back(&model);
    if (graph) {
      f.graph = o.AddComponent<AnimationGraph>();
      f.graph->Controller = "fighter";
    }
    o.AddComponent<ControlInput>();
    f.mover = o.AddComponent<CapsuleMover>();
    f.mover->Radius = 0.3f;
    f.mover->Height = 1.8f;
    f.mover->Center = {0, 0.92f, 0};
    f.capsule = f.mover;
    f.agent = o.AddComponent<NavAgent>();
    f.agent->Radius = 0.4f;
    if (ai) f.brain = o.AddComponent<AICharacterControl>();
    f.controller = o.AddComponent<ThirdPersonController>();
    f.controller->GroundLayers = 1 << 0;
    SceneObject& camTarget = tw.Make("CameraRoot", &o);
    camTarget.setLocalPosition({0, 1.6f, 0});
    f.controller->VantageCameraTarget = &camTarget;

    SceneObject& contact = tw.Make("ContactVolume", &o);
    contact.setLayer(o.world().LayerFromName("Trigger"));
    contact.setLocalPosition({0, 1.0f, 0});
    auto* body = contact.AddComponent<PhysicsBody>();
    body->IsKinematic = true;
    body->UseGravity = false;
    auto* sphere = contact.AddComponent<SphereCollider>();
    sphere->IsTrigger = true;
    sphere->Radius = 1.3f;
    contact.AddComponent<AIContactVolume>();
    f.contact = &contact;
    return f;
  }

  /// A loose object fighters can pick up, resting at `at`.
  SceneObject& MakeProp(Vec3 at) {
    SceneObject& p = tw.Make("Crate");
    p.setLayer(p.world().LayerFromName("Props"));
    p.setPosition(at);
    auto* body = p.AddComponent<PhysicsBody>();
    body->UseGravity = false;
    p.AddComponent<BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
    p.AddComponent<Grabbed>();
    return p;
  }

  SceneObject& MakeCheckpoint(Vec3 at, const std::string& name = "Checkpoint") {
    SceneObject& c = tw.Make(name);
    c.setPosition(at);
    c.AddComponent<Checkpoint>();
    return c;
  }

  void Step(int frames = 1) { tw.Step(frames, kAiDt); }
  World& world() { return tw.world(); }
  /// A copy of the world's generator: what the next draws will be, without taking them.
  Random Peek() { return tw->random(); }

  TestWorld tw;
};

}  // namespace ka::testing
