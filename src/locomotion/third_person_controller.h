#pragma once
// The locomotion controller of every fighter, human or AI: ground check, gravity and jumps,
// turning and moving the capsule from the input record, the locomotion parameters of the
// animation graph, running dust, footstep and landing sounds, and (keyboard-and-mouse mode) the
// mouse-look step that turns the camera target.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;
class AnimationGraph;
class CapsuleMover;
class ControlInput;
class PlayerInput;
class NavAgent;
class AICharacterControl;
class Player;

class ThirdPersonController : public Component {
 public:
  float MoveSpeed = 2.0f;
  float SprintSpeed = 5.335f;
  float RotationSmoothTime = 0.12f;
  float cameraSensitivity = 1.0f;
  float SpeedChangeRate = 10.0f;
  /// Names of the footstep clips; only whether the list is empty matters here.
  std::vector<std::string> FootstepAudioClips;
  Ref<SceneObject> FootStepPrefab;
  Ref<SceneObject> LandingSndPrefab;
  float JumpHeight = 1.2f;
  float Gravity = -15.0f;
  float JumpTimeout = 0.5f;
  float FallTimeout = 0.15f;
  bool Grounded = true;
  /// The ground-check sphere's centre lies this far below the origin (negative: above it).
  float GroundedOffset = -0.14f;
  float GroundedRadius = 0.28f;
  /// Bit mask of the layers whose colliders count as ground.
  int GroundLayers = 0;
  Ref<SceneObject> VantageCameraTarget;
  float TopClamp = 70.0f;
  float BottomClamp = -30.0f;
  float CameraAngleOverride = 0.0f;
  bool LockCameraPosition = false;
  float _vantageTargetYaw = 0;
  float _vantageTargetPitch = 0;
  float _speed = 0;
  Ref<SceneObject> RunDustFx;
  /// Movement lock: false stops all horizontal motion and turning.
  bool CanMove = true;
  /// Set by an external launch of an AI fighter, cleared when it lands.
  bool InAir = false;

  static constexpr float kThreshold = 0.01f;
  static constexpr float kTerminalVelocity = 53.0f;

  /// Launches the fighter upward so that it would rise `jumpHeight` under its gravity.
  void Jump(float jumpHeight);
  void DustSteps();
  /// Switches the AI brain and the navigation agent together.
  void SetAIEnabled(bool state);
  /// Wraps by one turn beyond ±360, then clamps to [lfMin, lfMax].
  static float ClampAngle(float lfAngle, float lfMin, float lfMax);
  /// Animation event; `weight` is the blend weight of the clip that raised it.
  void OnFootstep(float weight);
  void OnLand(float weight);
  /// The horizontal speed of this frame: within 0.1 of `targetSpeed` it is `targetSpeed`; else an
  /// interpolation by `factor` towards `targetSpeed` × `inputMagnitude`, rounded to 3 decimals.
  static float SpeedStep(float currentSpeed, float targetSpeed, float inputMagnitude, float factor);
  /// The input component's active scheme is the mouse one.
  bool IsCurrentDeviceMouse() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // State that tests and other components may inspect.
  float verticalVelocity() const { return _verticalVelocity; }
  void setVerticalVelocity(float v) { _verticalVelocity = v; }
  float animationBlend() const { return _animationBlend; }
  float targetRotation() const { return _targetRotation; }
  float jumpTimeoutDelta() const { return _jumpTimeoutDelta; }
  float fallTimeoutDelta() const { return _fallTimeoutDelta; }
  bool dustIsPlaying() const { return DustIsPlaying; }
  Vec2 randomAirDir() const { return _randomAirDir; }
  bool hasRandomAirDir() const { return _hasRandomAirDir; }
  float normalGravity() const { return NormalGravity; }

  static void Reflect(TypeBuilder<ThirdPersonController>& t);

 private:
  void AssignAnimationIDs();
  void JumpAndGravity();
  void GroundedCheck();
  void Move();
  void CameraRotation();
  void SpawnAtCapsuleCentre(const Ref<SceneObject>& prefab);
  bool HasBrain() const;

  float NormalGravity = -15.0f;
  float _animationBlend = 0;
  float _targetRotation = 0;
  float _rotationVelocity = 0;
  float _verticalVelocity = 0;
  float _jumpTimeoutDelta = 0;
  float _fallTimeoutDelta = 0;
  int _animIDSpeed = 0, _animIDGrounded = 0, _animIDJump = 0, _animIDFreeFall = 0,
      _animIDMotionSpeed = 0;
  Ref<PlayerInput> _playerInput;
  Ref<AnimationGraph> _animator;
  Ref<CapsuleMover> _controller;
  Ref<ControlInput> _input;
  Ref<SceneObject> _mainCamera;
  Ref<NavAgent> agent;
  Ref<AICharacterControl> _AIControl;
  Ref<Player> player;
  bool _hasAnimator = false;
  bool DustIsPlaying = false;
  Vec2 _randomAirDir;
  bool _hasRandomAirDir = false;
};

}  // namespace ka
