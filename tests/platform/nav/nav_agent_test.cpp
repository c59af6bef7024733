#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "nav_test_util.h"
#include "platform/core/world.h"

namespace ka::testing {
namespace {

// A 20 x 20 m floor with an 8 m long, 1 m thick, 2 m tall wall across the middle (x = 0).
struct WallWorld : NavWorld {
  WallWorld() {
    NavGeometry g;
    AddFloor(g, {}, 20, 20);
    g.AddBox({0, 1, 0}, {1, 2, 8});
    EXPECT_TRUE(nav.BuildFrom(g).ok);
  }
  static bool InsideWall(Vec3 p, float margin) {
    return std::fabs(p.x) < 0.5f + margin && std::fabs(p.z) < 4.0f + margin;
  }
};

TEST(NavAgent, WalksAroundAnObstacleToItsDestinationAndNeverThroughIt) {
  WallWorld w;
  NavAgent& a = w.MakeAgent({-5, 0, 0});
  ASSERT_TRUE(a.isOnNavMesh());
  ASSERT_TRUE(a.SetDestination({5, 0, 0}));
  EXPECT_TRUE(a.hasPath());
  SceneObject& o = a.object();
  float widest = 0, fastest = 0;
  bool arrived = w.StepUntil(
      12,
      [&] {
        return Flat(o.position(), {5, 0, 0}) < 0.1f && a.velocity().Length() < 0.01f;
      },
      [&] {
        ASSERT_FALSE(WallWorld::InsideWall(o.position(), 0.2f))
            << o.position().x << ", " << o.position().z;
        widest = std::max(widest, std::fabs(o.position().z));
        fastest = std::max(fastest, a.velocity().Length());
      });
  ASSERT_TRUE(arrived) << o.position().x << ", " << o.position().z;
  EXPECT_GT(widest, 4.0f);
  EXPECT_LE(fastest, a.Speed + 0.01f);
  EXPECT_GT(fastest, a.Speed * 0.8f);
  EXPECT_NEAR(o.position().y, 0, 0.15f);
  EXPECT_LT(a.remainingDistance(), 0.1f);
  EXPECT_TRUE(a.hasPath());
  EXPECT_EQ(a.pathStatus(), NavPathStatus::Complete);
}

TEST(NavAgent, RemainingDistanceFollowsThePathNotTheStraightLine) {
  WallWorld w;
  NavAgent& a = w.MakeAgent({-2, 0, 0});
  ASSERT_TRUE(a.SetDestination({2, 0, 0}));
  w.tw.Step(2);
  // Straight across is 4 m; to reach a wall end at z = ±4 from x = -2 and back is at least
  // 2 × sqrt(1.5² + 4²), about 8.54 m.
  EXPECT_GT(a.remainingDistance(), 8.5f);
}

struct SpeedCase {
  float speed;
  float acceleration;
};

std::ostream& operator<<(std::ostream& os, const SpeedCase& c) {
  return os << c.speed << " m/s, " << c.acceleration << " m/s²";
}

class NavAgentSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(NavAgentSpeed, CrossesOpenGroundAtItsSpeed) {
  const SpeedCase c = GetParam();
  NavWorld w;
  NavGeometry g;
  NavWorld::AddFloor(g, {}, 30, 30);
  ASSERT_TRUE(w.nav.BuildFrom(g).ok);
  NavAgent& a = w.MakeAgent({-10, 0, 0}, c.speed);
  a.Acceleration = c.acceleration;
  ASSERT_TRUE(a.SetDestination({10, 0, 0}));
  // Ramp up, then cruise: after the ramp time plus one second the agent has covered at least
  // its cruise distance of that second and the half ramp, and never more than speed × time.
  const float ramp = c.speed / c.acceleration;
  const float t = ramp + 1.0f;
  w.tw.StepSeconds(t);
  const float covered = a.object().position().x + 10;
  EXPECT_LE(covered, c.speed * t + 0.05f);
  EXPECT_GE(covered, c.speed * 1.0f + 0.5f * c.speed * ramp - 0.3f);
  EXPECT_NEAR(a.velocity().Length(), c.speed, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, NavAgentSpeed,
                         ::testing::Values(SpeedCase{2, 8}, SpeedCase{3.5f, 8}, SpeedCase{5, 20},
                                           SpeedCase{1, 2}));

TEST(NavAgent, TurnsTowardsItsMotionAtTheAngularSpeed) {
  NavWorld w;
  NavGeometry g;
  NavWorld::AddFloor(g, {}, 20, 20);
  ASSERT_TRUE(w.nav.BuildFrom(g).ok);
  NavAgent& a = w.MakeAgent({0, 0, 0});
  a.AngularSpeed = 90;
  a.Acceleration = 100;  // at speed at once, so only the turn rate limits the turn
  SceneObject& o = a.object();
  o.setRotation(Quat::Identity());           // facing +z
  ASSERT_TRUE(a.SetDestination({8, 0, 0}));  // to the right: a 90 degree turn
  const float dt = 1.0f / 60.0f;
  w.tw.Step(1, dt);
  Quat prev = o.rotation();
  for (int i = 0; i < 30; ++i) {
    w.tw.Step(1, dt);
    EXPECT_LE(Angle(prev, o.rotation()), 90 * dt + 0.05f);
    prev = o.rotation();
  }
  // Half a second at 90 degrees per second: about half way round, never more.
  const float turned = Angle(Quat::Identity(), o.rotation());
  EXPECT_GT(turned, 35.0f);
  EXPECT_LE(turned, 90 * 31 * dt + 0.1f);
  w.tw.StepSeconds(1.0f);
  const Vec3 f = o.forward();
  EXPECT_GT(f.x, 0.99f);  // facing its motion once the turn is done
}

TEST(NavAgent, StopsAtTheStoppingDistance) {
  for (float stop : {0.0f, 1.0f, 2.5f}) {
    SCOPED_TRACE(stop);
    NavWorld w;
    NavGeometry g;
    NavWorld::AddFloor(g, {}, 30, 30);
    ASSERT_TRUE(w.nav.BuildFrom(g).ok);
    NavAgent& a = w.MakeAgent({-8, 0, 0});
    a.StoppingDistance = stop;
    ASSERT_TRUE(a.SetDestination({8, 0, 0}));
    // It brakes into the stop instead of halting from full speed.
    float fastest = 0, lastMoving = 0;
    w.StepUntil(10, {}, [&] {
      const float v = a.velocity().Length();
      fastest = std::max(fastest, v);
      if (v > 0) lastMoving = v;
    });
    EXPECT_LE(fastest, a.Speed + 0.01f);
    EXPECT_LT(lastMoving, 1.5f);
    const float left = Flat(a.object().position(), {8, 0, 0});
    EXPECT_NEAR(left, stop, 0.15f);
    EXPECT_LT(a.velocity().Length(), 0.01f);
    EXPECT_NEAR(a.remainingDistance(), left, 0.05f);
    EXPECT_TRUE(a.hasPath());
  }
}

TEST(NavAgent, FollowsAMovingDestination) {
  WallWorld w;
  NavAgent& a = w.MakeAgent({-6, 0, -6});
  SceneObject& o = a.object();
  // The target walks along z at x = 6 on the far side of the wall, back and forth.
  float t = 0;
  Vec3 target;
  w.StepUntil(8, {}, [&] {
    t += 1.0f / 60.0f;
    target = {6, 0, 5 * std::sin(t * 0.8f)};
    a.SetDestination(target);
    ASSERT_FALSE(WallWorld::InsideWall(o.position(), 0.2f));
  });
  w.tw.StepSeconds(2);
  EXPECT_LT(Flat(o.position(), target), 0.3f);
}

TEST(NavAgent, DisabledLeavesTheObjectAlone) {
  WallWorld w;
  NavAgent& a = w.MakeAgent({-5, 0, 6});
  ASSERT_TRUE(a.SetDestination({5, 0, 6}));
  w.tw.StepSeconds(0.5f);
  a.setEnabled(false);
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_EQ(a.velocity(), Vec3{});
  SceneObject& o = a.object();
  o.setPosition({-3, 2.5f, 7});  // held up in the air, as a ragdoll would be
  w.tw.StepSeconds(1);
  EXPECT_EQ(o.position(), (Vec3{-3, 2.5f, 7}));
  // And the destination cannot be issued while it is off, but is kept.
  EXPECT_FALSE(a.SetDestination({6, 0, 6}));
}

TEST(NavAgent, ReenabledAfterDisplacementSnapsToTheMeshAndGoesOn) {
  WallWorld w;
  NavAgent& a = w.MakeAgent({-5, 0, 6});
  SceneObject& o = a.object();
  ASSERT_TRUE(a.SetDestination({5, 0, 6}));
  w.tw.StepSeconds(0.5f);
  a.setEnabled(false);
  // Thrown onto the far side of the wall, up in the air and just past the floor's edge.
  o.setPosition({3, 1.5f, 10.3f});
  a.setEnabled(true);
  w.tw.Step(1);
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_NEAR(o.position().y, 0, 0.15f);
  EXPECT_LT(o.position().z, 9.65f);  // pulled back within the walkable border
  EXPECT_NEAR(o.position().x, 3, 0.2f);
  // Its destination was issued again.
  EXPECT_TRUE(a.hasPath());
  ASSERT_TRUE(w.StepUntil(5, [&] { return Flat(o.position(), {5, 0, 6}) < 0.1f; }));
}

TEST(NavAgent, MovedByHandWhileEnabledIsTakenAsAWarp) {
  WallWorld w;
  NavAgent& a = w.MakeAgent({-5, 0, 0});
  SceneObject& o = a.object();
  ASSERT_TRUE(a.SetDestination({-5, 0, 8}));
  w.tw.Step(5);
  o.setPosition({5, 0.5f, 0});  // a spawner placing the fighter elsewhere
  w.tw.Step(1);
  EXPECT_GT(o.position().x, 4.5f);
  EXPECT_NEAR(o.position().y, 0, 0.15f);
  ASSERT_TRUE(w.StepUntil(
      8,
      [&] {
        return Flat(o.position(), {-5, 0, 8}) < 0.1f;
      },
      [&] { ASSERT_FALSE(WallWorld::InsideWall(o.position(), 0.2f)); }));
}

TEST(NavAgent, WarpPlacesAtOnceAndFailsFarFromTheMesh) {
  WallWorld w;
  NavAgent& a = w.MakeAgent({-5, 0, 0});
  EXPECT_TRUE(a.Warp({6, 3, -6}));
  EXPECT_NEAR(a.object().position().x, 6, 0.01f);
  EXPECT_NEAR(a.object().position().y, 0, 0.15f);
  EXPECT_FALSE(a.Warp({60, 0, 60}));
  EXPECT_FALSE(a.isOnNavMesh());
}

TEST(NavAgent, UnreachableOrOffMeshDestinationStopsTheAgent) {
  struct Case {
    const char* name;
    Vec3 destination;
    NavPathStatus status;
  } cases[] = {
      {"other island", {0, 0, 12}, NavPathStatus::Unreachable},
      {"far off the mesh", {80, 0, 80}, NavPathStatus::Invalid},
      {"far below", {0, -30, 0}, NavPathStatus::Invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavWorld w;
    NavGeometry g;
    NavWorld::AddFloor(g, {0, 0, 0}, 10, 10);
    NavWorld::AddFloor(g, {0, 0, 12}, 10, 10);  // 2 m gap: an island of its own
    ASSERT_TRUE(w.nav.BuildFrom(g).ok);
    NavAgent& a = w.MakeAgent({0, 0, 0});
    // Walking first, so the stop is a stop and not merely no start.
    ASSERT_TRUE(a.SetDestination({0, 0, -3}));
    w.tw.StepSeconds(0.3f);
    EXPECT_GT(a.velocity().Length(), 0.5f);
    EXPECT_FALSE(a.SetDestination(c.destination));
    EXPECT_EQ(a.pathStatus(), c.status);
    EXPECT_FALSE(a.hasPath());
    w.tw.StepSeconds(1);
    const Vec3 rest = a.object().position();
    EXPECT_LT(a.velocity().Length(), 0.01f);
    w.tw.StepSeconds(2);
    EXPECT_LT(Distance(a.object().position(), rest), 0.01f);
    EXPECT_EQ(a.remainingDistance(), 0);
    // A reachable destination gets it going again.
    EXPECT_TRUE(a.SetDestination({3, 0, 3}));
    ASSERT_TRUE(w.StepUntil(4, [&] { return Flat(a.object().position(), {3, 0, 3}) < 0.1f; }));
  }
}

TEST(NavAgent, WithoutAMeshNothingMovesAndNothingBreaks) {
  NavWorld w;
  w.nav.Rebuild();  // a world with no colliders at all
  EXPECT_FALSE(w.nav.hasMesh());
  NavAgent& a = w.MakeAgent({1, 2, 3});
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_FALSE(a.SetDestination({5, 0, 5}));
  EXPECT_FALSE(a.hasPath());
  EXPECT_FALSE(a.Warp({0, 0, 0}));
  w.tw.StepSeconds(1);
  EXPECT_EQ(a.object().position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(a.velocity(), Vec3{});
  Vec3 p;
  EXPECT_FALSE(w.nav.SamplePosition({0, 0, 0}, 5, &p));
  std::vector<Vec3> corners;
  EXPECT_EQ(w.nav.CalculatePath({0, 0, 0}, {1, 0, 1}, &corners), NavPathStatus::Invalid);
}

TEST(NavAgent, PausedTimeHoldsAgentsStill) {
  NavWorld w;
  NavGeometry g;
  NavWorld::AddFloor(g, {}, 20, 20);
  ASSERT_TRUE(w.nav.BuildFrom(g).ok);
  NavAgent& a = w.MakeAgent({-5, 0, 0});
  ASSERT_TRUE(a.SetDestination({5, 0, 0}));
  w.tw.StepSeconds(0.5f);
  const Vec3 at = a.object().position();
  w.tw->time().timeScale = 0;
  w.tw.StepSeconds(1);
  EXPECT_EQ(a.object().position(), at);
  w.tw->time().timeScale = 1;
  w.tw.StepSeconds(0.2f);
  EXPECT_GT(a.object().position().x, at.x + 0.3f);
}

TEST(NavAgent, StoppedHaltsAndResumes) {
  NavWorld w;
  NavGeometry g;
  NavWorld::AddFloor(g, {}, 20, 20);
  ASSERT_TRUE(w.nav.BuildFrom(g).ok);
  NavAgent& a = w.MakeAgent({-6, 0, 0});
  ASSERT_TRUE(a.SetDestination({6, 0, 0}));
  w.tw.StepSeconds(0.5f);
  a.SetStopped(true);
  w.tw.StepSeconds(1.5f);
  const Vec3 held = a.object().position();
  w.tw.StepSeconds(0.5f);
  EXPECT_LT(Distance(a.object().position(), held), 0.01f);
  EXPECT_TRUE(a.hasPath());
  a.SetStopped(false);
  ASSERT_TRUE(w.StepUntil(6, [&] { return Flat(a.object().position(), {6, 0, 0}) < 0.1f; }));
}

TEST(NavAgent, ResetPathForgetsTheDestination) {
  NavWorld w;
  NavGeometry g;
  NavWorld::AddFloor(g, {}, 20, 20);
  ASSERT_TRUE(w.nav.BuildFrom(g).ok);
  NavAgent& a = w.MakeAgent({-6, 0, 0});
  ASSERT_TRUE(a.SetDestination({6, 0, 0}));
  w.tw.StepSeconds(0.5f);
  a.ResetPath();
  EXPECT_FALSE(a.hasPath());
  EXPECT_EQ(a.pathStatus(), NavPathStatus::None);
  w.tw.StepSeconds(1);
  const Vec3 rest = a.object().position();
  EXPECT_LT(a.velocity().Length(), 0.01f);
  // Neither a stop-and-go nor a warp brings the old destination back.
  a.SetStopped(true);
  a.SetStopped(false);
  EXPECT_TRUE(a.Warp(rest));
  w.tw.StepSeconds(1);
  EXPECT_LT(Distance(a.object().position(), rest), 0.01f);
  EXPECT_EQ(a.remainingDistance(), 0);
}

TEST(NavAgent, CrowdAgentsKeepApartAndAllArrive) {
  NavWorld w;
  NavGeometry g;
  NavWorld::AddFloor(g, {}, 30, 30);
  ASSERT_TRUE(w.nav.BuildFrom(g).ok);
  // Two files of agents swapping sides through each other, more agents than one crowd holds at
  // first, so the crowd has to grow.
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 40; ++i) {
    const float z = static_cast<float>(i % 20) - 9.5f;
    const float x = i < 20 ? -10.0f : 10.0f;
    agents.push_back(&w.MakeAgent({x, 0, z}));
  }
  for (int i = 0; i < 40; ++i) {
    const Vec3 p = agents[static_cast<size_t>(i)]->object().position();
    ASSERT_TRUE(agents[static_cast<size_t>(i)]->SetDestination({-p.x, 0, p.z}));
  }
  w.StepUntil(20, {}, [&] {
    for (size_t i = 0; i < agents.size(); ++i)
      for (size_t j = i + 1; j < agents.size(); ++j)
        ASSERT_GT(Flat(agents[i]->object().position(), agents[j]->object().position()), 0.3f);
  });
  for (NavAgent* a : agents) EXPECT_LT(a->remainingDistance(), 0.6f);
}

TEST(NavAgent, RemovedAgentLeavesTheCrowd) {
  NavWorld w;
  NavGeometry g;
  NavWorld::AddFloor(g, {}, 20, 20);
  ASSERT_TRUE(w.nav.BuildFrom(g).ok);
  NavAgent& a = w.MakeAgent({0, 0, 0});
  NavAgent& b = w.MakeAgent({2, 0, 0});
  EXPECT_EQ(w.nav.agentCount(), 2);
  w.tw->Remove(a.object());
  w.tw.Step(1);
  EXPECT_EQ(w.nav.agentCount(), 1);
  ASSERT_TRUE(b.SetDestination({-5, 0, 0}));
  // b walks through where a stood: a left no ghost behind to avoid.
  ASSERT_TRUE(w.StepUntil(4, [&] { return Flat(b.object().position(), {-5, 0, 0}) < 0.1f; }));
}

}  // namespace
}  // namespace ka::testing
