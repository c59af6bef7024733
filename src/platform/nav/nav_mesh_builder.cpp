/*
 * Turns triangle shapes into a Detour navigation mesh. NavGeometry gathers vertices and indices in
 * flat arrays and notes which triangle ranges form closed solids. BuildNavMesh then voxelises the
 * triangles, fills the solids, filters and erodes the walkable area, splits it into regions,
 * traces contours, builds polygons with height detail and packs them for Detour. Each stage reads
 * what an earlier one left, so the order matters. Geometry that is empty or has nowhere to stand
 * gives back a result without a mesh, while a failed step goes through Fail with a reason.
 */
#include "platform/nav/nav_mesh_builder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace ka {

// The mesh comes from dtAllocNavMesh, so it has to go back through Detour's own free function;
// plain delete would not match that allocator.
void NavMeshDeleter::operator()(dtNavMesh* mesh) const {
  dtFreeNavMesh(mesh);
}

namespace {

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Shapes arrive with duplicated corner vertices (per-face normals), so closedness is judged on
// positions welded to a fine grid rather than on indices.
std::vector<int> WeldedIds(const std::vector<Vec3>& vertices) {
  struct Key {
    int64_t x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    size_t operator()(const Key& k) const {
      // The running hash is shifted and mixed between coordinates, so points with swapped
      // coordinates generally land in different buckets. Unsigned arithmetic makes the overflow
      // well defined.
      uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
      h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
      h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
      return static_cast<size_t>(h);
    }
  };
  std::unordered_map<Key, int, Hash> ids;
  ids.reserve(vertices.size());
  std::vector<int> out(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vec3& v = vertices[i];
    // Rounds to steps of 0.0001: 1.00004 becomes 10000 and 1.00006 becomes 10001. Vertices weld
    // only when all three coordinates round to the same step.
    Key k{std::llround(static_cast<double>(v.x) * 1e4),
          std::llround(static_cast<double>(v.y) * 1e4),
          std::llround(static_cast<double>(v.z) * 1e4)};
    // The size is read before the insertion, so new positions get 0, 1, 2 and so on, and a
    // repeated position gets the id it had the first time.
    auto [it, inserted] = ids.try_emplace(k, static_cast<int>(ids.size()));
    out[i] = it->second;
  }
  return out;
}

// Every undirected edge used by exactly two triangles: a watertight surface with an inside.
bool IsClosed(const std::vector<int>& welded, const std::vector<int>& indices) {
  std::unordered_map<uint64_t, int> edges;
  edges.reserve(indices.size());
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      uint32_t a = static_cast<uint32_t>(welded[static_cast<size_t>(indices[t + e])]);
      uint32_t b = static_cast<uint32_t>(welded[static_cast<size_t>(indices[t + (e + 1) % 3])]);
      if (a == b) continue;  // degenerate sliver
      // Ordering the ends makes the edge undirected: 3-7 and 7-3 both count under the key with 3
      // in the high half and 7 in the low half.
      if (a > b) std::swap(a, b);
      edges[(static_cast<uint64_t>(a) << 32) | b]++;
    }
  }
  // No indices, or only triangles welded to a point, leave no edges; without this check the loop
  // below would call that closed.
  if (edges.empty()) return false;
  for (auto& [key, count] : edges)
    if (count != 2) return false;
  return true;
}

// Recast objects must be released by their matching rcFree function. Holding them in these
// pointers lets BuildNavMesh return from a failed stage without freeing the earlier ones by hand.
template <class T, void (*Free)(T*)>
struct RcDeleter {
  void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield,
                                   RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourPtr = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr =
    std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Keeps Recast's last error so a failed build can say why.
class BuildContext : public rcContext {
 public:
  // Logging must be switched on in the base class, or doLog is not called and lastError stays
  // empty.
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string lastError;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(len));
  }
};

// Adds Recast's own message in brackets when there is one, so the caller sees both the stage and
// the cause.
NavMeshBuild Fail(std::string what, const BuildContext& ctx) {
  NavMeshBuild r;
  r.ok = false;
  r.error = std::move(what);
  if (!ctx.lastError.empty()) r.error += " (" + ctx.lastError + ")";
  return r;
}

