// PhysicsBody: its designer fields, forces, torques, velocities and sleep, on its Bullet body.
#include "platform/physics/physics_body.h"

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/physics_internal.h"

namespace ka {

// Carries the component's fields, pushes and velocity calls over to its Bullet rigid body. That
// body hangs on state_, which exists from AddBody on enable until RemoveBody on disable or
// destruction; without it, pushes are dropped and velocities read as zero. Setters store the field
// and mark the body dirty, leaving the rebuild to a later flush. Calls that set a velocity or add
// a push go through Refresh first, so they act on a body built from the current fields.
PhysicsBody::PhysicsBody() = default;

// RemoveBody clears state_, so a body already disabled is not removed a second time.
PhysicsBody::~PhysicsBody() {
  if (state_) state_->owner->RemoveBody(*this);
}

void PhysicsBody::Reflect(TypeBuilder<PhysicsBody>& t) {
  t.Field("Mass", &PhysicsBody::Mass)
      .Field("UseGravity", &PhysicsBody::UseGravity)
      .Field("IsKinematic", &PhysicsBody::IsKinematic)
      .Field("CollisionDetection", &PhysicsBody::CollisionDetection)
      .Field("Drag", &PhysicsBody::Drag)
      .Field("AngularDrag", &PhysicsBody::AngularDrag)
      .Field("MaxAngularVelocity", &PhysicsBody::MaxAngularVelocity);
  t.Op("WakeUp", &PhysicsBody::WakeUp).Op("Sleep", &PhysicsBody::Sleep);
}

PhysicsWorld* PhysicsBody::physics() const {
  return state_ ? state_->owner : nullptr;
}

void PhysicsBody::OnEnable() {
  world().ensureSystem<PhysicsWorld>().AddBody(*this);
}

void PhysicsBody::OnDisable() {
  if (state_) state_->owner->RemoveBody(*this);
}

void PhysicsBody::MarkDirty() {
  if (state_) state_->owner->BodyChanged(*this);
}

Vec3 PhysicsBody::velocity() const {
  if (!state_) return {};
  // Some kinematic bodies get their velocity only on demand, so it must be settled before Bullet's
  // value is read.
  SettleKinematicVelocity(*state_);
  return FromBt(state_->rb->getLinearVelocity());
}

Vec3 PhysicsBody::angularVelocity() const {
  if (!state_) return {};
  SettleKinematicVelocity(*state_);
  return FromBt(state_->rb->getAngularVelocity());
}

void PhysicsBody::setVelocity(Vec3 v) {
  if (!state_ || !Finite(v)) return;
  state_->owner->Refresh(*this);
  // Tested after Refresh, which may rebuild the body and change this flag. It also covers a
  // dynamic body that is held still, whose IsKinematic is false.
  if (state_->kinematic) return;
  state_->rb->activate(true);
  state_->rb->setLinearVelocity(ToBt(v));
  ClampLinear(*state_->rb);
}

void PhysicsBody::setAngularVelocity(Vec3 w) {
  if (!state_ || !Finite(w)) return;
  state_->owner->Refresh(*this);
  if (state_->kinematic) return;
  state_->rb->activate(true);
  state_->rb->setAngularVelocity(ToBt(w));
  ClampAngular(*state_->rb, MaxAngularVelocity);
}

void PhysicsBody::setMass(float mass) {
  // The field is kept even while the body is out of the world; AddBody marks the body dirty, so
  // the value is picked up on joining.
  Mass = mass;
  MarkDirty();
}
void PhysicsBody::setUseGravity(bool on) {
  UseGravity = on;
  MarkDirty();
}
void PhysicsBody::setIsKinematic(bool on) {
  IsKinematic = on;
  MarkDirty();
}
void PhysicsBody::setCollisionDetection(int mode) {
  CollisionDetection = mode;
  MarkDirty();
}

void PhysicsBody::AddForce(Vec3 f, ForceMode mode) {
  if (!state_ || !Finite(f)) return;
  state_->owner->Refresh(*this);
  if (state_->kinematic) return;
  btRigidBody& rb = *state_->rb;
  // A sleeping body would drop the push.
  rb.activate(true);
  switch (mode) {
    case ForceMode::Force:
      rb.applyCentralForce(ToBt(f));
      break;
    case ForceMode::Acceleration:
      // Bullet divides a force by the mass, so it is multiplied in first: 10 m/s² on a 2 kg body
      // is 10 / 0.5 = 20 N.
      rb.applyCentralForce(ToBt(f) / rb.getInvMass());
      break;
    case ForceMode::Impulse:
      rb.applyCentralImpulse(ToBt(f));
      break;
    case ForceMode::VelocityChange:
      rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(f));
      break;
  }
  // Impulse and VelocityChange have already altered the velocity here; the two continuous modes
  // only add to the force Bullet applies in its step.
  ClampLinear(rb);
}

void PhysicsBody::AddTorque(Vec3 t, ForceMode mode) {
  if (!state_ || !Finite(t)) return;
  state_->owner->Refresh(*this);
  if (state_->kinematic) return;
  btRigidBody& rb = *state_->rb;
  rb.activate(true);
  switch (mode) {
    case ForceMode::Force:
      rb.applyTorque(ToBt(t));
      break;
    case ForceMode::Acceleration:
      // One step's worth of spin is added directly, which needs no inertia: 10 rad/s² over a 0.02
      // s step adds 0.2 rad/s. To keep accelerating, call it every step.
      rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(t) * world().time().fixedDeltaTime);
      break;
    case ForceMode::Impulse:
      rb.applyTorqueImpulse(ToBt(t));
      break;
    case ForceMode::VelocityChange:
      rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(t));
      break;
  }
  ClampAngular(rb, MaxAngularVelocity);
}

void PhysicsBody::AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier,
                                    ForceMode mode) {
  if (!state_) return;
  Vec3 at = worldCenterOfMass();
  // Only the push direction uses the lowered centre; distance and fade are measured from the real
  // one.
  Vec3 from = center - Vec3{0, upwardsModifier, 0};
  float dist = Distance(at, center);
  // Past the radius the fade would turn negative and pull the body inwards.
  if (radius > 0 && dist > radius) return;
  // At distance 4 of radius 10 the fade is 0.6, so a force of 100 pushes with 60.
  float fade = radius > 0 ? 1 - dist / radius : 1;
  AddForce((at - from).Normalized() * (force * fade), mode);
}

void PhysicsBody::Sleep() {
  if (!state_ || state_->kinematic) return;
  // Velocities are cleared first, so a later wake does not resume the old motion.
  state_->rb->setLinearVelocity(btVector3(0, 0, 0));
  state_->rb->setAngularVelocity(btVector3(0, 0, 0));
  state_->rb->setActivationState(ISLAND_SLEEPING);
}

void PhysicsBody::WakeUp() {
  if (state_) state_->rb->activate(true);
}

bool PhysicsBody::IsSleeping() const {
  // A kinematic body, or one outside the world, is never reported as asleep.
  return state_ && !state_->kinematic && !state_->rb->isActive();
}

Vec3 PhysicsBody::worldCenterOfMass() const {
  if (!state_) return object().position();
  return FromBt(state_->rb->getCenterOfMassPosition());
}

}  // namespace ka
