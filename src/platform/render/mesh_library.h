#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace ka {

/// Triangles of one mesh in object space. Front faces wind counter-clockwise seen from outside
/// when (b - a) x (c - a) points outwards.
struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<uint32_t> indices;
  Vec3 boundsMin, boundsMax;
  void ComputeBounds();
};

/// Builders of the primitive meshes (see mesh_renderer.h for their sizes).
namespace meshgen {
MeshData Box();
MeshData Sphere(int segments = 16, int rings = 10);
MeshData Capsule(int segments = 16, int rings = 4);
MeshData Cylinder(int segments = 16);
MeshData Plane();
MeshData Quad();
MeshData Cone(int segments = 16);
}  // namespace meshgen

/// Meshes by name: the primitives plus generated ones. Each gets a stable id for batching.
class MeshLibrary {
 public:
  MeshLibrary();
  /// Adds or replaces a mesh; returns its id.
  int Add(const std::string& name, MeshData data);
  /// -1 when unknown.
  int Find(const std::string& name) const;
  const MeshData& Get(int id) const { return *meshes_[static_cast<size_t>(id)]; }
  int count() const { return static_cast<int>(meshes_.size()); }
  /// Bumped whenever a mesh is added or replaced (the GPU side re-uploads).
  uint64_t version() const { return version_; }

 private:
  std::map<std::string, int, std::less<>> byName_;
  std::vector<std::unique_ptr<MeshData>> meshes_;
  uint64_t version_ = 1;
};

}  // namespace ka