// The voxeliser only sees surfaces: the ground under a solid block would stay walkable inside it
// (and a box standing on the floor would hold a hidden room). Each closed solid therefore adds
// spans covering its inside, column by column, from where a vertical line through the cell enters
// the solid to where it leaves it.
bool FillSolids(rcContext* ctx, const NavGeometry& g, rcHeightfield& hf, int mergeThr,
                float minHeight) {
  const float* v = g.vertexData().data();
  const int* idx = g.indexData().data();
  struct Hit {
    int cell;
    float y;
    int enter;  // +1 entering from below (downward face), -1 leaving (upward face)
  };
  std::vector<Hit> hits;
  // Corner k (0 to 2) of triangle t.
  auto corner = [&](int t, int k) {
    return &v[static_cast<size_t>(idx[static_cast<size_t>(t) * 3 + static_cast<size_t>(k)]) * 3];
  };
  // AddRaw records a range only when it has triangles, so corner 0 of `first` exists.
  for (auto [first, end] : g.solids()) {
    // A solid lower than an agent cannot hide a pocket an agent fits in (the usual thick floor
    // slab), and filling it would only cost time.
    float lowest = corner(first, 0)[1], highest = lowest;
    for (int t = first; t < end; ++t)
      for (int k = 0; k < 3; ++k) {
        lowest = std::min(lowest, corner(t, k)[1]);
        highest = std::max(highest, corner(t, k)[1]);
      }
    if (highest - lowest < minHeight) continue;
    hits.clear();
    for (int t = first; t < end; ++t) {
      const float* a = corner(t, 0);
      const float* b = corner(t, 1);
      const float* c = corner(t, 2);
      // Twice the signed xz area; its sign is the face's up/down facing (y of the normal).
      const float area = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
      // The weights below divide by this area, so near-zero values have to be dropped first.
      if (std::fabs(area) < 1e-9f) continue;  // a wall seen edge-on
      const float minX = std::min({a[0], b[0], c[0]}), maxX = std::max({a[0], b[0], c[0]});
      const float minZ = std::min({a[2], b[2], c[2]}), maxZ = std::max({a[2], b[2], c[2]});
      // Cells are sampled at their centres, so the range runs from the first centre inside the
      // bounds to the last. With the grid starting at 0, cells of 0.5 and a triangle from 0.6 to
      // 1.4, x0 = ceil(0.7) = 1 and x1 = floor(2.3) = 2, whose centres are 0.75 and 1.25.
      int x0 = static_cast<int>(std::ceil((minX - hf.bmin[0]) / hf.cs - 0.5f));
      int x1 = static_cast<int>(std::floor((maxX - hf.bmin[0]) / hf.cs - 0.5f));
      int z0 = static_cast<int>(std::ceil((minZ - hf.bmin[2]) / hf.cs - 0.5f));
      int z1 = static_cast<int>(std::floor((maxZ - hf.bmin[2]) / hf.cs - 0.5f));
      x0 = std::max(x0, 0);
      z0 = std::max(z0, 0);
      x1 = std::min(x1, hf.width - 1);
      z1 = std::min(z1, hf.height - 1);
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
          const float px = hf.bmin[0] + (static_cast<float>(x) + 0.5f) * hf.cs;
          const float pz = hf.bmin[2] + (static_cast<float>(z) + 0.5f) * hf.cs;
          // Barycentric weights in the xz plane, edges included.
          const float wb = ((pz - a[2]) * (c[0] - a[0]) - (px - a[0]) * (c[2] - a[2])) / area;
          const float wc = ((b[2] - a[2]) * (px - a[0]) - (b[0] - a[0]) * (pz - a[2])) / area;
          const float wa = 1 - wb - wc;
          // A little slack, so rounding cannot make both neighbours miss a column on their shared
          // edge. The double hits this allows are dropped in the walk below.
          const float eps = -1e-5f;
          if (wa < eps || wb < eps || wc < eps) continue;
          const float y = wa * a[1] + wb * b[1] + wc * c[1];
          hits.push_back({x + z * hf.width, y, area > 0 ? -1 : +1});
        }
    }
    // Groups the hits by column and orders them upwards. At equal height entering sorts before
    // leaving, so where two parts of a solid touch the depth goes 1, 2, 1 and the span is not
    // split.
    std::sort(hits.begin(), hits.end(), [](const Hit& l, const Hit& r) {
      return l.cell != r.cell ? l.cell < r.cell : l.y != r.y ? l.y < r.y : l.enter > r.enter;
    });
    for (size_t i = 0; i < hits.size();) {
      size_t j = i;
      while (j < hits.size() && hits[j].cell == hits[i].cell) ++j;
      // Counts how many surfaces enclose the current height. A box from 0 to 2 gives an entry at 0
      // and an exit at 2, so depth goes 0, 1, 0 and one span is added.
      int depth = 0;
      float bottom = 0;
      for (size_t k = i; k < j; ++k) {
        // Neighbouring triangles both report a column that falls on their shared edge.
        if (k > i && hits[k].enter == hits[k - 1].enter &&
            std::fabs(hits[k].y - hits[k - 1].y) < 1e-4f)
          continue;
        const int before = depth;
        // Held at zero, so an exit without a recorded entry does not cancel the next real entry.
        depth = std::max(0, depth + hits[k].enter);
        if (before == 0 && depth > 0) bottom = hits[k].y;
        if (before > 0 && depth == 0) {
          // Heights become cell steps above the grid's bottom, rounded outwards to cover the whole
          // solid. With cells 0.25 high and the bottom at 0, a solid from 0.3 to 1.1 gives 1.2 and
          // 4.4, so steps 1 to 5.
          const float lo = (bottom - hf.bmin[1]) / hf.ch, hi = (hits[k].y - hf.bmin[1]) / hf.ch;
          // The clamp keeps the steps within what a Recast span can hold, and so within the
          // unsigned short they are cast to.
          const int smin = std::clamp(static_cast<int>(std::floor(lo)), 0, RC_SPAN_MAX_HEIGHT);
          const int smax = std::clamp(static_cast<int>(std::ceil(hi)), 0, RC_SPAN_MAX_HEIGHT);
          if (smax > smin) {
            // Undoes x + z * width: with a width of 10, cell 23 is x 3, z 2. The fill itself is
            // not walkable, but Recast keeps the walkable mark of an overlapping top face when the
            // two tops lie within `mergeThr`, so the roof of a solid can still be stood on.
            const int cell = hits[i].cell;
            if (!rcAddSpan(ctx, hf, cell % hf.width, cell / hf.width,
                           static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                           RC_NULL_AREA, mergeThr))
              return false;
          }
        }
      }
      i = j;
    }
  }
  return true;
}

}  // namespace

