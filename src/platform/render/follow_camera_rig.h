#pragma once
// A third-person follow camera: keeps the camera behind and beside its follow target, with
// per-axis damping in the target's frame. A sphere swept from the target to the shoulder and on
// to the camera stops it at walls; where that would leave it closer than MinDistance, or under
// the floor, it rises over the fighter's shoulder (the boom pitches up) instead of entering the
// head. When it must still come close, the fighter's model is faded rather than clipped.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;

class FollowCameraRig : public Component {
 public:
  /// The point followed (its rotation is the view direction); none: the camera stays put.
  Ref<SceneObject> Follow;
  /// Seconds to close most of the gap along the target's x (side), y (up) and z (forward) axes;
  /// 0 snaps.
  Vec3 BodyDamping{0.1f, 0.5f, 0.3f};
  /// Offset of the shoulder from the target in the target's frame.
  Vec3 ShoulderOffset{1, 0, 0};
  float VerticalArmLength = 0;
  /// 0 puts the shoulder on the left, 1 on the right.
  float CameraSide = 1;
  float CameraDistance = 4;
  /// Radius kept free around the camera when pulled in by a wall.
  float CameraRadius = 0.2f;
  /// Closest the camera comes to the shoulder point before it rises instead, metres.
  float MinDistance = 1.0f;
  /// Most the boom pitches up to stay at MinDistance, degrees.
  float MaxRise = 120;
  /// Steepest downward view a rise may reach, degrees.
  float MaxPitch = 80;
  /// Seconds to ease the rise back down once the way is clear (rising is immediate).
  float RiseDamping = 0.25f;
  /// Height the camera keeps above the floor under the fighter, at every tilt.
  float FloorClearance = 0.35f;
  /// The fighter whose model fades when the camera comes close (none: nothing fades).
  Ref<SceneObject> FadeModel;
  /// Camera-to-target distances over which the model fades from opaque to FadeMinAlpha.
  float FadeStartDistance = 1.1f;
  float FadeEndDistance = 0.45f;
  float FadeMinAlpha = 0.2f;
  /// Layers that stop the camera (bit mask; -1 all).
  int CollisionMask = -1;
  /// Objects with this tag never push the camera (the fighters themselves).
  std::string IgnoreTag = "Player";
  /// Only static geometry stops the camera: fighters and loose props passing behind the player
  /// would otherwise make it jump in and out.
  bool IgnoreMovingBodies = true;
  /// The camera object driven by this rig; none: the main camera.
  Ref<SceneObject> Camera;

  /// Moves the rig (and its camera) for a frame of `dt` seconds. The renderer calls this once per
  /// frame after every LateUpdate, headless too, so the camera's own triggers follow it.
  void UpdateRig(float dt);
  /// Forgets the damping history: the next update snaps.
  void Snap() { hasState_ = hasRise_ = false; }

  /// Where the damped follow point is now.
  Vec3 dampedTarget() const { return damped_; }
  /// Extra boom pitch of the last update, degrees (0: the camera sits where the target looks).
  float rise() const { return rise_; }
  /// Opacity the FadeModel is drawn with after the last update (1: not faded).
  float modelAlpha() const { return alpha_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }

  static void Reflect(TypeBuilder<FollowCameraRig>& t);

 private:
  bool hasState_ = false;
  Vec3 damped_;
  bool hasRise_ = false;
  float rise_ = 0;
  float alpha_ = 1;
};

/// Fraction of a gap closed in `dt` by a damping time of `time` (0 closes it all).
float DampFraction(float time, float dt);

}  // namespace ka
