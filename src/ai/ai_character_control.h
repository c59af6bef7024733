#pragma once
// The brain of a non-player fighter: its data, and the switch that the locomotion controller and
// the fighter use to hand the body between the brain (with its navigation agent) and themselves.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;
class NavAgent;
class Player;
class ThirdPersonController;
class AnimationGraph;
class Checkpoint;
class NPC;

class AICharacterControl : public Component {
 public:
  Ref<NavAgent> agent;
  /// Current goal: an enemy's aim point, a checkpoint or a prop (the level may preset it).
  Ref<SceneObject> target;
  std::vector<Ref<Checkpoint>> Checkpoints;
  std::vector<Ref<Player>> Enemies;
  Ref<AnimationGraph> animator;
  /// The agent's current speed, units per second.
  float Velocity = 0;
  /// Game-clock time at which fight mode next toggles.
  float FightStatusTime = 0;
  /// Countdown to the next attack, seconds.
  float timerAtack = 0;

  void Awake() override;
  static void Reflect(TypeBuilder<AICharacterControl>& t);

 private:
  Ref<Player> m_Player;
  Ref<NPC> Npc;
  Ref<ThirdPersonController> m_ThirdPersonController;
  bool Fight = false;
  float TargetTimer = 0;
  float nextDodgeCheckTime = 0;
};

/// A patrol waypoint of AI fighters.
class Checkpoint : public Component {};
/// The point of a character model that AI fighters aim at.
class TargetForEnemy : public Component {};
/// An AI fighter that never chooses targets by itself.
class NPC : public Component {};

}  // namespace ka
