#pragma once
// The character capsule: moved by a displacement per call with collide-and-slide against every
// solid collider its layer interacts with (static and dynamic), climbing steps up to StepOffset
// and walking slopes up to SlopeLimit. It is itself a collider, so triggers see it and dynamic
// bodies bounce off it. Disabled (ragdoll), it leaves the physics world and Move does nothing.
#include "platform/physics/collider.h"

namespace ka {

class CapsuleMover : public Collider {
 public:
  float Radius = 0.5f;
  float Height = 2;         ///< end to end, along the object's up axis
  float SkinWidth = 0.01f;  ///< gap kept from what the capsule touches
  float StepOffset = 0.3f;
  float SlopeLimit = 45;  ///< degrees
  float MinMoveDistance = 0;

  static void Reflect(TypeBuilder<CapsuleMover>& t);

  /// Moves the object by `displacement` (world space) as far as the world allows.
  void Move(Vec3 displacement);
  /// Achieved displacement of the last Move per second of the frame's delta time.
  Vec3 velocity() const { return velocity_; }
  /// The last Move ended on walkable ground.
  bool isGrounded() const { return grounded_; }
  /// The last Move touched something at the sides.
  bool collidedSides() const { return sides_; }
  /// World position of the capsule's centre.
  Vec3 worldCenter() const;

  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
  ShapeDesc Shape() const override;
  void OnDisable() override;

 protected:
  void AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;

 private:
  Vec3 velocity_;
  bool grounded_ = false;
  bool sides_ = false;
};

}  // namespace ka
