/*
 * Turns collider fields into two forms: triangles for bounds and navigation, and Bullet shapes for
 * simulation. Each collider tessellates itself in local space with Center applied, and
 * AppendTransformed then carries the result to world space. CreateBulletShape takes the other
 * path: it reads the ShapeDesc from Shape(), sizes it by a scale and leaves Center out, so placing
 * the shape must account for that offset. Enabling a collider joins it to the PhysicsWorld;
 * disabling or destroying it leaves through the same guarded removal.
 */
#include "platform/physics/collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"

namespace ka {

namespace {

Vec3 Abs(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

/// Winding so that every triangle faces away from `inside` (all our primitives are convex).
void FixWinding(const std::vector<Vec3>& v, std::vector<int>& idx, size_t firstIndex, Vec3 inside) {
  // Starting at firstIndex leaves triangles that were already in the list as they were.
  for (size_t t = firstIndex; t + 2 < idx.size(); t += 3) {
    Vec3 a = v[static_cast<size_t>(idx[t])], b = v[static_cast<size_t>(idx[t + 1])],
         c = v[static_cast<size_t>(idx[t + 2])];
    Vec3 n = Cross(b - a, c - a);
    Vec3 centroid = (a + b + c) / 3.0f;
    // A normal pointing back towards `inside` means the triangle is wound inwards, and swapping
    // two corners reverses it. With `inside` at the origin, (0,0,1), (0,1,1), (1,0,1) gives the
    // normal (0,0,-1) against a centroid at z = 1, so it is swapped.
    if (Dot(n, centroid - inside) < 0) std::swap(idx[t + 1], idx[t + 2]);
  }
}

/// A latitude-longitude grid around the y axis: rings of (axial offset, radius) from top to
/// bottom; the first and last rings are poles.
void AppendRings(const std::vector<std::pair<float, float>>& rings, int segments, Vec3 center,
                 int direction, std::vector<Vec3>& v, std::vector<int>& idx) {
  // Both sizes are taken before appending: base offsets the new indices past existing vertices,
  // and firstIndex limits the winding pass to the new triangles.
  const int base = static_cast<int>(v.size());
  const size_t firstIndex = idx.size();
  auto map = [&](float x, float y, float z) {
    // Directions 0 and 2 swap two coordinates, which mirrors the grid and reverses its winding.
    // The FixWinding call at the end makes all three directions face outwards.
    Vec3 p = direction == 0 ? Vec3{y, x, z} : direction == 2 ? Vec3{x, z, y} : Vec3{x, y, z};
    return p + center;
  };
  for (auto [y, r] : rings)
    for (int s = 0; s < segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      v.push_back(map(r * std::cos(a), y, r * std::sin(a)));
    }
  const int n = static_cast<int>(rings.size());
  for (int k = 0; k + 1 < n; ++k)
    for (int s = 0; s < segments; ++s) {
      // The last segment wraps to the first, so the seam needs no duplicate vertices.
      int s1 = (s + 1) % segments;
      int a = base + k * segments + s, b = base + k * segments + s1;
      int c = base + (k + 1) * segments + s, d = base + (k + 1) * segments + s1;
      // All vertices of a pole ring coincide, so a triangle with an edge on that ring would have
      // no area. The small threshold is used because rounding may leave a pole's radius not
      // exactly zero.
      if (rings[static_cast<size_t>(k)].second > 1e-6f) idx.insert(idx.end(), {a, b, c});
      if (rings[static_cast<size_t>(k + 1)].second > 1e-6f) idx.insert(idx.end(), {b, d, c});
    }
  FixWinding(v, idx, firstIndex, center);
}

// Sweeps the top cap from pole to equator, then the bottom cap from equator to pole; the band
// between the two equators is the cylinder. Radius 0.5 and height 2 give half = 0.5, so the rings
// run from 1 to 0.5 and from -0.5 to -1. A height of at most twice the radius gives half = 0, a
// sphere.
std::vector<std::pair<float, float>> CapsuleRings(float radius, float height, int perCap) {
  float half = std::max(height * 0.5f - radius, 0.0f);
  std::vector<std::pair<float, float>> rings;
  for (int i = 0; i <= perCap; ++i) {
    float t = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(perCap);
    rings.push_back({half + radius * std::cos(t), radius * std::sin(t)});
  }
  for (int i = 0; i <= perCap; ++i) {
    float t = 0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(perCap);
    rings.push_back({-half + radius * std::cos(t), radius * std::sin(t)});
  }
  return rings;
}

/// A triangle mesh shape that owns its triangles (the holder base is built first).
struct MeshHolder {
  MeshHolder(const std::vector<Vec3>& verts, const std::vector<int>& tris, Vec3 scale) {
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
      btVector3 p[3];
      for (size_t k = 0; k < 3; ++k) {
        // The scale is baked into the vertices, so the finished shape needs no local scaling. The
        // indices are used unchecked here; CreateBulletShape validates them first.
        Vec3 q = Scale(verts[static_cast<size_t>(tris[t + k])], scale);
        p[k] = btVector3(q.x, q.y, q.z);
      }
      mesh.addTriangle(p[0], p[1], p[2], false);
    }
  }
  // 32-bit indices and three-component vertices.
  btTriangleMesh mesh{true, false};
};
// Bullet's mesh shape keeps a pointer to the triangle mesh without owning it, and builds its tree
// in the constructor. As a base listed first, the holder is filled before that and destroyed after
// the shape, so deleting the shape releases both.
class OwnedMeshShape : private MeshHolder, public btBvhTriangleMeshShape {
 public:
  OwnedMeshShape(const std::vector<Vec3>& verts, const std::vector<int>& tris, Vec3 scale)
      : MeshHolder(verts, tris, scale), btBvhTriangleMeshShape(&mesh, true) {}
};

}  // namespace

Collider::~Collider() {
  // The derived part is already destroyed at this point, so RemoveCollider must not reach Shape()
  // or another pure virtual through this reference.
  if (inWorld_ && physics_) physics_->RemoveCollider(*this);
}

PhysicsBody* Collider::attachedBody() const {
  // A mesh is static only and a mover moves itself, so neither belongs to a body even when an
  // ancestor has one.
  if (dynamic_cast<const MeshCollider*>(this) || dynamic_cast<const CapsuleMover*>(this))
    return nullptr;
  return object().GetComponentInParent<PhysicsBody>();
}

void Collider::OnEnable() {
  world().ensureSystem<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
  if (inWorld_ && physics_) physics_->RemoveCollider(*this);
}

void Collider::AppendTransformed(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
  std::vector<Vec3> local;
  std::vector<int> idx;
  // Local triangles go into fresh vectors so their indices start at 0 and can be shifted as a
  // block: with 8 vertices already present, local index 3 becomes 11.
  AppendLocalTriangles(local, idx);
  const int base = static_cast<int>(vertices.size());
  for (Vec3 p : local) vertices.push_back(object().TransformPoint(p));
  for (int i : idx) indices.push_back(base + i);
}

void Collider::GetBounds(Vec3& min, Vec3& max) const {
  std::vector<Vec3> v;
  std::vector<int> idx;
  AppendLocalTriangles(v, idx);
  // Only a mesh without Vertices gets here, since the other shapes always emit some. Its bounds
  // shrink to a single point at Center.
  if (v.empty()) {
    min = max = object().TransformPoint(Center);
    return;
  }
  min = max = object().TransformPoint(v[0]);
  for (Vec3 p : v) {
    // Each vertex is transformed before comparing, because under rotation the local extremes need
    // not be the world extremes.
    Vec3 w = object().TransformPoint(p);
    min = {std::min(min.x, w.x), std::min(min.y, w.y), std::min(min.z, w.z)};
    max = {std::max(max.x, w.x), std::max(max.y, w.y), std::max(max.z, w.z)};
  }
}

// --- box ---

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  // Fields inherited from Collider go through As, which turns their member pointers into pointers
  // to members of the registered type.
  t.Field("IsTrigger", As<BoxCollider>(&Collider::IsTrigger))
      .Field("Center", As<BoxCollider>(&Collider::Center))
      .Field("Navigation", As<BoxCollider>(&Collider::Navigation))
      .Field("Size", &BoxCollider::Size);
}

