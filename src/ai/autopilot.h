#pragma once
// The autopilot (`--autopilot`): plays the human fighter the way a person at the controls would,
// so that a level runs to a result without anybody at the keyboard. It writes the fighter's
// ControlInput (stick, sprint, jump) and presses its operations (punch, heavy attack, dodge, grab)
// after human reaction delays: it heads for the nearest enemy along the navigation mesh, attacks
// in reach, rolls away when low on health, walks to a medkit when hurt, and picks up what lies in
// its grab zone to throw it at the nearest enemy.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/subsystem.h"

namespace ka {

template <class T>
class TypeBuilder;
class Player;
class ControlInput;
class ThirdPersonController;
class PlayerInput;

class Autopilot : public Component {
 public:
  /// Seconds between looking at the scene and acting on it (drawn anew each time).
  float ReactionMin = 0.25f;
  float ReactionMax = 0.5f;
  /// Distance to an enemy within which it attacks.
  float AttackRange = 1.4f;
  /// Seconds between two punches (a person's clicking).
  float PunchInterval = 0.55f;
  /// Health below which it rolls away from an enemy in reach, and seeks a medkit.
  float LowHealth = 30;
  float HurtHealth = 55;
  /// Beyond this distance it sprints.
  float SprintDistance = 7;

  void Start() override;
  void Update() override;

  static void Reflect(TypeBuilder<Autopilot>& t);

 private:
  enum class Goal { None, Enemy, Medkit, Flee };
  void Think();
  void Act();
  /// The point of `fighter` that moves with its body (its aim point), else its position.
  static Vec3 BodyOf(const Player& fighter);
  Player* NearestEnemy(float* distance) const;
  /// `enemy` stands too high above the fighter to be struck from where it is.
  bool Above(const Player& enemy) const;
  SceneObject* NearestMedkit(float* distance) const;
  /// Stick input that walks towards `to` along the navigation mesh.
  Vec2 SteerTowards(Vec3 to);
  /// Turns a world direction into stick input relative to the main camera.
  Vec2 StickFor(Vec3 direction) const;

  Ref<Player> player_;
  Ref<ControlInput> input_;
  Ref<ThirdPersonController> controller_;
  Ref<SceneObject> camera_;
  Ref<Player> enemy_;
  Ref<SceneObject> medkit_;
  /// Every other fighter of the scene, found once: fighters are never added during a match.
  std::vector<Ref<Player>> fighters_;
  Goal goal_ = Goal::None;
  float nextThink_ = 0;
  float nextPunch_ = 0;
  float nextDodge_ = 0;
  float throwAt_ = -1;
  float grabAt_ = -1;
  float heavyUntil_ = -1;
  std::vector<Vec3> path_;
  float pathAge_ = 0;
  Vec3 progressAnchor_;
  float progressSince_ = 0;
};

/// Puts an Autopilot on the human fighter of every scene that loads (one with a Player whose
/// Controlable is set), and switches that fighter's device input off.
class AutopilotInstaller : public Subsystem {
 public:
  explicit AutopilotInstaller(World&) {}
  void SceneLoaded(World& world) override;
  /// Installs on the scene already loaded.
  static void Install(World& world);
};

}  // namespace ka
