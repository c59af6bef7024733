// Joints: the components, their membership in the physics world, and their Bullet constraints
// (built once both bodies are in the world, rebuilt when a body's frame changes).
#include "platform/physics/joints.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_internal.h"

namespace ka {

void PhysicsWorld::Impl::FlushJoints() {
  jointsDirty = false;
  for (Joint* j : joints) {
    if (!j->dirty_) continue;
    if (j->constraint_) {
      dyn->removeConstraint(j->constraint_->constraint.get());
      delete j->constraint_;
      j->constraint_ = nullptr;
    }
    PhysicsBody* a = j->object().GetComponent<PhysicsBody>();
    PhysicsBody* b = j->ConnectedBody.get();
    if (!a || !b || a == b || !a->state_ || !b->state_ || !a->state_->inDynWorld ||
        !b->state_->inDynWorld) {
      continue;  // stays dirty until both bodies are there
    }
    j->dirty_ = false;
    Vec3 x = j->Axis.Normalized();
    if (x.SqrLength() < 0.5f) x = {1, 0, 0};
    Vec3 hint = {0, 0, 1};
    if (auto* ct = dynamic_cast<ConeTwistJoint*>(j)) hint = ct->SwingAxis;
    Vec3 z = hint - x * Dot(hint, x);
    if (z.SqrLength() < 1e-6f)
      z = std::fabs(x.y) < 0.9f ? Cross(x, Vec3{0, 1, 0}) : Cross(x, Vec3{1, 0, 0});
    z = z.Normalized();
    Vec3 y = Cross(z, x);
    // Bullet twists a cone about the frame's x axis and turns a hinge about its z axis.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    if (dynamic_cast<HingeJoint*>(j))
      basis = btMatrix3x3(y.x, z.x, x.x, y.y, z.y, x.y, y.z, z.z, x.z);
    btTransform local(basis, ToBt(j->Anchor));
    // The anchor is in the object's unscaled frame scaled by its scale, as transforms place it.
    Vec3 s = j->object().lossyScale();
    local.setOrigin(ToBt(Scale(j->Anchor, s)));
    btTransform world = ObjectPose(j->object()) * local;
    btTransform frameA = a->state_->rb->getWorldTransform().inverse() * world;
    btTransform frameB = b->state_->rb->getWorldTransform().inverse() * world;
    btTypedConstraint* made = nullptr;
    if (auto* ct = dynamic_cast<ConeTwistJoint*>(j)) {
      auto* c = new btConeTwistConstraint(*a->state_->rb, *b->state_->rb, frameA, frameB);
      c->setLimit(std::fabs(ct->Swing1Limit) * kDeg2Rad, std::fabs(ct->Swing2Limit) * kDeg2Rad,
                  std::fabs(ct->TwistLimit) * kDeg2Rad);
      made = c;
    } else if (auto* h = dynamic_cast<HingeJoint*>(j)) {
      auto* c = new btHingeConstraint(*a->state_->rb, *b->state_->rb, frameA, frameB, false);
      c->setLimit(std::min(h->LowerLimit, h->UpperLimit) * kDeg2Rad,
                  std::max(h->LowerLimit, h->UpperLimit) * kDeg2Rad);
      made = c;
    }
    if (!made) continue;
    j->constraint_ = new JointConstraint{std::unique_ptr<btTypedConstraint>(made)};
    // Bones joined to each other never collide with each other.
    dyn->addConstraint(made, true);
    // Both bodies know their joints (the connected body is often set after the joint joined),
    // so that a change of either rebuilds it and a switch of either wakes the other.
    for (BodyState* st : {a->state_, b->state_})
      if (std::find(st->joints.begin(), st->joints.end(), j) == st->joints.end())
        st->joints.push_back(j);
  }
}

void PhysicsWorld::AddJoint(Joint& j) {
  Impl& m = *impl_;
  if (std::find(m.joints.begin(), m.joints.end(), &j) != m.joints.end()) return;
  m.joints.push_back(&j);
  j.world_ = this;
  j.dirty_ = true;
  m.jointsDirty = true;
  for (PhysicsBody* b : {j.object().GetComponent<PhysicsBody>(), j.ConnectedBody.get()})
    if (b && b->state_) b->state_->joints.push_back(&j);
}

void PhysicsWorld::RemoveJoint(Joint& j) {
  Impl& m = *impl_;
  if (j.constraint_) {
    m.dyn->removeConstraint(j.constraint_->constraint.get());
    delete j.constraint_;
    j.constraint_ = nullptr;
  }
  m.joints.erase(std::remove(m.joints.begin(), m.joints.end(), &j), m.joints.end());
  for (auto* b : m.bodies) {
    auto& v = b->state_->joints;
    v.erase(std::remove(v.begin(), v.end(), &j), v.end());
  }
  j.world_ = nullptr;
}

Joint::~Joint() {
  if (world_) world_->RemoveJoint(*this);
}

void Joint::OnEnable() {
  world().ensureSystem<PhysicsWorld>().AddJoint(*this);
}

void Joint::OnDisable() {
  if (world_) world_->RemoveJoint(*this);
}

void ConeTwistJoint::Reflect(TypeBuilder<ConeTwistJoint>& t) {
  t.Field("ConnectedBody",
          static_cast<decltype(Joint::ConnectedBody) ConeTwistJoint::*>(&Joint::ConnectedBody))
      .Field("Anchor", static_cast<decltype(Joint::Anchor) ConeTwistJoint::*>(&Joint::Anchor))
      .Field("Axis", static_cast<decltype(Joint::Axis) ConeTwistJoint::*>(&Joint::Axis))
      .Field("SwingAxis", &ConeTwistJoint::SwingAxis)
      .Field("Swing1Limit", &ConeTwistJoint::Swing1Limit)
      .Field("Swing2Limit", &ConeTwistJoint::Swing2Limit)
      .Field("TwistLimit", &ConeTwistJoint::TwistLimit);
}

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
  t.Field("ConnectedBody",
          static_cast<decltype(Joint::ConnectedBody) HingeJoint::*>(&Joint::ConnectedBody))
      .Field("Anchor", static_cast<decltype(Joint::Anchor) HingeJoint::*>(&Joint::Anchor))
      .Field("Axis", static_cast<decltype(Joint::Axis) HingeJoint::*>(&Joint::Axis))
      .Field("LowerLimit", &HingeJoint::LowerLimit)
      .Field("UpperLimit", &HingeJoint::UpperLimit);
}

}  // namespace ka
