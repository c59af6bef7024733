#pragma once
// Turns world-space triangles into a Detour navigation mesh. Pure: no world, no components, so
// tools, tests and benchmarks can feed it raw geometry.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"

class dtNavMesh;

namespace ka {

/// How walkable cells are grouped before polygons are traced: watershed gives the most even
/// polygons, monotone is the fastest (no distance field) at the price of long thin polygons.
enum class NavPartition { Watershed, Monotone };

/// Voxel and agent parameters of a build. The defaults fit the fighters: 0.4 m radius, 1.8 m tall.
struct NavBuildSettings {
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;  ///< degrees
  int regionMinSize = 8;        ///< cells along a side; smaller islands are dropped
  int regionMergeSize = 20;
  float edgeMaxLength = 12.0f;
  float edgeMaxError = 1.3f;
  int vertsPerPoly = 6;
  float detailSampleDistance = 6.0f;  ///< in cells
  float detailSampleMaxError = 1.0f;  ///< in cell heights
  NavPartition partition = NavPartition::Monotone;
  /// Beyond this many cells the build is refused instead of exhausting memory on a stray
  /// far-away collider.
  long long maxCells = 16LL * 1024 * 1024;
};

/// The triangle soup of a build, in the winding the voxeliser expects (an upward face has
/// Cross(b - a, c - a).y > 0).
class NavGeometry {
 public:
  /// Adds one shape (one collider's triangles). A closed shape is turned outward as a whole,
  /// whatever winding its source used; an open one (a terrain, a floor plate) is made
  /// double-sided for walking. Returns an error text, empty when the shape was taken.
  [[nodiscard]] std::string AddShape(const std::vector<Vec3>& vertices,
                                     const std::vector<int>& indices);
  /// Appends triangles exactly as given (already in the voxeliser's winding). `closed`: they
  /// bound a solid, outward-wound, whose inside is filled so no ground survives within it.
  void AddRaw(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
              bool closed = false);
  /// An axis-aligned solid box: the usual floor and obstacle of tests and benches.
  void AddBox(Vec3 center, Vec3 size);

  bool empty() const { return indices_.empty(); }
  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
  const std::vector<float>& vertexData() const { return vertices_; }
  const std::vector<int>& indexData() const { return indices_; }
  /// Triangle ranges [first, end) of the closed solids.
  const std::vector<std::pair<int, int>>& solids() const { return solids_; }

 private:
  std::vector<std::pair<int, int>> solids_;
  std::vector<float> vertices_;  // x, y, z per vertex
  std::vector<int> indices_;
};

struct NavMeshDeleter {
  void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

struct NavMeshBuild {
  bool ok = true;
  std::string error;
  NavMeshPtr mesh;  ///< nullptr when nothing is walkable (or on error)
  int polyCount = 0;
  explicit operator bool() const { return ok; }
};

/// Voxelises the geometry and builds a single-tile mesh. Every polygon gets the walk flag, since
/// the default query filter rejects polygons whose flags are 0.
[[nodiscard]] NavMeshBuild BuildNavMesh(const NavGeometry& geometry,
                                        const NavBuildSettings& settings = {});

/// The only polygon flag we use: plain walkable ground.
inline constexpr unsigned short kNavPolyWalk = 1;

}  // namespace ka