// Returns the reason for a refusal, or an empty string on success. The checks come before anything
// is stored, so a refused shape leaves the geometry as it was.
std::string NavGeometry::AddShape(const std::vector<Vec3>& vertices,
                                  const std::vector<int>& indices) {
  if (indices.size() % 3 != 0) return "triangle index count is not a multiple of 3";
  for (int i : indices)
    if (i < 0 || static_cast<size_t>(i) >= vertices.size())
      return "triangle index " + std::to_string(i) + " out of range";
  // A NaN or infinity could not be rounded onto the weld grid and would spoil the bounds the voxel
  // grid is sized from.
  for (const Vec3& v : vertices)
    if (!Finite(v)) return "vertex is not a finite number";
  if (indices.empty()) return {};

  // Copied because the winding may be flipped below while the caller's indices are const.
  std::vector<int> tris = indices;
  std::vector<int> welded = WeldedIds(vertices);
  const bool closed = IsClosed(welded, tris);
  if (closed) {
    // Signed volume about the centroid: negative means the shape was wound inward.
    Vec3 c;
    for (const Vec3& v : vertices) c += v;
    c = c / static_cast<float>(vertices.size());
    double volume = 0;
    for (size_t t = 0; t < tris.size(); t += 3) {
      Vec3 a = vertices[static_cast<size_t>(tris[t])] - c;
      Vec3 b = vertices[static_cast<size_t>(tris[t + 1])] - c;
      Vec3 d = vertices[static_cast<size_t>(tris[t + 2])] - c;
      volume += static_cast<double>(Dot(a, Cross(b, d)));
    }
    // FillSolids takes a downward face as entering and an upward one as leaving, so an
    // inward-wound solid would be read inside out. Swapping two corners reverses a triangle.
    if (volume < 0)
      for (size_t t = 0; t < tris.size(); t += 3) std::swap(tris[t + 1], tris[t + 2]);
  } else {
    // No inside to protect, so each face may be walked on from whichever side looks up.
    for (size_t t = 0; t < tris.size(); t += 3) {
      Vec3 a = vertices[static_cast<size_t>(tris[t])];
      Vec3 n = Cross(vertices[static_cast<size_t>(tris[t + 1])] - a,
                     vertices[static_cast<size_t>(tris[t + 2])] - a);
      // Recast marks only upward-facing triangles as walkable. Vertical faces have n.y = 0 and
      // stay as they are.
      if (n.y < 0) std::swap(tris[t + 1], tris[t + 2]);
    }
  }
  AddRaw(vertices, tris, closed);
  return {};
}

