#include "platform/render/follow_camera_rig.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"

namespace ka {

float DampFraction(float time, float dt) {
  if (time <= 0 || dt <= 0) return dt <= 0 && time > 0 ? 0.0f : 1.0f;
  // The gap shrinks to 1 % after `time` seconds, whatever the frame rate.
  constexpr float kLogResidual = 4.605170186f;  // -ln(0.01)
  return 1.0f - std::exp(-kLogResidual * dt / time);
}

void FollowCameraRig::Reflect(TypeBuilder<FollowCameraRig>& t) {
  t.Field("Follow", &FollowCameraRig::Follow)
      .Field("BodyDamping", &FollowCameraRig::BodyDamping)
      .Field("ShoulderOffset", &FollowCameraRig::ShoulderOffset)
      .Field("VerticalArmLength", &FollowCameraRig::VerticalArmLength)
      .Field("CameraSide", &FollowCameraRig::CameraSide)
      .Field("CameraDistance", &FollowCameraRig::CameraDistance)
      .Field("CameraRadius", &FollowCameraRig::CameraRadius)
      .Field("MinDistance", &FollowCameraRig::MinDistance)
      .Field("MaxRise", &FollowCameraRig::MaxRise)
      .Field("MaxPitch", &FollowCameraRig::MaxPitch)
      .Field("RiseDamping", &FollowCameraRig::RiseDamping)
      .Field("FloorClearance", &FollowCameraRig::FloorClearance)
      .Field("FadeModel", &FollowCameraRig::FadeModel)
      .Field("FadeStartDistance", &FollowCameraRig::FadeStartDistance)
      .Field("FadeEndDistance", &FollowCameraRig::FadeEndDistance)
      .Field("FadeMinAlpha", &FollowCameraRig::FadeMinAlpha)
      .Field("CollisionMask", &FollowCameraRig::CollisionMask)
      .Field("IgnoreTag", &FollowCameraRig::IgnoreTag)
      .Field("IgnoreMovingBodies", &FollowCameraRig::IgnoreMovingBodies)
      .Field("Camera", &FollowCameraRig::Camera);
  t.Op("Snap", &FollowCameraRig::Snap);
}

void FollowCameraRig::Awake() {
  world().ensureSystem<RenderSystem>();
}
void FollowCameraRig::OnEnable() {
  if (auto* rs = world().system<RenderSystem>()) rs->Track(this);
}
void FollowCameraRig::OnDisable() {
  if (auto* rs = world().system<RenderSystem>()) rs->Untrack(this);
}

void FollowCameraRig::UpdateRig(float dt) {
  SceneObject* target = Follow.get();
  if (!target) {
    hasState_ = false;
    hasRise_ = false;
    alpha_ = 1;
    return;
  }
  Vec3 tp = target->position();
  Quat tr = target->rotation();
  if (!hasState_) {
    damped_ = tp;
    hasState_ = true;
  } else {
    // Damping acts along the target's own axes, so a sideways step lags differently from a
    // forward run.
    Vec3 local = tr.Inverse() * (tp - damped_);
    local = {local.x * DampFraction(BodyDamping.x, dt), local.y * DampFraction(BodyDamping.y, dt),
             local.z * DampFraction(BodyDamping.z, dt)};
    damped_ += tr * local;
  }

  float side = math::Clamp01(CameraSide);
  // A risen camera looks down on the fighter from above his head rather than past his shoulder,
  // so the sideways offset shrinks as it rises (by last frame's rise: the casts need the hand).
  float sideways = hasRise_ ? 1 - math::Clamp01(rise_ / 45.0f) : 1.0f;
  Vec3 shoulderLocal{math::Lerp(-ShoulderOffset.x, ShoulderOffset.x, side) * sideways,
                     ShoulderOffset.y, ShoulderOffset.z};
  Vec3 hand = damped_ + tr * shoulderLocal + (tr * Vec3::Up()) * VerticalArmLength;
  float distance = std::max(0.0f, CameraDistance);
  float radius = std::max(0.0f, CameraRadius);

  auto* rs = world().system<RenderSystem>();
  const CameraCast* cast = rs && rs->cameraCast() ? &rs->cameraCast() : nullptr;
  CameraCastQuery q;
  q.radius = radius;
  q.layerMask = CollisionMask;
  q.ignoreRoot = &target->root();
  if (SceneObject* model = FadeModel.get()) q.ignoreModel = &model->root();
  q.ignoreTag = IgnoreTag;
  q.ignoreMovingBodies = IgnoreMovingBodies;
  // How far the camera sphere's centre travels from `from` along `dir` before it touches.
  auto sweep = [&](Vec3 from, Vec3 dir, float length) {
    if (!cast || length <= 1e-4f) return length;
    q.origin = from;
    q.direction = dir;
    q.maxDistance = length;
    float hit = 0;
    if (!(*cast)(q, hit)) return length;
    return std::clamp(hit, 0.0f, length);
  };

  // First the arm out to the shoulder, then the boom behind it.
  Vec3 arm = hand - damped_;
  float armLen = arm.Length();
  if (armLen > 1e-4f) hand = damped_ + arm / armLen * sweep(damped_, arm / armLen, armLen);

  // The floor under the shoulder: the camera stays FloorClearance above it whatever the tilt.
  constexpr float kFloorProbe = 50;
  float down = sweep(hand, Vec3{0, -1, 0}, kFloorProbe);
  float floorY = down < kFloorProbe ? hand.y - down - radius : -1e30f;

  Vec3 forward = tr * Vec3::Forward();
  Vec3 right = tr * Vec3::Right();
  float pitch = std::asin(std::clamp(-forward.y, -1.0f, 1.0f)) * kRad2Deg;
  float maxRise = std::clamp(std::min(MaxPitch, 89.0f) - pitch, 0.0f, std::max(0.0f, MaxRise));
  float minDistance = std::min(std::max(0.0f, MinDistance), distance);

  struct Placement {
    Quat rotation;
    Vec3 position;
    float distance;
  };
  float level = distance;  // the boom's room at no rise, found first
  auto place = [&](float rise) {
    Placement p;
    p.rotation = rise > 0 ? Quat::AngleAxis(rise, right) * tr : tr;
    Vec3 back = -(p.rotation * Vec3::Forward());
    // A risen boom is no longer than the unrisen one found room for: a longer one would swing
    // the camera over the wall behind and look at the fighter from beyond it.
    p.distance = sweep(hand, back, rise > 0 ? std::max(minDistance, level) : distance);
    p.position = hand + back * p.distance;
    return p;
  };
  auto fits = [&](const Placement& p) {
    return p.distance >= minDistance - 1e-3f && p.position.y >= floorY + FloorClearance - 1e-3f;
  };

  // The lowest rise that keeps the camera at its minimum distance and above the floor; when none
  // does (a low ceiling over a wall at the back), the one that gets furthest.
  constexpr float kRiseStep = 5;
  float wanted = 0;
  float bestScore = -1e30f;
  for (float r = 0;; r = std::min(r + kRiseStep, maxRise)) {
    Placement p = place(r);
    if (r == 0) level = p.distance;
    if (fits(p)) {
      wanted = r;
      break;
    }
    float under = std::max(0.0f, floorY + FloorClearance - p.position.y);
    float score = p.distance - 4 * under;
    if (score > bestScore) {
      bestScore = score;
      wanted = r;
    }
    if (r >= maxRise) break;
  }
  // Up at once, so no frame sees the camera inside the fighter; down smoothly once clear.
  if (!hasRise_ || wanted >= rise_)
    rise_ = wanted;
  else
    rise_ += (wanted - rise_) * DampFraction(RiseDamping, dt);
  hasRise_ = true;
  Placement chosen = place(rise_);
  Vec3 pos = chosen.position;
  Quat rot = chosen.rotation;

  float near = std::min(FadeEndDistance, FadeStartDistance);
  float far = std::max(FadeEndDistance, FadeStartDistance);
  float closeness = far > near ? ((pos - damped_).Length() - near) / (far - near) : 1.0f;
  alpha_ = math::Lerp(math::Clamp01(FadeMinAlpha), 1.0f, math::Clamp01(closeness));
  if (!FadeModel) alpha_ = 1;

  object().SetPositionAndRotation(pos, rot);
  SceneObject* cam = Camera.get();
  if (!cam && rs)
    if (auto* main = rs->MainCamera()) cam = &main->object();
  if (cam && cam != &object()) cam->SetPositionAndRotation(pos, rot);
}

}  // namespace ka
