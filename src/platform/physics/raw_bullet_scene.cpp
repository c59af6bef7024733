/*
 * Builds one Bullet world holding a floor, crates and ragdolls, and steps it without any component
 * layer. The constructor does all the setup: it takes bone data and start positions from the test
 * ragdoll code, creates the crates first, then the bodies of each ragdoll, then that ragdoll's
 * joints. After that only Step changes the scene, and the other methods read the body list. Impl
 * owns every Bullet object, while Bullet holds plain pointers to them, so teardown order matters.
 */
#include "platform/physics/raw_bullet_scene.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

#include "platform/physics/physics_internal.h"
#include "platform/physics/test_ragdoll.h"

namespace ka {

namespace {
/// Bullet as the game configures it: the angular cap after the solver (7 rad/s, the bodies'
/// default), the shorter rest before sleep, and bounds updated for the bodies Bullet moves.
class CappedWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  // Bullet calls this after the constraint solver and before poses advance, so capping here keeps
  // solver-made spin above 7 rad/s out of the new poses.
  void integrateTransforms(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* rb = m_nonStaticRigidBodies[i];
      if (rb->isActive() && !rb->isStaticOrKinematicObject()) ClampAngular(*rb, 7);
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  }
  void updateActivationState(btScalar timeStep) override {
    // Runs before the base call, so Bullet's own sleep decision in this step already sees what it
    // changed on the bodies.
    HurryDeactivation(m_nonStaticRigidBodies, timeStep);
    btDiscreteDynamicsWorld::updateActivationState(timeStep);
  }
  // Replaces Bullet's loop over the whole world. Static objects keep the bounds they got when
  // added, so one that is moved later needs its own updateSingleAabb call.
  void updateAabbs() override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* rb = m_nonStaticRigidBodies[i];
      if (rb->isActive() && !rb->isStaticOrKinematicObject()) updateSingleAabb(rb);
    }
  }
};
}  // namespace

// Member order is a rule here: the world takes the addresses of the four members above it, so they
// must be built before it and destroyed after it.
struct RawBulletFallingScene::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  CappedWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;
  std::unique_ptr<btCollisionObject> floor;

  // The world is declared before the bodies and so outlives them; everything must leave it before
  // the vectors free their objects. Constraints go first because removing one still touches both
  // of its bodies.
  ~Impl() {
    for (auto& c : constraints) world.removeConstraint(c.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(floor.get());
  }

  // Borrows the shape, which must already be owned by `shapes`. The returned pointer stays valid
  // as `bodies` grows, because the vector moves only the owning pointers.
  btRigidBody* AddBody(btCollisionShape* shape, float mass, btVector3 at) {
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(at);
    auto body = std::make_unique<btRigidBody>(info);
    // Bullet scales spin by (1 - damping)^dt, so this value makes it decay as exp(-0.05 t), about
    // 4.9% in one second whatever the step length.
    body->setDamping(0, 1 - std::exp(-0.05f));
    body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
    return bodies.back().get();
  }
};

