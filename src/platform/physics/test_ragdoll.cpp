/*
 * Defines a humanoid as a table of bones and turns it into scene objects with bodies, colliders
 * and joints. BuildTestRagdoll walks the table twice, first for the bones and then for the joints,
 * and leaves the figure kinematic until SetRagdoll(true) releases it. BuildFallingScene adds a
 * floor and crates and places everything with the two position functions. The index of a bone in
 * the table is also its index in the bones, bodies and colliders lists.
 */
#include "platform/physics/test_ragdoll.h"

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_body.h"

namespace ka {

namespace {
// Joint positions are relative to the root, not to the parent bone. A parent must come before its
// children, since the builder looks it up among the bones already made.
std::vector<BoneDesc> MakeBones() {
  std::vector<BoneDesc> b(11);
  // The joint is at the top and the capsule hangs below it. An upper leg has its joint at 0.93 and
  // its centre at 0.71, and its length of 0.45, round ends included, takes it down to 0.485, just
  // above the knee at 0.48.
  auto leg = [](BoneDesc& s, std::string name, int parent, Vec3 joint, bool upper) {
    s.name = std::move(name);
    s.parent = parent;
    s.joint = joint;
    s.shape = BoneDesc::kCapsule;
    s.size = {upper ? 0.075f : 0.06f, 0.45f, 1};
    s.center = {0, -0.22f, 0};
    s.mass = upper ? 7 : 4;
    if (upper) {
      s.jointKind = BoneDesc::kConeTwist;
      s.axis = {0, -1, 0};
      s.swingAxis = {0, 0, 1};
      s.swing1 = 60;
      s.swing2 = 30;
      s.twist = 20;
    } else {
      s.jointKind = BoneDesc::kHinge;
      s.axis = {1, 0, 0};
      s.lower = 0;
      s.upper = 130;
    }
  };
  // `side` is -1 for left and 1 for right and mirrors the arm along x. The right upper arm starts
  // at x = 0.2, is centred at 0.35 and ends at 0.5, where the forearm's joint sits.
  auto arm = [](BoneDesc& s, std::string name, int parent, Vec3 joint, float side, bool upper) {
    s.name = std::move(name);
    s.parent = parent;
    s.joint = joint;
    s.shape = BoneDesc::kCapsule;
    s.size = {upper ? 0.05f : 0.045f, upper ? 0.3f : 0.28f, 0};
    s.center = {side * (upper ? 0.15f : 0.14f), 0, 0};
    s.mass = upper ? 2.5f : 1.5f;
    if (upper) {
      s.jointKind = BoneDesc::kConeTwist;
      s.axis = {side, 0, 0};
      s.swingAxis = {0, 0, 1};
      s.swing1 = 70;
      s.swing2 = 70;
      s.twist = 30;
    } else {
      s.jointKind = BoneDesc::kHinge;
      s.axis = {0, 1, 0};
      // Both elbows turn about the same +y axis, so their ranges need opposite signs for the
      // forearms to fold towards the same side.
      s.lower = side > 0 ? -130 : 0;
      s.upper = side > 0 ? 0 : 130;
    }
  };
  b[0].name = "Pelvis";
  // The pelvis keeps the default parent of -1 and joint kind kNone, which is how the builders
  // recognise the root.
  b[0].joint = {0, 1.0f, 0};
  b[0].shape = BoneDesc::kBox;
  b[0].size = {0.32f, 0.2f, 0.2f};
  b[0].mass = 10;
  leg(b[1], "LeftUpperLeg", 0, {-0.1f, 0.93f, 0}, true);
  leg(b[2], "LeftLowerLeg", 1, {-0.1f, 0.48f, 0}, false);
  leg(b[3], "RightUpperLeg", 0, {0.1f, 0.93f, 0}, true);
  leg(b[4], "RightLowerLeg", 3, {0.1f, 0.48f, 0}, false);
  b[5].name = "Spine";
  b[5].parent = 0;
  b[5].joint = {0, 1.1f, 0};
  b[5].shape = BoneDesc::kBox;
  b[5].size = {0.34f, 0.38f, 0.2f};
  b[5].center = {0, 0.2f, 0};
  b[5].mass = 14;
  b[5].jointKind = BoneDesc::kConeTwist;
  b[5].axis = {0, 1, 0};
  b[5].swing1 = 30;
  b[5].swing2 = 30;
  b[5].twist = 20;
  arm(b[6], "LeftUpperArm", 5, {-0.2f, 1.45f, 0}, -1, true);
  arm(b[7], "LeftForearm", 6, {-0.5f, 1.45f, 0}, -1, false);
  b[8].name = "Head";
  b[8].parent = 5;
  b[8].joint = {0, 1.5f, 0};
  b[8].shape = BoneDesc::kSphere;
  b[8].size = {0.11f, 0, 0};
  b[8].center = {0, 0.12f, 0};
  b[8].mass = 5;
  b[8].jointKind = BoneDesc::kConeTwist;
  b[8].axis = {0, 1, 0};
  b[8].swing1 = 35;
  b[8].swing2 = 35;
  b[8].twist = 40;
  arm(b[9], "RightUpperArm", 5, {0.2f, 1.45f, 0}, 1, true);
  arm(b[10], "RightForearm", 9, {0.5f, 1.45f, 0}, 1, false);
  return b;
}
}  // namespace

const std::vector<BoneDesc>& TestRagdollBones() {
  // Built on the first call and kept until the program ends, so references to it and its bones
  // stay valid.
  static const std::vector<BoneDesc> kBones = MakeBones();
  return kBones;
}

void TestRagdoll::SetRagdoll(bool on) {
  ragdoll_ = on;
  for (size_t i = 0; i < bodies.size(); ++i) {
    // Bone 0, the pelvis, keeps its collider in both states, so the animated figure still has one
    // shape in the world.
    colliders[i]->setEnabled(on || i == 0);
    bodies[i]->setUseGravity(on);
    bodies[i]->setIsKinematic(!on);
  }
}

// The result holds plain pointers to objects created through `world`; copying it copies the
// handles, not the ragdoll.
TestRagdoll BuildTestRagdoll(World& world, Vec3 position, SceneObject* parent) {
  TestRagdoll r;
  r.root = &world.CreateObject("Ragdoll", parent);
  r.root->setPosition(position);
  const auto& layout = TestRagdollBones();
  for (const BoneDesc& s : layout) {
    SceneObject* up = s.parent < 0 ? r.root : r.bones[static_cast<size_t>(s.parent)];
    SceneObject& bone = world.CreateObject(s.name, up);
    // Bones are nested, yet each is placed from the root position, because the table's joints are
    // root-relative.
    bone.setPosition(position + s.joint);
    if (s.parent < 0) bone.setTag("Hips");
    auto* body = bone.AddComponent<PhysicsBody>();
    body->Mass = s.mass;
    // These values and the collider setting below match what SetRagdoll(false) sets, so they agree
    // with the initial ragdoll_ of false.
    body->IsKinematic = true;
    body->UseGravity = false;
    Collider* c = nullptr;
    if (s.shape == BoneDesc::kBox) {
      auto* box = bone.AddComponent<BoxCollider>();
      box->Size = s.size;
      c = box;
    } else if (s.shape == BoneDesc::kCapsule) {
      auto* cap = bone.AddComponent<CapsuleCollider>();
      cap->Radius = s.size.x;
      cap->Height = s.size.y;
      // 0 lays the capsule along x for arms, 1 along y for legs, chosen by whether the shape's
      // centre is shifted sideways.
      cap->Direction = s.center.x != 0 ? 0 : 1;
      c = cap;
    } else {
      auto* sph = bone.AddComponent<SphereCollider>();
      sph->Radius = s.size.x;
      c = sph;
    }
    // The offset goes into the collider so that the object's origin stays at the joint.
    c->Center = s.center;
    c->setEnabled(s.parent < 0);
    r.bones.push_back(&bone);
    r.bodies.push_back(body);
    r.colliders.push_back(c);
  }
  // Joints once every body exists, so each finds its connected body.
  for (size_t i = 0; i < layout.size(); ++i) {
    const BoneDesc& s = layout[i];
    // The root has no joint, and its parent of -1 would not be a valid index below.
    if (s.jointKind == BoneDesc::kNone) continue;
    PhysicsBody* to = r.bodies[static_cast<size_t>(s.parent)];
    if (s.jointKind == BoneDesc::kConeTwist) {
      auto* j = r.bones[i]->AddComponent<ConeTwistJoint>();
      j->ConnectedBody = to;
      j->Axis = s.axis;
      j->SwingAxis = s.swingAxis;
      j->Swing1Limit = s.swing1;
      j->Swing2Limit = s.swing2;
      j->TwistLimit = s.twist;
    } else {
      auto* j = r.bones[i]->AddComponent<HingeJoint>();
      j->ConnectedBody = to;
      j->Axis = s.axis;
      j->LowerLimit = s.lower;
      j->UpperLimit = s.upper;
    }
  }
  return r;
}

// Ten columns by five rows, with the height rising 0.6 every 25 crates. Crate 37 gets column 7,
// row 3 and level 1, which is (5, 0.85, 2). Level 0 is at 0.25, half a crate, so those crates rest
// on the floor at y = 0.
Vec3 FallingSceneBoxPosition(int i) {
  return {-9.0f + 2.0f * static_cast<float>(i % 10),
          0.25f + 0.6f * std::floor(static_cast<float>(i) / 25.0f),
          -4.0f + 2.0f * static_cast<float>((i / 10) % 5)};
}

// Eight columns by four rows, each column 0.15 higher than the last so that landings are spread
// out. Ragdoll 13 is at (3.5, 1.75, -1). Places are distinct only for i below 32.
Vec3 FallingSceneRagdollPosition(int i) {
  return {-8.0f + 2.3f * static_cast<float>(i % 8), 1.0f + 0.15f * static_cast<float>(i % 8),
          -3.0f + 2.0f * static_cast<float>((i / 8) % 4)};
}

std::vector<TestRagdoll> BuildFallingScene(World& world, int ragdolls, int boxes) {
  SceneObject& floor = world.CreateObject("Floor");
  floor.setPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>()->Size = {40, 1, 40};
  for (int i = 0; i < boxes; ++i) {
    SceneObject& box = world.CreateObject("Crate");
    box.setPosition(FallingSceneBoxPosition(i));
    box.AddComponent<PhysicsBody>()->Mass = 5;
    box.AddComponent<BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
  }
  std::vector<TestRagdoll> out;
  for (int i = 0; i < ragdolls; ++i) {
    out.push_back(BuildTestRagdoll(world, FallingSceneRagdollPosition(i)));
    // Released only after its bones and joints are complete.
    out.back().SetRagdoll(true);
  }
  return out;
}

}  // namespace ka
