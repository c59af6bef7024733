#pragma once
// The fighter: every character in a level, the one the user steers and each AI opponent, and the
// display fighter of the menu's character choice. This file holds its record, its set-up,
// character choice, the health, stamina and lives displays, and the animation-layer fades and
// movement modes that clips, attacks and hit reactions use.
#include <string>
#include <vector>

#include "match/game_manager.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ka {

template <class T>
class TypeBuilder;
class AnimationGraph;
class ThirdPersonController;
class CapsuleMover;
class AICharacterControl;
class Ragdoll;
class PhysicsBody;
class Text;
class Image;
class InputSystem;

// Final: the per-frame scene scans recognise a fighter by its exact type.
class Player final : public Component {
 public:
  /// Keyboard-and-mouse mode when true, touch mode when false. One value for the whole process:
  /// the program sets it from its command line before the first level starts.
  static inline bool PcControls = false;

  float HP = 100;
  float MaxHP = 100;
  int Lives = 5;
  Ref<Text> LivesBar;
  Ref<SceneObject> PlayerUI;
  Ref<SceneObject> Controls;
  Ref<SceneObject> UseBtn;
  Ref<SceneObject> CharacterUI;
  Ref<SceneObject> KillCoins;
  /// [0] hit effect template, [1] where hit effects appear, [2] knock-out effect template.
  std::vector<Ref<SceneObject>> HitFx;
  Ref<SceneObject> HealFx;
  Ref<Image> HPBar;
  float Stamina = 100;
  Ref<Image> StaminaBar;
  int CharSelect = 0;
  std::vector<Ref<SceneObject>> Characters;
  Ref<SceneObject> CurrentCharacter;
  /// Skeleton descriptor of each model.
  std::vector<std::string> PlayerAvatar;
  std::vector<int> PriceChar;
  Ref<Text> PriceText;
  float DodgeDistance = 8;
  Ref<SceneObject> DodgeSound;
  float KickJumpDistance = 5;
  /// [0] fists, [1] kick, [2] jump kick, [3] uppercut.
  std::vector<Ref<SceneObject>> HitBoxes;
  /// [0] right punch, [1] left punch, [2] uppercut, [3] jump kick, [4] kick.
  std::vector<Ref<SceneObject>> PunchEffect;
  Ref<SceneObject> ThrowPoint;
  /// Which glide speed the forward glide uses: 0 dodge, 1 jump kick.
  int DistanceMode = 0;
  Ref<AnimationGraph> m_Animator;
  Ref<ThirdPersonController> m_ThirdPersonController;
  Ref<CapsuleMover> m_controller;
  Ref<AICharacterControl> m_AiCharacterControl;
  float NormalSpeed = 0;
  bool Slowed = false;
  bool MoveForward = false;
  bool HeavyAtackTimerRun = false;
  float HeavyAtackTimer = 0;
  bool Controlable = false;
  bool IFrames = false;
  /// The last started layer fade.
  RoutineHandle ChangeTopLayerWeight;
  /// Ragdoll bones of the active model in hierarchy order; element 5 is the body bone.
  std::vector<Ref<Ragdoll>> RagdollBones;
  bool Ragdolled = false;
  Ref<SceneObject> CamTarget;
  /// The point the follow camera follows, kept `cameraHeight` above `CamTarget`.
  Ref<SceneObject> CameraRoot;
  float cameraHeight = 1;
  Ref<SceneObject> Projectile;
  Ref<SceneObject> GrabZone;
  /// [0] grab sound, [1] throw sound.
  std::vector<Ref<SceneObject>> GrabThrowSnd;
  Ref<SceneObject> Collision;
  bool Grabbed = false;
  bool IsStaminaRegen = false;
  RoutineHandle StaminaRecoverDelay;
  RoutineHandle HideCharacterUI;
  bool Dead = false;
  /// The level's match manager, found at start.
  Ref<GameManager> gameManager;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  // --- set-up and character choice ---
  /// Shows the model at `CharSelect` and binds the fighter to it; safe to repeat.
  void PlayerInit();
  void ControlsInit();
  /// Applies the saved camera sensitivity "Sens" when it exists.
  void SensitivityInit();
  void CharacterSwipeNext();
  void CharacterSwipePrev();
  /// Stores `CharSelect` as the saved character and flushes at once.
  void SelectCharacter();
  void HpBarUpd();
  void StaminaBarUpd();
  void LivesBarUpd();
  /// Disables the colliders of every hit box.
  void OffHitBoxes();

  // --- layer fades and movement modes ---
  void LayerTopOn();
  void LayerTopOff();
  void LayerTopGrabOn();
  void LayerTopGrabOff();
  void SlowWalk();
  void NormalWalk();
  void CanMove();
  void CantMove();
  void MoveForwardStart();
  void MoveForwardEnd();
  void PlaceHolder() {}
  /// Starts the timed re-enable of the locomotion controller.
  void TPControllerOnDelay();
  /// Fades `Layer` from its current weight to `targetWeight` over `duration` seconds.
  Routine LayerWeight(int Layer, float targetWeight, float duration);
  /// Hides `CharacterUI` after 4 seconds (started by damage).
  Routine HideCharacterUIDelay();