ShapeDesc BoxCollider::Shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::kBox;
  d.size = Size;
  return d;
}

namespace {
btCollisionShape* MakeBox(Vec3 size, Vec3 scale) {
  Vec3 h = Scale(Abs(size), Abs(scale)) * 0.5f;
  // A flat box keeps a minimum half extent: Size.y = 0 becomes 0.002 thick instead of degenerate.
  h = {std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)};
  auto* s = new btBoxShape(btVector3(h.x, h.y, h.z));
  // Only thin boxes need a smaller margin; setting the default again would move the box's
  // inner dimensions by a rounding step.
  const float margin = std::min({s->getMargin(), h.x, h.y, h.z});
  // Bullet stores the inner dimensions as half extent minus margin, so a margin above the smallest
  // half extent would make them negative.
  if (margin < s->getMargin()) s->setMargin(margin);
  return s;
}
}  // namespace

void BoxCollider::AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  const int base = static_cast<int>(v.size());
  const size_t first = idx.size();
  Vec3 h = Abs(Size) * 0.5f;
  // The bits of i choose the signs of x, y and z: corner 5 is binary 101, so +x, -y, +z.
  for (int i = 0; i < 8; ++i)
    v.push_back(Center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
  // Corners of each face are listed around its edge, in the order -x, +x, -y, +y, -z, +z, so the
  // two triangles sharing f[0] cover the quad.
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (auto& f : kFaces) {
    idx.insert(idx.end(), {base + f[0], base + f[1], base + f[2]});
    idx.insert(idx.end(), {base + f[0], base + f[2], base + f[3]});
  }
  FixWinding(v, idx, first, Center);
}

