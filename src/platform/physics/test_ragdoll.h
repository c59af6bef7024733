#pragma once
// A humanoid ragdoll built in code, for tests and benchmarks until character models bring their
// own skeletons. Bones in the order the fighters expect: 0 pelvis (object tagged "Hips"), 1 left
// upper leg, 2 left lower leg, 3 right upper leg, 4 right lower leg, 5 spine/chest (the body bone),
// 6 left upper arm, 7 left forearm, 8 head, 9 right upper arm, 10 right forearm.
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace ka {

class World;
class SceneObject;
class PhysicsBody;
class Collider;

/// One bone: where its joint sits in the standing pose (relative to the ragdoll's root), its
/// shape, mass and the joint to its parent bone.
struct BoneDesc {
  std::string name;
  int parent = -1;
  Vec3 joint;  ///< joint position relative to the root, standing pose
  enum Shape { kBox, kCapsule, kSphere } shape = kCapsule;
  Vec3 size;    ///< box size; capsule (radius, height, direction); sphere (radius)
  Vec3 center;  ///< shape centre relative to the joint
  float mass = 1;
  enum JointKind { kNone, kConeTwist, kHinge } jointKind = kNone;
  Vec3 axis{1, 0, 0};
  Vec3 swingAxis{0, 0, 1};
  float swing1 = 0, swing2 = 0, twist = 0;  ///< cone-twist limits, degrees
  float lower = 0, upper = 0;               ///< hinge limits, degrees
};

/// The eleven bones of the test ragdoll.
const std::vector<BoneDesc>& TestRagdollBones();

struct TestRagdoll {
  SceneObject* root = nullptr;
  std::vector<SceneObject*> bones;  ///< in bone order
  std::vector<PhysicsBody*> bodies;
  std::vector<Collider*> colliders;

  /// Ragdoll state: dynamic, gravity, every bone collider on. Animated state: kinematic, no
  /// gravity, every bone collider off but the pelvis's.
  void SetRagdoll(bool on);
  bool ragdoll() const { return ragdoll_; }

 private:
  bool ragdoll_ = false;
};

/// Builds the ragdoll under a new root object at `position` (standing), in the animated state.
TestRagdoll BuildTestRagdoll(World& world, Vec3 position, SceneObject* parent = nullptr);

/// The benchmark scene: a 40 × 40 m floor, `boxes` dynamic 0.5 m crates on it and `ragdolls`
/// ragdolls in the ragdoll state dropped from 1 to 2 m above it.
std::vector<TestRagdoll> BuildFallingScene(World& world, int ragdolls, int boxes);
/// Where the falling scene puts crate i and ragdoll i.
Vec3 FallingSceneBoxPosition(int i);
Vec3 FallingSceneRagdollPosition(int i);

}  // namespace ka
