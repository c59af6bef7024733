// The level "Game" and the test arena have one walkable ground each: every place of the navigation
// mesh joins every other. A top that a fighter can be knocked onto but not walk down from strands
// an AI fighter there for good (it can never reach anyone again), and the match then runs to its
// time limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "game_registry.h"
#include "match/game_manager.h"
#include "platform/data/scene_manager.h"
#include "platform/nav/nav_system.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

std::string At(Vec3 p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return text;
}

struct Ground {
  const char* scene;
  const char* label;  // the scene's name as a test name
  Vec3 ground;        // a point of the main floor
  Vec3 min, max;      // the box searched, walls and towers included
};

void PrintTo(const Ground& g, std::ostream* os) {
  *os << g.scene;
}

class WalkableGround : public ::testing::TestWithParam<Ground> {};

TEST_P(WalkableGround, EveryWalkablePlaceIsJoinedToTheFloor) {
  const Ground& g = GetParam();
  GameManager::Paused = false;
  testing::TestWorld tw(RegisterAllTypes);
  LoadResult r = tw->scenes().LoadNow(g.scene);
  ASSERT_TRUE(r.ok) << r.error;
  tw.Step(1);
  auto* nav = tw->system<NavSystem>();
  ASSERT_NE(nav, nullptr);
  ASSERT_TRUE(nav->hasMesh()) << nav->lastError();
  Vec3 floor;
  ASSERT_TRUE(nav->SamplePosition(g.ground, 0.5f, &floor));

  // Layer by layer through the whole level: every mesh point found must join the floor.
  std::vector<Vec3> cutOff;
  for (float y = g.min.y; y <= g.max.y; y += 0.5f)
    for (float x = g.min.x; x <= g.max.x; x += 0.5f)
      for (float z = g.min.z; z <= g.max.z; z += 0.5f) {
        Vec3 on;
        if (!nav->SamplePosition({x, y, z}, 0.3f, &on)) continue;
        if (nav->Connected(floor, on)) continue;
        bool near = false;
        for (Vec3 seen : cutOff) near = near || Distance(seen, on) < 3.0f;
        if (!near) cutOff.push_back(on);
      }
  for (Vec3 p : cutOff) ADD_FAILURE() << "a walkable place cut off from the floor near " << At(p);
}

INSTANTIATE_TEST_SUITE_P(
    GameLevel, WalkableGround,
    ::testing::Values(Ground{"Game", "Game", {0, 0, -19}, {-26, 0, -30}, {26, 8, 26}},
                      Ground{"test_arena", "TestArena", {0, 0, -15}, {-21, 0, -21}, {21, 4, 21}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace ka
