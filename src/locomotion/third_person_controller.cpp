/*
 * Drives a fighter's walking, jumping, falling and camera aim. In Update, JumpAndGravity sets the
 * vertical speed from the Grounded found earlier, GroundedCheck probes the floor anew, and Move
 * carries out the horizontal and vertical motion together. A fighter with an AI brain skips Move
 * while that brain is enabled; Jump switches the brain off for the flight and GroundedCheck
 * switches it on again at the landing. DustSteps comes last because it reads the speed that Move
 * has just set.
 */
#include "locomotion/third_person_controller.h"

#include <cmath>
#include <limits>

#include "ai/ai_character_control.h"
#include "fighters/player.h"
#include "locomotion/critical_damp.h"
#include "locomotion/game_pause.h"
#include "platform/anim/animation_graph.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/input/control_input.h"
#include "platform/input/player_input.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/physics_world.h"
#include "platform/render/particle_effect.h"

namespace ka {

namespace {
/// Rounds to three decimals with halves going to the even neighbour.
float RoundToThousandths(float v) {
  return std::nearbyint(v * 1000.0f) / 1000.0f;
}
}  // namespace

void ThirdPersonController::Awake() {
  if (!_mainCamera) _mainCamera = world().FindWithTag("MainCamera");
  CanMove = true;
  // GroundedCheck puts this value back whenever it finds ground, so a later change to Gravity
  // lasts only while airborne.
  NormalGravity = Gravity;
}

void ThirdPersonController::Start() {
  if (VantageCameraTarget) _vantageTargetYaw = VantageCameraTarget->eulerAngles().y;
  SceneObject& o = object();
  _animator = o.GetComponent<AnimationGraph>();
  _hasAnimator = static_cast<bool>(_animator);
  _controller = o.GetComponent<CapsuleMover>();
  _input = o.GetComponent<ControlInput>();
  _playerInput = o.GetComponent<PlayerInput>();
  agent = o.GetComponent<NavAgent>();
  _AIControl = o.GetComponent<AICharacterControl>();
  player = o.GetComponent<Player>();
  AssignAnimationIDs();
  _jumpTimeoutDelta = JumpTimeout;
  _fallTimeoutDelta = FallTimeout;
}

void ThirdPersonController::AssignAnimationIDs() {
  _animIDSpeed = AnimationGraph::StringToHash("Speed");
  _animIDGrounded = AnimationGraph::StringToHash("Grounded");
  _animIDJump = AnimationGraph::StringToHash("Jump");
  _animIDFreeFall = AnimationGraph::StringToHash("FreeFall");
  _animIDMotionSpeed = AnimationGraph::StringToHash("MotionSpeed");
}

// Stays true while the AI component is disabled, which the flight needs: that is when the random
// air direction and the AI's return at landing are due.
bool ThirdPersonController::HasBrain() const {
  return static_cast<bool>(_AIControl);
}

void ThirdPersonController::Update() {
  _hasAnimator = static_cast<bool>(_animator);
  JumpAndGravity();
  GroundedCheck();
  if (!_AIControl || !_AIControl->enabled()) {
    Move();
  } else {
    // The agent moves the fighter now; a speed left from a flight would keep the dust running
    // under a fighter that stands still.
    _speed = 0.0f;
  }
  DustSteps();
}

void ThirdPersonController::LateUpdate() {
  CameraRotation();
}

void ThirdPersonController::JumpAndGravity() {
  const float dt = world().time().deltaTime;
  if (Grounded) {
    _fallTimeoutDelta = FallTimeout;
    if (_hasAnimator) {
      _animator->SetBool(_animIDJump, false);
      _animator->SetBool(_animIDFreeFall, false);
    }
    // A small steady fall holds the capsule on the floor, and the speed gathered in a fall does
    // not carry over.
    if (_verticalVelocity < 0.0f) _verticalVelocity = -2.0f;
    if (_input && _input->jump && _jumpTimeoutDelta <= 0.0f) Jump(JumpHeight);
    // Counts down on the ground only; the air branch refills it, so after a landing JumpTimeout
    // must run out before the next jump by input.
    if (_jumpTimeoutDelta >= 0.0f) _jumpTimeoutDelta -= dt;
  } else {
    _jumpTimeoutDelta = JumpTimeout;
    if (_fallTimeoutDelta >= 0.0f)
      _fallTimeoutDelta -= dt;
    else if (_hasAnimator)
      _animator->SetBool(_animIDFreeFall, true);
    // A jump asked for in the air is dropped, not kept for the landing.
    if (_input) _input->jump = false;
  }
  if (_verticalVelocity < kTerminalVelocity) _verticalVelocity += Gravity * dt;
}

void ThirdPersonController::Jump(float jumpHeight) {
  if (HasBrain()) {
    // The agent and Move must not both move the fighter. The lift of 1 raises the ground sphere
    // from the floor before the next check, because finding ground while InAir is set ends the
    // flight at once.
    SetAIEnabled(false);
    transform().setPosition(transform().position() + Vec3{0, 1.0f, 0});
    InAir = true;
    Grounded = false;
  }
  // The take-off speed that reaches the height, from v * v = 2 * g * h. With a positive height
  // Gravity must be negative, or the root is not a number; a height of 1.2 and a gravity of -15
  // give 6.
  _verticalVelocity = std::sqrt(jumpHeight * -2.0f * Gravity);
  if (_animator) _animator->SetBool(_animIDJump, true);
}

void ThirdPersonController::GroundedCheck() {
  Vec3 p = transform().position();
  Vec3 centre{p.x, p.y - GroundedOffset, p.z};
  bool hit = false;
  if (auto* physics = world().system<PhysicsWorld>())
    hit = !physics->OverlapSphere(centre, GroundedRadius, static_cast<unsigned>(GroundLayers), true)
               .empty();
  Grounded = hit;
  if (_hasAnimator) _animator->SetBool(_animIDGrounded, Grounded);

  if (Grounded) {
    Gravity = NormalGravity;
    if (_hasRandomAirDir) {
      _hasRandomAirDir = false;
      _randomAirDir = Vec2{};
    }
  } else if (HasBrain()) {
    // Drawn once per flight and written to the input at each airborne check, so that Move carries
    // the fighter one way until it lands.
    if (!_hasRandomAirDir) {
      Random& r = world().random();
      float x = r.Range(-1.0f, 1.0f);
      float y = r.Range(-1.0f, 1.0f);
      _randomAirDir = Vec2{x, y}.Normalized();
      _hasRandomAirDir = true;
    }
    if (_input) _input->move = _randomAirDir;
  }

  // Needs InAir as well, so an AI that was switched off without a flight is not switched on here.
  if (HasBrain() && Grounded && InAir) {
    SetAIEnabled(true);
    InAir = false;
  }
}

void ThirdPersonController::Move() {
  const float dt = world().time().deltaTime;
  // With CanMove off the horizontal speed stays 0, yet the capsule move below still applies the
  // fall.
  _speed = 0.0f;
  float inputMagnitude = 0.0f;
  if (CanMove && _input) {
    const Vec2 move = _input->move;
    const bool hasMove = move.SqrLength() >= 1e-10f;
    float targetSpeed = _input->sprint ? SprintSpeed : MoveSpeed;
    if (!hasMove) targetSpeed = 0.0f;

    float currentHorizontalSpeed = 0.0f;
    if (_controller) {
      Vec3 v = _controller->velocity();
      currentHorizontalSpeed = Vec3{v.x, 0.0f, v.z}.Length();
    }
    inputMagnitude = _input->analogMovement ? move.Length() : 1.0f;
    // Clamped so that a long frame reaches the target at most and does not shoot past it.
    const float factor = math::Clamp01(dt * SpeedChangeRate);

    _speed = SpeedStep(currentHorizontalSpeed, targetSpeed, inputMagnitude, factor);

    _animationBlend = math::Lerp(_animationBlend, targetSpeed, factor);
    if (_animationBlend < 0.01f) _animationBlend = 0.0f;

    if (hasMove) {
      Vec3 dir = Vec3{move.x, 0.0f, move.y}.Normalized();
      float cameraYaw = _mainCamera ? _mainCamera->eulerAngles().y : 0.0f;
      // Zero degrees is the +z axis, and the camera's yaw makes the input relative to the view:
      // input (1, 0) with a camera yaw of 90 gives 90 + 90 = 180.
      _targetRotation = std::atan2(dir.x, dir.z) * kRad2Deg + cameraYaw;
      float yaw = CriticalDampAngle(transform().eulerAngles().y, _targetRotation, _rotationVelocity,
                                    RotationSmoothTime, dt);
      transform().setRotation(Quat::Euler(0.0f, yaw, 0.0f));
    }
  }

  // Uses the target heading, not the damped yaw: the path turns at once while the body swings
  // round after it. Without input the last heading stays.
  const float heading = _targetRotation * kDeg2Rad;
  const Vec3 moveDir{std::sin(heading), 0.0f, std::cos(heading)};
  if (_controller && _controller->enabled())
    _controller->Move(moveDir * (_speed * dt) + Vec3{0.0f, _verticalVelocity * dt, 0.0f});

  if (_hasAnimator) {
    _animator->SetFloat(_animIDSpeed, _animationBlend);
    _animator->SetFloat(_animIDMotionSpeed, inputMagnitude);
  }
}

void ThirdPersonController::DustSteps() {
  bool wanted = Grounded && _speed > 1.0f;
  // Update holds _speed at 0 while the AI is enabled, so the AI's own Velocity decides here.
  if (!wanted && player && !player->Controlable && _AIControl && _AIControl->enabled() &&
      _AIControl->Velocity > 1.0f)
    wanted = true;
  ParticleEffect* fx = RunDustFx ? RunDustFx->GetComponent<ParticleEffect>() : nullptr;
  // Acts on a change only, so the effect is not started afresh in every frame of a run.
  if (wanted && !DustIsPlaying) {
    if (RunDustFx) RunDustFx->SetActive(true);
    if (fx) fx->Play();
    DustIsPlaying = true;
  } else if (!wanted && DustIsPlaying) {
    if (fx) fx->Stop();
    DustIsPlaying = false;
  }
}

float ThirdPersonController::SpeedStep(float currentSpeed, float targetSpeed, float inputMagnitude,
                                       float factor) {
  // Within 0.1 of the target the speed snaps to it, which ends the slow tail of the blend. Farther
  // off it covers a share of the gap: from 2 towards 6 at full input and a factor of 0.2 gives
  // 2.8.
  const float speedOffset = 0.1f;
  if (currentSpeed < targetSpeed - speedOffset || currentSpeed > targetSpeed + speedOffset)
    return RoundToThousandths(math::Lerp(currentSpeed, targetSpeed * inputMagnitude, factor));
  return targetSpeed;
}

bool ThirdPersonController::IsCurrentDeviceMouse() const {
  return _playerInput && _playerInput->currentControlScheme() == "KeyboardMouse";
}

// Corrects by one turn only, before the limits apply: 365 becomes 5, but 725 becomes 365.
float ThirdPersonController::ClampAngle(float lfAngle, float lfMin, float lfMax) {
  if (lfAngle < -360.0f) lfAngle += 360.0f;
  if (lfAngle > 360.0f) lfAngle -= 360.0f;
  if (lfAngle < lfMin) return lfMin;
  if (lfAngle > lfMax) return lfMax;
  return lfAngle;
}

void ThirdPersonController::CameraRotation() {
  if (!Player::PcControls || IsGamePaused(world())) return;
  if (_input && _input->look.SqrLength() >= kThreshold && !LockCameraPosition) {
    // Mouse look is a distance already covered in the frame, while a stick gives a rate that has
    // to be multiplied by the frame time.
    const float multiplier = IsCurrentDeviceMouse() ? 1.0f : world().time().deltaTime;
    _vantageTargetYaw += _input->look.x * cameraSensitivity * multiplier;
    _vantageTargetPitch += _input->look.y * cameraSensitivity * multiplier;
  }
  _vantageTargetYaw = ClampAngle(_vantageTargetYaw, std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::max());
  _vantageTargetPitch = ClampAngle(_vantageTargetPitch, BottomClamp, TopClamp);
  if (VantageCameraTarget)
    VantageCameraTarget->setRotation(
        Quat::Euler(_vantageTargetPitch + CameraAngleOverride, _vantageTargetYaw, 0.0f));
}

void ThirdPersonController::SpawnAtCapsuleCentre(const Ref<SceneObject>& prefab) {
  if (!prefab) return;
  Vec3 centre =
      _controller ? transform().TransformPoint(_controller->Center) : transform().position();
  SceneObject& copy = world().Instantiate(*prefab, centre, Quat::Identity(), &object());
  copy.SetPositionAndRotation(centre, Quat::Identity());
}

void ThirdPersonController::OnFootstep(float weight) {
  // The clip list serves only as a switch here: no clip is chosen from it, but an empty list
  // silences the steps.
  if (weight > 0.5f && !FootstepAudioClips.empty()) SpawnAtCapsuleCentre(FootStepPrefab);
}

void ThirdPersonController::OnLand(float weight) {
  if (weight > 0.5f) SpawnAtCapsuleCentre(LandingSndPrefab);
}

void ThirdPersonController::SetAIEnabled(bool state) {
  // Without an AI component the agent is left as it is too.
  if (!_AIControl) return;
  _AIControl->setEnabled(state);
  if (agent) agent->setEnabled(state);
}

void ThirdPersonController::Reflect(TypeBuilder<ThirdPersonController>& t) {
  using C = ThirdPersonController;
  t.Field("MoveSpeed", &C::MoveSpeed)
      .Field("SprintSpeed", &C::SprintSpeed)
      .Field("RotationSmoothTime", &C::RotationSmoothTime)
      .Field("cameraSensitivity", &C::cameraSensitivity)
      .Field("SpeedChangeRate", &C::SpeedChangeRate)
      .Field("FootstepAudioClips", &C::FootstepAudioClips)
      .Field("FootStepPrefab", &C::FootStepPrefab)
      .Field("LandingSndPrefab", &C::LandingSndPrefab)
      .Field("JumpHeight", &C::JumpHeight)
      .Field("Gravity", &C::Gravity)
      .Field("JumpTimeout", &C::JumpTimeout)
      .Field("FallTimeout", &C::FallTimeout)
      .Field("Grounded", &C::Grounded)
      .Field("GroundedOffset", &C::GroundedOffset)
      .Field("GroundedRadius", &C::GroundedRadius)
      .Field("GroundLayers", &C::GroundLayers)
      .Field("VantageCameraTarget", &C::VantageCameraTarget)
      .Field("TopClamp", &C::TopClamp)
      .Field("BottomClamp", &C::BottomClamp)
      .Field("CameraAngleOverride", &C::CameraAngleOverride)
      .Field("LockCameraPosition", &C::LockCameraPosition)
      .Field("_vantageTargetYaw", &C::_vantageTargetYaw)
      .Field("_vantageTargetPitch", &C::_vantageTargetPitch)
      .Field("_speed", &C::_speed)
      .Field("RunDustFx", &C::RunDustFx)
      .Field("CanMove", &C::CanMove)
      .Field("InAir", &C::InAir);
  t.Op("Jump", &C::Jump)
      .Op("DustSteps", &C::DustSteps)
      .Op("SetAIEnabled", &C::SetAIEnabled)
      .Op("OnFootstep", &C::OnFootstep)
      .Op("OnLand", &C::OnLand);
}

}  // namespace ka
