#pragma once
// The brain of a non-player fighter. It picks a target (another fighter's aim point or a patrol
// checkpoint), walks there with the fighter's navigation agent and, once its contact volume touches
// the target, alternates fighting and pausing; it dodges when others come close, strikes props,
// and picks up loose objects to throw them. Every action goes through the fighter's own operations,
// so the brain obeys the same stamina, animation and movement rules as the human.
//
// The locomotion controller and the fighter switch the brain and its agent together
// (ThirdPersonController::SetAIEnabled); while the brain is disabled its frame and physics-step
// work stops, but contact events of its contact volume still reach it and a throw delay already
// started keeps running.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ka {

template <class T>
class TypeBuilder;
class NavAgent;
class Player;
class ThirdPersonController;
class AnimationGraph;
class Checkpoint;
class NPC;
class Collider;

class AICharacterControl : public Component {
 public:
  Ref<NavAgent> agent;
  /// Current goal: an enemy's aim point, a checkpoint or a prop (the level may preset it).
  Ref<SceneObject> target;
  /// Every checkpoint in the scene when the brain started; never extended.
  std::vector<Ref<Checkpoint>> Checkpoints;
  /// Every other fighter in the scene when the brain started; never extended.
  std::vector<Ref<Player>> Enemies;
  Ref<AnimationGraph> animator;
  /// The agent's current speed, units per second.
  float Velocity = 0;
  /// Game-clock time at which fight mode next toggles.
  float FightStatusTime = 0;
  /// Countdown to the next attack, seconds.
  float timerAtack = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  /// Contact events of the fighter's contact volume (forwarded by its AIContactVolume); they
  /// reach the brain also while it is disabled.
  void ContactEnter(Collider& other);
  void ContactStay(Collider& other);
  void ContactExit(Collider& other);

  /// Counts the target timer down by the frame time; when it runs out, picks an enemy (51 in 101)
  /// or a checkpoint and restarts the timer with whole seconds (5..19 for an enemy, 2..9 for a
  /// checkpoint).
  void ChooseTarget();
  /// Chooses a new target at once, whatever time the target timer has left (after a medkit).
  void ChooseTargetNow();
  /// Toggles fighting and pausing on the game clock and attacks while fighting.
  void FightMode();
  /// One attack every 0.5 s of game time: 90 in 100 a punch, 6 an uppercut, 4 a jump kick.
  void Atack();
  /// Picks up `projectile` when it lies still enough (below 5 units per second) and throws it
  /// 0.5 to 3 s later.
  void Grab(Collider& projectile);
  /// Turns towards `facetarget` (horizontally) while the fighter can move and it lies within 6.
  void FaceToTarget(SceneObject& facetarget);
  /// The physics-step part: the agent's speed into `Velocity` and the locomotion parameters.
  void Move();

  /// Whether the brain is in its fighting phase (as opposed to pausing) at its target.
  bool fighting() const { return Fight; }
  /// Seconds until the next target choice.
  float targetTimer() const { return TargetTimer; }
  float nextDodgeCheck() const { return nextDodgeCheckTime; }

  static void Reflect(TypeBuilder<AICharacterControl>& t);
  /// The aim point of the model a fighter currently shows, or none.
  static SceneObject* AimPointOf(const Player& fighter);

 private:
  void LookUp();
  void TargetsInit();
  /// The other fighter a collider belongs to (a collider on a fighter's own object), or none.
  Player* OtherFighter(const Collider& c) const;
  bool IsPropCollider(const Collider& c) const;
  Routine ThrowDelay();

  Ref<Player> m_Player;
  Ref<NPC> Npc;
  Ref<ThirdPersonController> m_ThirdPersonController;
  bool Fight = false;
  float TargetTimer = 0;
  float nextDodgeCheckTime = 0;
  int animIDSpeed_ = 0;
  int animIDMotionSpeed_ = 0;
  int animIDPunch_ = 0;
  int ragdollLayer_ = -1;
};

/// A patrol waypoint of AI fighters.
class Checkpoint : public Component {};
/// The point of a character model that AI fighters aim at.
class TargetForEnemy : public Component {};
/// An AI fighter that never chooses targets by itself.
class NPC : public Component {};

}  // namespace ka
