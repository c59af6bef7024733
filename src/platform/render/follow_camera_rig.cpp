#include "platform/render/follow_camera_rig.h"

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
  Vec3 shoulderLocal{math::Lerp(-ShoulderOffset.x, ShoulderOffset.x, side), ShoulderOffset.y,
                     ShoulderOffset.z};
  Vec3 hand = damped_ + tr * shoulderLocal + (tr * Vec3::Up()) * VerticalArmLength;
  Vec3 back = -(tr * Vec3::Forward());
  float distance = std::max(0.0f, CameraDistance);

  auto* rs = world().system<RenderSystem>();
  if (rs && rs->cameraCast()) {
    CameraCastQuery q;
    q.radius = std::max(0.0f, CameraRadius);
    q.layerMask = CollisionMask;
    q.ignoreRoot = &target->root();
    q.ignoreTag = IgnoreTag;
    q.ignoreMovingBodies = IgnoreMovingBodies;
    float hit = 0;
    // First the arm out to the shoulder, then the boom behind it.
    Vec3 arm = hand - damped_;
    float armLen = arm.Length();
    if (armLen > 1e-4f) {
      q.origin = damped_;
      q.direction = arm / armLen;
      q.maxDistance = armLen;
      if (rs->cameraCast()(q, hit)) hand = damped_ + q.direction * std::max(0.0f, hit - q.radius);
    }
    if (distance > 1e-4f) {
      q.origin = hand;
      q.direction = back;
      q.maxDistance = distance;
      if (rs->cameraCast()(q, hit)) distance = std::max(0.0f, hit - q.radius);
    }
  }
  Vec3 pos = hand + back * distance;
  object().SetPositionAndRotation(pos, tr);
  SceneObject* cam = Camera.get();
  if (!cam && rs)
    if (auto* main = rs->MainCamera()) cam = &main->object();
  if (cam && cam != &object()) cam->SetPositionAndRotation(pos, tr);
}

}  // namespace ka
