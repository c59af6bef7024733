#pragma once
// A rigid body. Its colliders are those on its object and on descendants that have no body of
// their own. Kinematic bodies follow their object; dynamic bodies write their pose back to it.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ka {

template <class T>
class TypeBuilder;
class PhysicsWorld;
struct BodyState;

enum class ForceMode {
  Force = 0,          ///< continuous, mass-scaled (N), over one step
  Acceleration = 1,   ///< continuous, mass-independent (m/s²), over one step
  Impulse = 2,        ///< instantaneous, mass-scaled (N·s)
  VelocityChange = 3  ///< instantaneous, mass-independent (m/s)
};

class PhysicsBody : public Component {
 public:
  float Mass = 1;
  bool UseGravity = true;
  bool IsKinematic = false;
  int CollisionDetection = 0;  ///< 0 discrete, 1 continuous speculative
  float Drag = 0;
  float AngularDrag = 0.05f;
  float MaxAngularVelocity = 7;  ///< rad/s

  PhysicsBody();
  ~PhysicsBody() override;
  static void Reflect(TypeBuilder<PhysicsBody>& t);

  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);
  /// Speed of the body in m/s.
  float speed() const { return velocity().Length(); }

  void setMass(float mass);
  void setUseGravity(bool on);
  /// Switching keeps the body where it is and its current velocity (no pop).
  void setIsKinematic(bool on);
  void setCollisionDetection(int mode);
  bool isKinematic() const { return IsKinematic; }
  bool useGravity() const { return UseGravity; }

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  /// A push away from `center` that fades linearly to nothing at `radius` (0: no fade), with an
  /// optional upward bias applied as if the centre were `upwardsModifier` lower.
  void AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  /// World-space centre of mass.
  Vec3 worldCenterOfMass() const;

  void OnEnable() override;
  void OnDisable() override;

  /// Bullet's side of the body (valid while in the world; for the physics module only).
  BodyState* state() const { return state_; }

 private:
  friend class PhysicsWorld;
  void MarkDirty();
  PhysicsWorld* physics() const;
  BodyState* state_ = nullptr;
};

}  // namespace ka