  // --- frame update and controls (player_update.cpp) ---
  /// Advances the attack hold timer; at 0.5 s performs the heavy attack (uppercut or jump kick).
  void HeavyAtackTimerRunning();
  void HeavyAtackTimerStart();
  void HeavyAtackTimerReset();
  /// Medkits the fighter touches heal it (once per take).
  void OnTriggerEnter(Collider& other) override;
  /// An AI fighter forgets a grabbable object that leaves its reach while it holds nothing.
  void OnTriggerExit(Collider& other) override;
  /// Gives a captured cursor back.
  void OnDestroy() override;

  // --- attacks, stamina and hit-box switches (player_attack.cpp) ---
  void Punch();
  void Kick();
  void Uppercut();
  void KickJump();
  void Dodge();
  void StaminaMinus(float amount);
  void StaminaPunch();
  void StaminaKick();
  void StaminaUppercut();
  void StaminaDodge();
  /// One regeneration step: towards 100 by 80 x frame time.
  void StaminaRegen();
  void LeftPunchCol();
  void RightPunchCol();
  void KickCol();
  void KickJumpCol();
  void UppercutCol();
  void IFramesOn();
  void IFramesOff();

  // --- damage, knock-out and respawn (player_damage.cpp) ---
  void Damage(int damage, SceneObject* WhoHit, int TypeHit);
  void Death(SceneObject* WhoHit, int TypeHit);
  void RagdollOn();
  void RagdollOff();
  void ImpulseBody(SceneObject* WhoHit);
  void ImpulseUppercut(SceneObject* WhoHit);
  void ImpulseByObject(Vec3 Direction, float UpForce, float ForwardForce);
  void KillEnemiesCount();
  void HpFix();
  void TakeMedkit();
  void PlayerRespawn();
  /// Points the follow camera of the level at `target`; only the human's own fighter moves it.
  void CameraFollow(SceneObject* target);
  /// The body bone (element 5 of `RagdollBones`), or nullptr.
  Ragdoll* BodyBoneMarker() const;
  /// The body bone's body, or nullptr.
  PhysicsBody* BodyBone() const;
  /// The stand-up watch of the frame update: a ragdoll at rest stands up 1 s later.
  void StandUpWatch();

  // --- grab and throw (player_grab.cpp) ---
  void Grab();
  void ThrowAnim();
  void ThrowProjectile();
  void DropProjectile();

  static void Reflect(TypeBuilder<Player>& t);

 private:
  Routine TPControllerOnDelayRoutine();
  void BonePhysicOff();
  // Private state and routines of each concern, declared beside its marker:
  // -- attacks (player_attack.cpp) --
  /// The dodge itself, once `Dodge` has accepted the call.
  void dodge();
  Routine STaminaRegenDelay();
  /// Enables hit box `box`, restarts effect `effect` and charges `cost` stamina.
  void HitBoxOn(int box, int effect, float cost);
  bool ControllerCanMove() const;
  bool ControllerGrounded() const;
  // -- damage (player_damage.cpp) --
  void BonePhysicOn();
  Routine RagdolledDelay();
  /// The routines that lead a ragdoll back to its feet; a switch-off of the object ends them.
  RoutineHandle ragdolledDelay_, standUpDelay_;
  Routine StandUpDelay(float delay);
  Routine RespawnDelay(float delay);
  /// Impulses of a blow on the body bone; without a hitter only the upward part.
  void PushBody(SceneObject* WhoHit, float up, float forward);
  /// Whether the human fighter scored a knock-out by `WhoHit` (itself, or a prop it threw).
  bool HumanScored(const SceneObject* WhoHit) const;
  /// The end of the last life: the match lost, or the AI fighter counted out and removed.
  void LastLifeLost();
  /// Bones are physical (from `RagdollOn` to `RagdollOff`); `Ragdolled` only starts 0.5 s later.
  bool ragdollOn_ = false;
  // -- grab (player_grab.cpp) --
  /// The grip point of the active model (its `CharacterInit.GrabPoint`), or nullptr.
  SceneObject* GripPoint() const;
  /// `prop` is in this fighter's hand (a descendant of the fighter object).
  bool Holds(const SceneObject* prop) const;
  /// Switches a thrown object to continuous speculative detection 0.07 s after the release.
  Routine ContinuousSpeculativeDelay(Ref<SceneObject> projectile);
  // -- frame update (player_update.cpp) --
  int ModelCount() const { return static_cast<int>(Characters.size()); }
  /// Step 3 of the frame for the human in keyboard mode: mouse and gamepad bindings.
  void PointerBindings(InputSystem& in);
  /// The gamepad's pause button, and the pause when the window loses the focus.
  void PauseControls(InputSystem& in);
  /// Keyboard mode: the mouse is captured while the match is played, free on the pause and
  /// result screens (a focus loss pauses).
  void CursorCapture(InputSystem& in);
  bool cursorCaptured_ = false;
  /// The controller's designer sprint speed, restored by `NormalWalk`.
  float normalSprintSpeed_ = 0;
};

/// The floating coin label spawned when an AI fighter is eliminated by the human.
class KillCoins : public Component {
 public:
  /// Seconds until the label removes itself.
  float TimeToDest = 1;
  Ref<Text> CoinText;
  void Start() override;
  static void Reflect(TypeBuilder<KillCoins>& t);
};

/// On the fighter's body-collision object: the fighter it belongs to.
class CharacterCollision : public Component {
 public:
  Ref<SceneObject> PlayerRoot;
  static void Reflect(TypeBuilder<CharacterCollision>& t);
};

/// Marks an object that fighters can pick up.
class Grabbed : public Component {};

}  // namespace ka