RawBulletFallingScene::RawBulletFallingScene(int ragdolls, int boxes)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.world.setGravity(btVector3(0, -9.81f, 0));
  // Bullet boxes take half extents: this floor is 40 x 1 x 40, and its centre at y = -0.5 puts the
  // top at y = 0.
  auto* floorShape = new btBoxShape(btVector3(20, 0.5f, 20));
  m.shapes.emplace_back(floorShape);
  m.floor = std::make_unique<btCollisionObject>();
  m.floor->setCollisionShape(floorShape);
  btTransform ft;
  ft.setIdentity();
  ft.setOrigin(btVector3(0, -0.5f, 0));
  m.floor->setWorldTransform(ft);
  m.world.addCollisionObject(m.floor.get());
  for (int i = 0; i < boxes; ++i) {
    // One shape per crate, as every crate object of a level has its own collider.
    auto* crate = new btBoxShape(btVector3(0.25f, 0.25f, 0.25f));
    m.shapes.emplace_back(crate);
    Vec3 p = FallingSceneBoxPosition(i);
    m.AddBody(crate, 5, btVector3(p.x, p.y, p.z));
  }
  const auto& layout = TestRagdollBones();
  for (int r = 0; r < ragdolls; ++r) {
    Vec3 root = FallingSceneRagdollPosition(r);
    std::vector<btRigidBody*> bones;
    for (const BoneDesc& s : layout) {
      btCollisionShape* shape;
      if (s.shape == BoneDesc::kBox) {
        shape = new btBoxShape(btVector3(s.size.x, s.size.y, s.size.z) * 0.5f);
      } else if (s.shape == BoneDesc::kSphere) {
        shape = new btSphereShape(s.size.x);
      } else if (s.center.x != 0) {
        // An x offset of the shape's centre marks a limb lying sideways. Bullet's capsule height
        // leaves out the round ends, so a 0.3 long upper arm of radius 0.05 passes 0.2.
        shape = new btCapsuleShapeX(s.size.x, s.size.y - 2 * s.size.x);
      } else {
        shape = new btCapsuleShape(s.size.x, s.size.y - 2 * s.size.x);
      }
      m.shapes.emplace_back(shape);
      // The body's origin is the centre of its shape, not the joint, so the joint frames below
      // have to be converted into body space.
      Vec3 at = root + s.joint + s.center;
      bones.push_back(m.AddBody(shape, s.mass, btVector3(at.x, at.y, at.z)));
    }
    for (size_t i = 0; i < layout.size(); ++i) {
      const BoneDesc& s = layout[i];
      // Also keeps the root bone out, whose parent of -1 must not be used as an index.
      if (s.jointKind == BoneDesc::kNone) continue;
      Vec3 x = s.axis.Normalized();
      Vec3 hint = s.jointKind == BoneDesc::kConeTwist ? s.swingAxis : Vec3{0, 0, 1};
      // Removes the part of the hint along x, leaving z perpendicular to it. For an upper leg, x =
      // (0,-1,0) and the hint (0,0,1) give z = (0,0,1) and y = (1,0,0).
      Vec3 z = (hint - x * Dot(hint, x));
      // A hint parallel to x leaves nothing to normalize, so another perpendicular is taken from
      // whichever world axis is not close to x.
      if (z.SqrLength() < 1e-6f)
        z = std::fabs(x.y) < 0.9f ? Cross(x, Vec3{0, 1, 0}) : Cross(x, Vec3{1, 0, 0});
      z = z.Normalized();
      Vec3 y = Cross(z, x);
      // The matrix is filled row by row, so the axes form its columns. Bullet twists a cone-twist
      // about the frame's x and turns a hinge about its z, hence the cyclic shift, which stays
      // right-handed.
      btMatrix3x3 basis = s.jointKind == BoneDesc::kHinge
                              ? btMatrix3x3(y.x, z.x, x.x, y.y, z.y, x.y, y.z, z.z, x.z)
                              : btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
      Vec3 jp = root + s.joint;
      btTransform world(basis, btVector3(jp.x, jp.y, jp.z));
      btRigidBody* a = bones[i];
      btRigidBody* b = bones[static_cast<size_t>(s.parent)];
      // Both frames come from the same world frame, so the joint starts with no error to correct.
      btTransform fa = a->getWorldTransform().inverse() * world;
      btTransform fb = b->getWorldTransform().inverse() * world;
      btTypedConstraint* c;
      if (s.jointKind == BoneDesc::kConeTwist) {
        auto* ct = new btConeTwistConstraint(*a, *b, fa, fb);
        ct->setLimit(s.swing1 * kDeg2Rad, s.swing2 * kDeg2Rad, s.twist * kDeg2Rad);
        c = ct;
      } else {
        auto* h = new btHingeConstraint(*a, *b, fa, fb, false);
        h->setLimit(s.lower * kDeg2Rad, s.upper * kDeg2Rad);
        c = h;
      }
      // `true` turns off collision between the linked bodies, whose shapes can overlap at rest: an
      // upper leg reaches y = 0.935 while the pelvis box starts at 0.9.
      m.world.addConstraint(c, true);
      m.constraints.emplace_back(c);
    }
  }
}

RawBulletFallingScene::~RawBulletFallingScene() = default;

void RawBulletFallingScene::Step(float dt) {
  // With zero sub-steps Bullet advances once by exactly dt and keeps no leftover time for the next
  // call.
  impl_->world.stepSimulation(dt, 0, dt);
}

int RawBulletFallingScene::sleepingCount() const {
  int n = 0;
  for (auto& b : impl_->bodies)
    if (!b->isActive()) ++n;
  return n;
}

int RawBulletFallingScene::bodyCount() const {
  return static_cast<int>(impl_->bodies.size());
}

// Crates come first, then eleven bones per ragdoll: with 25 crates, the pelvis of ragdoll 2 is
// index 47. The index is not checked, and the result is the shape's centre, not the joint.
Vec3 RawBulletFallingScene::bodyPosition(int index) const {
  const btVector3& p = impl_->bodies[static_cast<size_t>(index)]->getWorldTransform().getOrigin();
  return {p.x(), p.y(), p.z()};
}

}  // namespace ka
