/*
 * Checks the library's built-in meshes for their bounds and outward winding, then how meshes added
 * by name are stored, and last the quads that AppendLabelText makes from a string. The primitive
 * checks run once per table row, which supplies a name, two bounding corners and a reference point
 * for the winding.
 */
#include "platform/render/mesh_library.h"

#include <gtest/gtest.h>

#include "platform/render/label_text.h"

namespace ka {
namespace {

struct MeshCase {
  const char* name;
  Vec3 min, max;
  Vec3 inside;  // a point inside the solid every face must face away from
};

class Primitives : public ::testing::TestWithParam<MeshCase> {};

TEST_P(Primitives, HaveTheirDocumentedSizeAndFaceOutwards) {
  MeshLibrary lib;
  int id = lib.Find(GetParam().name);
  ASSERT_GE(id, 0);
  const MeshData& m = lib.Get(id);
  EXPECT_NEAR(m.boundsMin.x, GetParam().min.x, 1e-4f);
  EXPECT_NEAR(m.boundsMin.y, GetParam().min.y, 1e-4f);
  EXPECT_NEAR(m.boundsMin.z, GetParam().min.z, 1e-4f);
  EXPECT_NEAR(m.boundsMax.x, GetParam().max.x, 1e-4f);
  EXPECT_NEAR(m.boundsMax.y, GetParam().max.y, 1e-4f);
  EXPECT_NEAR(m.boundsMax.z, GetParam().max.z, 1e-4f);
  // These two keep the loop below in range and stop an empty mesh from passing with no face
  // tested.
  ASSERT_EQ(m.indices.size() % 3, 0u);
  ASSERT_GT(m.indices.size(), 0u);
  int inward = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
         c = m.positions[m.indices[t + 2]];
    Vec3 n = Cross(b - a, c - a);
    // A triangle without area has no facing, so it is left out of the count.
    if (n.SqrLength() < 1e-12f) continue;
    Vec3 centroid = (a + b + c) / 3;
    // A positive product means that the winding points away from the reference point; zero counts
    // as inward.
    if (Dot(n, centroid - GetParam().inside) <= 0) ++inward;
  }
  EXPECT_EQ(inward, 0) << GetParam().name;
  for (const Vec3& n : m.normals) EXPECT_NEAR(n.Length(), 1, 1e-3f);
}

// Flat meshes have no inside, so their point lies behind them: the plane must face +y and the quad
// -z. The cone's point is raised to 0.3 because the origin lies in its base plane and would give
// zero there.
INSTANTIATE_TEST_SUITE_P(
    All, Primitives,
    ::testing::Values(MeshCase{"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
                      MeshCase{"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
                      MeshCase{"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, {0, 0, 0}},
                      MeshCase{"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, {0, 0, 0}},
                      MeshCase{"cone", {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, {0, 0.3f, 0}},
                      MeshCase{"plane", {-5, 0, -5}, {5, 0, 5}, {0, -1, 0}},
                      MeshCase{"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshLibrary, AddingReplacesByNameAndDropsBadTriangles) {
  MeshLibrary lib;
  uint64_t v = lib.version();
  MeshData d;
  d.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  d.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  // Index 9 is beyond the three positions, so the second triangle is dropped and 3 of 6 indices
  // remain.
  d.indices = {0, 1, 2, 0, 1, 9};
  int id = lib.Add("shard", d);
  EXPECT_GT(lib.version(), v);
  EXPECT_EQ(lib.Get(id).indices.size(), 3u);
  EXPECT_EQ(lib.Add("shard", meshgen::Box()), id);
  EXPECT_EQ(lib.Get(id).indices.size(), 36u);
  EXPECT_EQ(lib.Find("nothing"), -1);
}

TEST(LabelText, TextIsCentredAndScaledToItsSize) {
  std::vector<LabelQuad> quads;
  // With the text laid along x and y around height 2, a size of 0.7 should span about 1.65 to
  // 2.35.
  AppendLabelText("HI", {0, 2, 0}, {1, 0, 0}, {0, 1, 0}, 0.7f, {1, 1, 1, 1}, false, quads);
  ASSERT_FALSE(quads.empty());
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (auto& q : quads)
    for (auto& c : q.corners) {
      minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
      minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
  EXPECT_NEAR(minX + maxX, 0, 0.15f) << "centred on the label";
  EXPECT_NEAR(maxY - minY, 0.7f, 0.15f) << "capitals as tall as the size";
  EXPECT_NEAR((minY + maxY) / 2, 2, 0.15f);
  size_t plain = quads.size();
  quads.clear();
  AppendLabelText("HI", {0, 2, 0}, {1, 0, 0}, {0, 1, 0}, 0.7f, {1, 1, 1, 1}, true, quads);
  EXPECT_EQ(quads.size(), 2 * plain) << "an outline quad behind each glyph quad";
  EXPECT_LT(quads.front().color.r, 0.2f) << "the outline comes first so the glyphs cover it";
}

}  // namespace
}  // namespace ka