void BoxCollider::AppendWorldTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  AppendTransformed(v, idx);
}

// --- sphere ---

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  t.Field("IsTrigger", As<SphereCollider>(&Collider::IsTrigger))
      .Field("Center", As<SphereCollider>(&Collider::Center))
      .Field("Navigation", As<SphereCollider>(&Collider::Navigation))
      .Field("Radius", &SphereCollider::Radius);
}

ShapeDesc SphereCollider::Shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::kSphere;
  d.radius = Radius;
  return d;
}

void SphereCollider::AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  std::vector<std::pair<float, float>> rings;
  const int n = 6;
  const float r = std::fabs(Radius);
  for (int i = 0; i <= n; ++i) {
    // Seven rings 30 degrees apart, poles included, match the 30 degree spacing of the 12
    // segments.
    float t = kPi * static_cast<float>(i) / static_cast<float>(n);
    rings.push_back({r * std::cos(t), r * std::sin(t)});
  }
  AppendRings(rings, 12, Center, 1, v, idx);
}

void SphereCollider::AppendWorldTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  AppendTransformed(v, idx);
}

// --- capsule ---

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  t.Field("IsTrigger", As<CapsuleCollider>(&Collider::IsTrigger))
      .Field("Center", As<CapsuleCollider>(&Collider::Center))
      .Field("Navigation", As<CapsuleCollider>(&Collider::Navigation))
      .Field("Radius", &CapsuleCollider::Radius)
      .Field("Height", &CapsuleCollider::Height)
      .Field("Direction", &CapsuleCollider::Direction);
}

namespace {
btCollisionShape* MakeCapsule(float radius, float height, int direction, Vec3 scale) {
  Vec3 s = Abs(scale);
  float axisScale = direction == 0 ? s.x : direction == 2 ? s.z : s.y;
  // A Bullet capsule has one radius, so the larger of the two side scales is used. An upright
  // capsule of radius 0.5 and height 2 under scale (1,3,2) gets r = 1, h = 6 and cyl = 4.
  float sideScale = direction == 0   ? std::max(s.y, s.z)
                    : direction == 2 ? std::max(s.x, s.y)
                                     : std::max(s.x, s.z);
  float r = std::max(std::fabs(radius) * sideScale, 1e-3f);
  // Keeps the cylinder length from going negative: under scale (4,1,1) the same capsule has r = 2,
  // h is raised from 2 to 4, and cyl = 0.
  float h = std::max(std::fabs(height) * axisScale, 2 * r);
  float cyl = h - 2 * r;
  if (direction == 0) return new btCapsuleShapeX(r, cyl);
  if (direction == 2) return new btCapsuleShapeZ(r, cyl);
  return new btCapsuleShape(r, cyl);
}
}  // namespace

ShapeDesc CapsuleCollider::Shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::kCapsule;
  d.radius = Radius;
  d.height = Height;
  // Out-of-range values map to the nearest axis, so 5 means z.
  d.direction = std::clamp(Direction, 0, 2);
  return d;
}

