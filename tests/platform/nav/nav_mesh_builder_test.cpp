#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "nav_test_util.h"

namespace ka::testing {
namespace {

// The eight corners and twelve triangles of a box, wound as the caller asks.
void BoxShape(Vec3 c, Vec3 size, bool inward, std::vector<Vec3>& v, std::vector<int>& idx) {
  NavGeometry g;
  g.AddBox(c, size);
  const auto& f = g.vertexData();
  v.clear();
  for (size_t i = 0; i < f.size(); i += 3) v.push_back({f[i], f[i + 1], f[i + 2]});
  idx = g.indexData();
  if (inward)
    for (size_t t = 0; t < idx.size(); t += 3) std::swap(idx[t + 1], idx[t + 2]);
}

TEST(NavMeshBuilder, EmptyGeometryGivesNoMeshAndNoError) {
  NavGeometry g;
  NavMeshBuild b = BuildNavMesh(g);
  EXPECT_TRUE(b.ok);
  EXPECT_EQ(b.mesh, nullptr);
  EXPECT_EQ(b.polyCount, 0);
}

TEST(NavMeshBuilder, FloorIsWalkableAndAnObstacleIsCutOut) {
  NavWorld w;
  NavGeometry g;
  NavWorld::AddFloor(g, {}, 20, 20);
  g.AddBox({0, 1, 0}, {2, 2, 2});
  NavMeshBuild b = w.nav.BuildFrom(g);
  ASSERT_TRUE(b.ok) << b.error;
  ASSERT_TRUE(w.nav.hasMesh());
  EXPECT_GT(w.nav.polyCount(), 0);

  Vec3 p;
  ASSERT_TRUE(w.nav.SamplePosition({5, 0.2f, 5}, 0.3f, &p));
  EXPECT_NEAR(p.y, 0, 0.15f);
  EXPECT_NEAR(p.x, 5, 0.01f);
  // The box and a band of one agent radius around it are not walkable.
  EXPECT_FALSE(w.nav.SamplePosition({0, 0, 0}, 0.3f, &p));
  EXPECT_FALSE(w.nav.SamplePosition({1.2f, 0, 0}, 0.1f, &p));
  // Nor is the box top (2 x 2 m shrinks to almost nothing, and what is left is dropped).
  EXPECT_FALSE(w.nav.SamplePosition({0, 2, 0}, 0.3f, &p));
  // The outer border is eroded by the radius too.
  EXPECT_FALSE(w.nav.SamplePosition({9.9f, 0, 0}, 0.2f, &p));
  EXPECT_TRUE(w.nav.SamplePosition({9.5f, 0, 0}, 0.2f, &p));
}

TEST(NavMeshBuilder, PathGoesAroundTheObstacleWithEitherPartition) {
  for (NavPartition partition : {NavPartition::Watershed, NavPartition::Monotone}) {
    SCOPED_TRACE(partition == NavPartition::Watershed ? "watershed" : "monotone");
    NavWorld w;
    w.nav.settings().partition = partition;
    NavGeometry g;
    NavWorld::AddFloor(g, {}, 20, 20);
    g.AddBox({0, 1, 0}, {1, 2, 8});
    ASSERT_TRUE(w.nav.BuildFrom(g).ok);
    std::vector<Vec3> corners;
    ASSERT_EQ(w.nav.CalculatePath({-5, 0, 0}, {5, 0, 0}, &corners), NavPathStatus::Complete);
    ASSERT_GE(corners.size(), 3u);
    float widest = 0, length = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
      widest = std::max(widest, std::fabs(corners[i].z));
      if (i > 0) length += Distance(corners[i - 1], corners[i]);
    }
    EXPECT_GT(widest, 4.0f);  // passes an end of the 8 m wall
    // Round one end and no further: 2 × |(5, 4.4)| plus the wall's width, give or take.
    EXPECT_LT(length, 2 * std::sqrt(4.6f * 4.6f + 4.5f * 4.5f) + 1.0f);
    EXPECT_NEAR(corners.back().x, 5, 0.05f);
    EXPECT_NEAR(corners.front().x, -5, 0.05f);
  }
}

// Whatever winding a closed shape arrives in, its top is ground and its inside is not.
TEST(NavMeshBuilder, ClosedShapesWorkInEitherWinding) {
  for (bool inward : {false, true}) {
    SCOPED_TRACE(inward ? "inward" : "outward");
    NavWorld w;
    NavGeometry g;
    std::vector<Vec3> v;
    std::vector<int> idx;
    BoxShape({0, -0.5f, 0}, {20, 1, 20}, inward, v, idx);
    ASSERT_EQ(g.AddShape(v, idx), "");
    // A hollow 4 m tall hall-sized block: its floor inside must not become a walkable room.
    BoxShape({0, 2, 0}, {8, 4, 8}, inward, v, idx);
    ASSERT_EQ(g.AddShape(v, idx), "");
    ASSERT_TRUE(w.nav.BuildFrom(g).ok);
    Vec3 p;
    EXPECT_TRUE(w.nav.SamplePosition({7, 0, 7}, 0.3f, &p));
    EXPECT_FALSE(w.nav.SamplePosition({0, 0.05f, 0}, 0.5f, &p));
    EXPECT_TRUE(w.nav.SamplePosition({0, 4, 0}, 0.3f, &p));  // the roof
  }
}

// An open surface (a floor plate, a terrain) is ground from above whatever its winding.
TEST(NavMeshBuilder, OpenSurfaceIsWalkableInEitherWinding) {
  for (bool flipped : {false, true}) {
    SCOPED_TRACE(flipped ? "facing down" : "facing up");
    NavWorld w;
    NavGeometry g;
    std::vector<Vec3> v = {{-6, 0, -6}, {6, 0, -6}, {6, 0, 6}, {-6, 0, 6}};
    std::vector<int> idx = {0, 2, 1, 0, 3, 2};  // Cross(b - a, c - a) points up
    if (flipped) idx = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(g.AddShape(v, idx), "");
    ASSERT_TRUE(w.nav.BuildFrom(g).ok);
    Vec3 p;
    EXPECT_TRUE(w.nav.SamplePosition({1, 0, 1}, 0.3f, &p));
  }
}

struct SlopeCase {
  float degrees;
  bool walkable;
};

std::ostream& operator<<(std::ostream& os, const SlopeCase& c) {
  return os << c.degrees << " degrees";
}

class NavSlope : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(NavSlope, RampIsWalkableUpToTheSlopeLimit) {
  const SlopeCase c = GetParam();
  NavWorld w;
  NavGeometry g;
  const float rad = c.degrees * 3.14159265f / 180.0f;
  const float run = 6, rise = run * std::tan(rad);
  // A ramp plate from z = 0 to z = 6, 6 m wide; open, so facing is not an issue.
  std::vector<Vec3> v = {{-3, 0, 0}, {3, 0, 0}, {3, rise, run}, {-3, rise, run}};
  ASSERT_EQ(g.AddShape(v, {0, 2, 1, 0, 3, 2}), "");
  ASSERT_TRUE(w.nav.BuildFrom(g).ok);
  Vec3 p;
  const Vec3 mid{0, rise * 0.5f, run * 0.5f};
  EXPECT_EQ(w.nav.SamplePosition(mid, 0.3f, &p), c.walkable) << c.degrees << " degrees";
}

INSTANTIATE_TEST_SUITE_P(Slopes, NavSlope,
                         ::testing::Values(SlopeCase{0, true}, SlopeCase{20, true},
                                           SlopeCase{40, true}, SlopeCase{50, false},
                                           SlopeCase{70, false}));

struct StepCase {
  float height;
  bool connected;
};

std::ostream& operator<<(std::ostream& os, const StepCase& c) {
  return os << c.height << " m";
}

class NavStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(NavStep, LedgeJoinsOnlyUpToTheClimbHeight) {
  const StepCase c = GetParam();
  NavWorld w;
  NavGeometry g;
  NavWorld::AddFloor(g, {0, 0, -5}, 10, 10);
  NavWorld::AddFloor(g, {0, c.height, 5}, 10, 10);
  ASSERT_TRUE(w.nav.BuildFrom(g).ok);
  EXPECT_EQ(w.nav.Connected({0, 0, -3}, {0, c.height, 3}), c.connected) << c.height << " m";
  std::vector<Vec3> corners;
  EXPECT_EQ(w.nav.CalculatePath({0, 0, -3}, {0, c.height, 3}, &corners),
            c.connected ? NavPathStatus::Complete : NavPathStatus::Unreachable);
}

INSTANTIATE_TEST_SUITE_P(Steps, NavStep,
                         ::testing::Values(StepCase{0.2f, true}, StepCase{0.35f, true},
                                           StepCase{0.6f, false}, StepCase{1.0f, false}));

TEST(NavMeshBuilder, BadShapesAreRefusedWithAReason) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<Vec3> v;
    std::vector<int> idx;
    const char* expect;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}, "out of range"},
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, -1, 2}, "out of range"},
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, "multiple of 3"},
      {{{0, 0, 0}, {nan, 0, 0}, {0, 0, 1}}, {0, 1, 2}, "finite"},
  };
  for (auto& c : cases) {
    NavGeometry g;
    std::string error = g.AddShape(c.v, c.idx);
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    EXPECT_TRUE(g.empty());
  }
}

TEST(NavMeshBuilder, HugeAreaIsRefusedNotAllocated) {
  NavGeometry g;
  NavWorld::AddFloor(g, {}, 20, 20);
  g.AddBox({5000, 0, 5000}, {1, 1, 1});  // a stray collider far away
  NavMeshBuild b = BuildNavMesh(g);
  EXPECT_FALSE(b.ok);
  EXPECT_NE(b.error.find("too large"), std::string::npos) << b.error;
  EXPECT_EQ(b.mesh, nullptr);
}

}  // namespace
}  // namespace ka::testing
