/*
 * Builds the primitive meshes in code and keeps meshes by name under ids that survive replacement.
 * The builders append vertices and triangles through shared helpers without regard to winding,
 * then finish with FixWinding, which needs the normals in place and also sets the bounds. The
 * library's constructor sends the primitives through the same Add as any other mesh, where indices
 * are filtered and bounds computed again.
 */
#include "platform/render/mesh_library.h"

#include <cmath>

namespace ka {

// Must run again after positions change. An empty mesh gets a default box, as there is no first
// vertex to start from.
void MeshData::ComputeBounds() {
  if (positions.empty()) {
    boundsMin = boundsMax = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box: a mesh spanning x = 2 to 3 gets a
  // minimum of 2, not 0.
  boundsMin = boundsMax = positions[0];
  for (const Vec3& p : positions) {
    boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y),
                 std::min(boundsMin.z, p.z)};
    boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y),
                 std::max(boundsMax.z, p.z)};
  }
}

namespace meshgen {
namespace {

// Generators below care about shape only; this makes every triangle face the way its vertex
// normals point, which is what the renderer's culling expects.
void FixWinding(MeshData& m) {
  // Indices are used unchecked here, since this runs before the filter in Add.
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    Vec3 n = Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    // The sum needs no averaging, as only the sign of the dot product counts.
    Vec3 vn = m.normals[a] + m.normals[b] + m.normals[c];
    // Swapping two corners reverses the face normal. Plane's first triangle has n = (0, -100, 0)
    // against vn = (0, 3, 0), so the dot product is -300 and it is flipped. A zero-area triangle
    // gives 0 and stays.
    if (Dot(n, vn) < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
  }
  m.ComputeBounds();
}

// Positions and normals grow together, so the returned index is valid for both.
uint32_t Push(MeshData& m, Vec3 p, Vec3 n) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// The corners must follow each other round the edge, because the split runs along the diagonal
// from `a` to `c`.
void Quad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Rows of rings around y: each row is (y, radius, normal y-part, radial normal part).
struct Row {
  float y, radius, ny, nr;
};
// Rows must be in order along the profile, since each is joined to the next. The first vertex of
// every ring is repeated at its end, so 16 segments make 17 vertices and the indices never wrap
// round.
void Lathe(MeshData& m, const std::vector<Row>& rows, int segments) {
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (const Row& r : rows)
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      float c = std::cos(a), sn = std::sin(a);
      Push(m, {c * r.radius, r.y, sn * r.radius}, Vec3{c * r.nr, r.ny, sn * r.nr}.Normalized());
    }
  uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (size_t i = 0; i + 1 < rows.size(); ++i)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // With base 0, 16 segments, i = 1 and s = 2, the stride is 17 and the corners a, b, c, d are
      // 19, 20, 37 and 36.
      uint32_t a = base + static_cast<uint32_t>(i) * stride + s;
      uint32_t b = a + 1, c = a + stride + 1, d = a + stride;
      // Degenerate triangles at the poles are harmless but skip the obvious ones.
      if (rows[i].radius > 1e-6f) m.indices.insert(m.indices.end(), {a, b, c});
      // This triangle has its short edge on the next ring, so it is the one that collapses when
      // that ring is a pole; the triangle above collapses when the current ring is.
      if (rows[i + 1].radius > 1e-6f) m.indices.insert(m.indices.end(), {a, c, d});
    }
}

// The rim gets its own vertices because its flat normal differs from the side's normal at the same
// points.
void Cap(MeshData& m, float y, float radius, float ny, int segments) {
  uint32_t centre = Push(m, {0, y, 0}, {0, ny, 0});
  uint32_t first = static_cast<uint32_t>(m.positions.size());
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    Push(m, {std::cos(a) * radius, y, std::sin(a) * radius}, {0, ny, 0});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
    m.indices.insert(m.indices.end(), {centre, first + s, first + s + 1});
}

}  // namespace

