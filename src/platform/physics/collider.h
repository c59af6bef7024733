#pragma once
// Collision shapes. A collider lives on an object; its layer is the object's layer. It belongs to
// the PhysicsBody on its object or the nearest ancestor; without one it is static.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ka {

class PhysicsBody;
class PhysicsWorld;
template <class T>
class TypeBuilder;

/// A collider's shape in its object's unscaled frame, around Center.
struct ShapeDesc {
  enum Kind { kBox, kSphere, kCapsule, kMesh };
  Kind kind = kBox;
  Vec3 size;                                    ///< box: full size
  float radius = 0;                             ///< sphere, capsule
  float height = 0;                             ///< capsule, end to end
  int direction = 1;                            ///< capsule axis: 0 x, 1 y, 2 z
  const std::vector<Vec3>* vertices = nullptr;  ///< mesh, local to the object
  const std::vector<int>* triangles = nullptr;
};

/// Base of every collider.
class Collider : public Component {
 public:
  bool IsTrigger = false;
  Vec3 Center;  ///< local offset of the shape
  bool Navigation =
      true;  ///< a static, non-trigger collider feeds the navigation mesh unless false

  ~Collider() override;

  /// The body this collider moves with, or nullptr for a static collider.
  PhysicsBody* attachedBody() const;
  /// World-space axis-aligned bounds.
  void GetBounds(Vec3& min, Vec3& max) const;
  /// Triangles of the shape in world space (boxes, spheres, capsules tessellated), for navigation.
  virtual void AppendWorldTriangles(std::vector<Vec3>& vertices,
                                    std::vector<int>& indices) const = 0;
  /// What the shape is (the physics world builds it from this).
  virtual ShapeDesc Shape() const = 0;
  /// The collider takes part in the physics world now (enabled, active, registered).
  bool inWorld() const { return inWorld_; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  friend class PhysicsWorld;
  friend class PhysicsBody;
  /// Local-space triangles of the shape before the object's transform (Center applied).
  virtual void AppendLocalTriangles(std::vector<Vec3>& vertices,
                                    std::vector<int>& indices) const = 0;
  void AppendTransformed(std::vector<Vec3>& vertices, std::vector<int>& indices) const;
  PhysicsWorld* physics() const { return physics_; }
  /// A base-class field as a field of T, for Reflect.
  template <class T, class M>
  static M T::*As(M Collider::*member) {
    return static_cast<M T::*>(member);
  }

 private:
  bool inWorld_ = false;
  PhysicsWorld* physics_ = nullptr;  ///< the world it joined
  PhysicsBody* body_ = nullptr;      ///< body while in the world
  int slot_ = -1;                    ///< slot in the physics world's collider table
  uint64_t joinId_ = 0;              ///< join order: ties between colliders of one object
};

class BoxCollider : public Collider {
 public:
  Vec3 Size{1, 1, 1};
  static void Reflect(TypeBuilder<BoxCollider>& t);
  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
  ShapeDesc Shape() const override;

 protected:
  void AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
};

class SphereCollider : public Collider {
 public:
  float Radius = 0.5f;
  static void Reflect(TypeBuilder<SphereCollider>& t);
  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
  ShapeDesc Shape() const override;

 protected:
  void AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
};

class CapsuleCollider : public Collider {
 public:
  float Radius = 0.5f;
  float Height = 2;   ///< end to end, caps included
  int Direction = 1;  ///< axis: 0 x, 1 y, 2 z
  static void Reflect(TypeBuilder<CapsuleCollider>& t);
  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
  ShapeDesc Shape() const override;

 protected:
  void AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
};

/// Triangle mesh in the object's local space; static only (a body ignores it).
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> Vertices;
  std::vector<int> Triangles;
  static void Reflect(TypeBuilder<MeshCollider>& t);
  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
  ShapeDesc Shape() const override;

 protected:
  void AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
};

/// What a collision handler learns about the other side.
struct Collision {
  Collider* collider = nullptr;   ///< the other collider
  PhysicsBody* body = nullptr;    ///< the other body, or nullptr
  SceneObject* object = nullptr;  ///< the other collider's object
  Vec3 point;                     ///< world-space contact point
  Vec3 normal;                    ///< points from the other collider towards this one
  Vec3 relativeVelocity;          ///< the other side's velocity minus this side's, at first touch
};

}  // namespace ka