void CapsuleCollider::AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  float r = std::fabs(Radius);
  AppendRings(CapsuleRings(r, std::max(std::fabs(Height), 2 * r), 3), 12, Center,
              std::clamp(Direction, 0, 2), v, idx);
}

void CapsuleCollider::AppendWorldTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  AppendTransformed(v, idx);
}

// --- mesh ---

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
  t.Field("IsTrigger", As<MeshCollider>(&Collider::IsTrigger))
      .Field("Center", As<MeshCollider>(&Collider::Center))
      .Field("Navigation", As<MeshCollider>(&Collider::Navigation))
      .Field("Vertices", &MeshCollider::Vertices)
      .Field("Triangles", &MeshCollider::Triangles);
}

ShapeDesc MeshCollider::Shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::kMesh;
  // The description borrows the vectors, so it is valid only while this collider lives and must
  // not be kept.
  d.vertices = &Vertices;
  d.triangles = &Triangles;
  return d;
}

void MeshCollider::AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  const int base = static_cast<int>(v.size());
  for (Vec3 p : Vertices) v.push_back(p + Center);
  // Triangles with a bad index are skipped one by one, and one or two leftover indices are
  // ignored, whereas CreateBulletShape refuses the whole mesh in either case. The winding stays as
  // given, because a mesh need not be convex.
  for (size_t t = 0; t + 2 < Triangles.size(); t += 3) {
    bool ok = true;
    for (size_t k = 0; k < 3; ++k)
      ok = ok && Triangles[t + k] >= 0 && static_cast<size_t>(Triangles[t + k]) < Vertices.size();
    if (ok)
      idx.insert(idx.end(),
                 {base + Triangles[t], base + Triangles[t + 1], base + Triangles[t + 2]});
  }
}

void MeshCollider::AppendWorldTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  AppendTransformed(v, idx);
}

// --- mover shape (the rest of the mover is in capsule_mover.cpp) ---

ShapeDesc CapsuleMover::Shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::kCapsule;
  d.radius = Radius;
  d.height = Height;
  // The mover's capsule is fixed to the object's y axis.
  d.direction = 1;
  return d;
}

// --- Bullet shapes ---

/// Bullet's shape for a collider, sized by its object's scale; nullptr (said in the log) for a
/// mesh that cannot be built.
btCollisionShape* CreateBulletShape(const Collider& c, Vec3 scale) {
  // Each shape is allocated with new and handed to the caller, who must delete it.
  const ShapeDesc d = c.Shape();
  switch (d.kind) {
    case ShapeDesc::kBox:
      return MakeBox(d.size, scale);
    case ShapeDesc::kSphere: {
      Vec3 s = Abs(scale);
      // A Bullet sphere cannot be stretched, so the largest axis scale sets its radius.
      return new btSphereShape(std::max(std::fabs(d.radius) * std::max({s.x, s.y, s.z}), 1e-3f));
    }
    case ShapeDesc::kCapsule:
      return MakeCapsule(d.radius, d.height, d.direction, scale);
    case ShapeDesc::kMesh:
      break;
  }
  const std::vector<int>& tris = *d.triangles;
  const std::vector<Vec3>& verts = *d.vertices;
  World& world = c.world();
  const SceneObject& object = c.object();

  if (tris.size() < 3 || tris.size() % 3 != 0) {
    world.log().Write(object.path() +
                      ": MeshCollider: Triangles: needs a multiple of 3 "
                      "indices, got " +
                      std::to_string(tris.size()));
    return nullptr;
  }
  // Checked before building, because MeshHolder indexes Vertices directly. With 4 vertices, only 0
  // to 3 pass.
  for (int i : tris)
    if (i < 0 || static_cast<size_t>(i) >= verts.size()) {
      world.log().Write(object.path() + ": MeshCollider: Triangles: index " + std::to_string(i) +
                        " is outside Vertices (" + std::to_string(verts.size()) + ")");
      return nullptr;
    }
  return new OwnedMeshShape(verts, tris, scale);
}

void CapsuleMover::AppendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  float r = std::fabs(Radius);
  AppendRings(CapsuleRings(r, std::max(std::fabs(Height), 2 * r), 3), 12, Center, 1, v, idx);
}

void CapsuleMover::AppendWorldTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  AppendTransformed(v, idx);
}

}  // namespace ka