// Four vertices per face, 24 in all, since each corner of the cube needs three different normals.
MeshData Box() {
  MeshData m;
  struct Face {
    Vec3 n, u, v;
  } faces[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
               {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
               {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  for (auto& f : faces) {
    Vec3 c = f.n * 0.5f;
    uint32_t a = Push(m, c - f.u * 0.5f - f.v * 0.5f, f.n);
    uint32_t b = Push(m, c + f.u * 0.5f - f.v * 0.5f, f.n);
    uint32_t cc = Push(m, c + f.u * 0.5f + f.v * 0.5f, f.n);
    uint32_t d = Push(m, c - f.u * 0.5f + f.v * 0.5f, f.n);
    Quad(m, a, b, cc, d);
  }
  FixWinding(m);
  return m;
}

// Rows run from the top pole to the bottom one. With 10 rings, i = 5 is the equator: y = 0, radius
// 0.5.
MeshData Sphere(int segments, int rings) {
  MeshData m;
  std::vector<Row> rows;
  for (int i = 0; i <= rings; ++i) {
    float t = kPi * static_cast<float>(i) / static_cast<float>(rings);
    rows.push_back({0.5f * std::cos(t), 0.5f * std::sin(t), std::cos(t), std::sin(t)});
  }
  Lathe(m, rows, segments);
  FixWinding(m);
  return m;
}

// Two half spheres of radius 0.5 centred at y = 0.5 and -0.5, so the whole spans y = -1 to 1.
MeshData Capsule(int segments, int rings) {
  MeshData m;
  std::vector<Row> rows;
  for (int i = 0; i <= rings; ++i) {
    float t = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
    rows.push_back({0.5f + 0.5f * std::cos(t), 0.5f * std::sin(t), std::cos(t), std::sin(t)});
  }
  // This half starts with the equator again, 1 lower. Lathe joins the two equators, which makes
  // the straight side without extra rows.
  for (int i = 0; i <= rings; ++i) {
    float t = 0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
    rows.push_back({-0.5f + 0.5f * std::cos(t), 0.5f * std::sin(t), std::cos(t), std::sin(t)});
  }
  Lathe(m, rows, segments);
  FixWinding(m);
  return m;
}

MeshData Cylinder(int segments) {
  MeshData m;
  Lathe(m, {{1, 0.5f, 0, 1}, {-1, 0.5f, 0, 1}}, segments);
  Cap(m, 1, 0.5f, 1, segments);
  Cap(m, -1, 0.5f, -1, segments);
  FixWinding(m);
  return m;
}

MeshData Plane() {
  MeshData m;
  Vec3 n{0, 1, 0};
  uint32_t a = Push(m, {-5, 0, -5}, n), b = Push(m, {5, 0, -5}, n);
  uint32_t c = Push(m, {5, 0, 5}, n), d = Push(m, {-5, 0, 5}, n);
  Quad(m, a, b, c, d);
  FixWinding(m);
  return m;
}

MeshData Quad() {
  MeshData m;
  Vec3 n{0, 0, -1};
  uint32_t a = Push(m, {-0.5f, -0.5f, 0}, n), b = Push(m, {0.5f, -0.5f, 0}, n);
  uint32_t c = Push(m, {0.5f, 0.5f, 0}, n), d = Push(m, {-0.5f, 0.5f, 0}, n);
  Quad(m, a, b, c, d);
  FixWinding(m);
  return m;
}

// The origin is the centre of the base, not the middle of the height: y runs from 0 to 1.
MeshData Cone(int segments) {
  MeshData m;
  // The side normal leans up by the slope (radius 0.5 over height 1).
  float ny = 0.5f / std::sqrt(1.25f), nr = 1.0f / std::sqrt(1.25f);
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    Vec3 n{std::cos(a) * nr, ny, std::sin(a) * nr};
    Push(m, {std::cos(a) * 0.5f, 0, std::sin(a) * 0.5f}, n);
    // The tip is repeated for each step because one shared vertex could hold only one side normal.
    Push(m, {0, 1, 0}, n);
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    // Rim vertices have even offsets and tips odd ones, so the first triangle is 0, 2, 1.
    uint32_t a = base + 2 * s;
    m.indices.insert(m.indices.end(), {a, a + 2, a + 1});
  }
  Cap(m, 0, 0.5f, -1, segments);
  FixWinding(m);
  return m;
}

}  // namespace meshgen

// The order fixes the ids, from 0 for "box" to 6 for "cone".
MeshLibrary::MeshLibrary() {
  Add("box", meshgen::Box());
  Add("sphere", meshgen::Sphere());
  Add("capsule", meshgen::Capsule());
  Add("cylinder", meshgen::Cylinder());
  Add("plane", meshgen::Plane());
  Add("quad", meshgen::Quad());
  Add("cone", meshgen::Cone());
}

int MeshLibrary::Add(const std::string& name, MeshData data) {
  // Normals are padded or cut to the vertex count, so an index valid for positions is valid for
  // normals too.
  if (data.normals.size() != data.positions.size()) data.normals.resize(data.positions.size());
  // A generated mesh with a bad index loses that triangle rather than reading past its vertices.
  std::vector<uint32_t> kept;
  kept.reserve(data.indices.size());
  for (size_t t = 0; t + 2 < data.indices.size(); t += 3) {
    uint32_t a = data.indices[t], b = data.indices[t + 1], c = data.indices[t + 2];
    if (a < data.positions.size() && b < data.positions.size() && c < data.positions.size())
      kept.insert(kept.end(), {a, b, c});
  }
  data.indices = std::move(kept);
  data.ComputeBounds();
  // Raised before the two paths part, so replacing a mesh counts as well as adding one.
  ++version_;
  auto it = byName_.find(name);
  // A replacement is moved into the existing object, so the id and references from Get stay valid
  // but show the new data.
  if (it != byName_.end()) {
    *meshes_[static_cast<size_t>(it->second)] = std::move(data);
    return it->second;
  }
  int id = static_cast<int>(meshes_.size());
  meshes_.push_back(std::make_unique<MeshData>(std::move(data)));
  byName_.emplace(name, id);
  return id;
}

// Test for -1 before calling Get, which does not check its id.
int MeshLibrary::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? -1 : it->second;
}

}  // namespace ka