void NavGeometry::AddRaw(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                         bool closed) {
  // Must run before the indices are appended, while triangleCount() is still the start of the new
  // range: with 12 triangles stored, a box of 12 gets the range 12 to 24, end excluded.
  if (closed && !indices.empty())
    solids_.emplace_back(triangleCount(), triangleCount() + static_cast<int>(indices.size() / 3));
  // Indices of a shape count from its own first vertex. With 24 floats stored the base is 8, so
  // its index 2 becomes 10.
  const int base = static_cast<int>(vertices_.size() / 3);
  vertices_.reserve(vertices_.size() + vertices.size() * 3);
  for (const Vec3& v : vertices) {
    vertices_.push_back(v.x);
    vertices_.push_back(v.y);
    vertices_.push_back(v.z);
  }
  indices_.reserve(indices_.size() + indices.size());
  for (int i : indices) indices_.push_back(base + i);
}

// Bits 0, 1 and 2 of the corner number choose the +x, +y and +z side, so corner 5 is +x, -y, +z;
// the index table depends on this numbering. Closedness and winding are known here, so it goes
// straight to AddRaw.
void NavGeometry::AddBox(Vec3 center, Vec3 size) {
  Vec3 h = size * 0.5f;
  std::vector<Vec3> v;
  v.reserve(8);
  for (int i = 0; i < 8; ++i)
    v.push_back(center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
  // Faces wound so that Cross(b - a, c - a) points out of the box.
  const std::vector<int> idx = {
      0, 4, 6, 0, 6, 2,  // -x
      1, 3, 7, 1, 7, 5,  // +x
      0, 1, 5, 0, 5, 4,  // -y
      2, 6, 7, 2, 7, 3,  // +y
      0, 2, 3, 0, 3, 1,  // -z
      4, 5, 7, 4, 7, 6,  // +z
  };
  AddRaw(v, idx, true);
}

NavMeshBuild BuildNavMesh(const NavGeometry& geometry, const NavBuildSettings& s) {
  BuildContext ctx;
  NavMeshBuild result;
  if (geometry.empty()) return result;
  // Written as !(x > 0) so that NaN is refused along with zero and negative sizes, before anything
  // is divided by them.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || s.vertsPerPoly < 3 ||
      s.vertsPerPoly > DT_VERTS_PER_POLYGON)
    return Fail("invalid navigation build settings", ctx);

  const float* verts = geometry.vertexData().data();
  const int nverts = static_cast<int>(geometry.vertexData().size() / 3);
  const int* tris = geometry.indexData().data();
  const int ntris = geometry.triangleCount();

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // World sizes become whole cells, rounded to the strict side: height and radius up, climb down.
  // With cells 0.5 high, a height of 1.8 gives 4 cells and a climb of 0.7 gives 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The settings give the side of a square region in cells while Recast wants an area, so 8
  // becomes 64.
  cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
  cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
  cfg.maxVertsPerPoly = s.vertsPerPoly;
  // Zero turns off the extra height samples; otherwise the setting, given in cells, becomes a
  // world distance.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Checked before the grid is allocated. The product is taken in long long, since 100000 x 100000
  // cells would overflow an int.
  if (static_cast<long long>(cfg.width) * cfg.height > s.maxCells)
    return Fail("navigation area too large: " + std::to_string(cfg.width) + " x " +
                    std::to_string(cfg.height) + " cells",
                ctx);
  if (cfg.width <= 0 || cfg.height <= 0) return result;

  HeightfieldPtr solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return Fail("navigation heightfield allocation failed", ctx);
  // Down-facing faces at the very bottom of the geometry (the underside of the floor slab) can
  // be no one's ceiling; leaving them out halves the spans of the whole arena.
  std::vector<int> kept;
  kept.reserve(geometry.indexData().size());
  const float floorLevel = cfg.bmin[1] + cfg.ch;
  for (size_t t = 0; t < static_cast<size_t>(ntris); ++t) {
    const int* tri = &tris[t * 3];
    const float* a = &verts[static_cast<size_t>(tri[0]) * 3];
    const float* b = &verts[static_cast<size_t>(tri[1]) * 3];
    const float* c = &verts[static_cast<size_t>(tri[2]) * 3];
    const float ny = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
    // All three corners must lie within one cell height of the bottom. Only the rasteriser gets
    // this shortened list; FillSolids reads the full geometry, because it needs the undersides as
    // entry hits.
    if (ny < 0 && a[1] <= floorLevel && b[1] <= floorLevel && c[1] <= floorLevel) continue;
    kept.insert(kept.end(), {tri[0], tri[1], tri[2]});
  }
  const int nkept = static_cast<int>(kept.size() / 3);
  // One entry per kept triangle, starting as not walkable; the call below marks only those within
  // the slope limit.
  std::vector<unsigned char> areas(static_cast<size_t>(nkept), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, kept.data(), nkept,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nverts, kept.data(), areas.data(), nkept, *solid,
                            cfg.walkableClimb))
    return Fail("navigation rasterisation failed", ctx);
  // Runs before the filters, so they see the filled insides as solid. The least height is the
  // agent's height rounded up to whole cells.
  if (!FillSolids(&ctx, geometry, *solid, cfg.walkableClimb,
                  static_cast<float>(cfg.walkableHeight) * cfg.ch))
    return Fail("navigation solid fill failed", ctx);

  // This filter can make low obstacles walkable, so it goes first; the next two can then still
  // reject ledges and places without headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  CompactPtr chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return Fail("navigation compact heightfield failed", ctx);
  // The compact heightfield replaces the voxel one from here on, so its memory is given back
  // early.
  solid.reset();
  // Pulls the walkable area back from walls and edges by the agent's radius, so a path for the
  // agent's centre keeps its body clear. It has to precede the regions, which are built from what
  // is left.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
    return Fail("navigation erosion failed", ctx);
  if (s.partition == NavPartition::Monotone) {
    if (!rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
      return Fail("navigation regions failed", ctx);
  } else {
    // rcBuildRegions grows its regions from this distance field; the monotone way above does
    // without it.
    if (!rcBuildDistanceField(&ctx, *chf)) return Fail("navigation distance field failed", ctx);
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
      return Fail("navigation regions failed", ctx);
  }

  ContourPtr cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return Fail("navigation contours failed", ctx);
  PolyMeshPtr pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
    return Fail("navigation polygon mesh failed", ctx);
  DetailPtr dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                       cfg.detailSampleMaxError, *dmesh))
    return Fail("navigation detail mesh failed", ctx);
  // Kept until now because the detail mesh samples its heights from the compact field.
  chf.reset();
  cset.reset();

  if (pmesh->npolys == 0) return result;  // geometry, but nowhere to stand
  // Detour stores vertex indices in 16 bits, with 0xffff reserved.
  if (pmesh->nverts >= 0xffff) return Fail("navigation mesh has too many vertices", ctx);
  // Recast leaves the flags at zero, and Detour's query filter passes over a polygon with no
  // matching flag.
  for (int i = 0; i < pmesh->npolys; ++i)
    if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->flags[i] = kNavPolyWalk;

  // Zeroed, so the inputs not set below, such as off-mesh connections, count as absent.
  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Given in world units here, unlike the cell counts in `cfg`.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  for (int i = 0; i < 3; ++i) {
    params.bmin[i] = pmesh->bmin[i];
    params.bmax[i] = pmesh->bmax[i];
  }
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int dataSize = 0;
  // On success `data` is a buffer this function owns until init takes it over.
  if (!dtCreateNavMeshData(&params, &data, &dataSize))
    return Fail("navigation mesh data could not be created", ctx);
  NavMeshPtr mesh(dtAllocNavMesh());
  if (!mesh) {
    dtFree(data);
    return Fail("navigation mesh allocation failed", ctx);
  }
  // DT_TILE_FREE_DATA hands the buffer to the mesh, which frees it with the tile. That holds only
  // once init succeeds, so the failure path frees it here.
  if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return Fail("navigation mesh could not be initialised", ctx);
  }
  result.mesh = std::move(mesh);
  result.polyCount = pmesh->npolys;
  return result;
}

}  // namespace ka
