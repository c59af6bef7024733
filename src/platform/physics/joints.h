#pragma once
// Constraints joining the body on this object to ConnectedBody (the parent bone of a ragdoll).
// The joint sits at Anchor in this object's local space; angles are in degrees.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;
class PhysicsBody;
class PhysicsWorld;
struct JointConstraint;

class Joint : public Component {
 public:
  Ref<PhysicsBody> ConnectedBody;
  Vec3 Anchor;  ///< local to this object
  /// Twist axis (cone-twist) or hinge axis, local to this object.
  Vec3 Axis{1, 0, 0};

  ~Joint() override;
  void OnEnable() override;
  void OnDisable() override;
  /// The Bullet constraint exists (both bodies are in the world).
  bool active() const { return constraint_ != nullptr; }

 protected:
  friend class PhysicsWorld;
  JointConstraint* constraint_ = nullptr;  ///< Bullet's side, while both bodies are there
  PhysicsWorld* world_ = nullptr;
  bool dirty_ = true;
};

/// Ball joint with a swing cone and a twist range (hips, shoulders, neck).
class ConeTwistJoint : public Joint {
 public:
  Vec3 SwingAxis{0, 0, 1};  ///< local; Swing1Limit applies about it
  float Swing1Limit = 45;
  float Swing2Limit = 45;
  float TwistLimit = 30;  ///< ± degrees about Axis
  static void Reflect(TypeBuilder<ConeTwistJoint>& t);
};

/// One rotational degree of freedom about Axis (knees, elbows).
class HingeJoint : public Joint {
 public:
  float LowerLimit = 0;
  float UpperLimit = 120;
  static void Reflect(TypeBuilder<HingeJoint>& t);
};

}  // namespace ka
