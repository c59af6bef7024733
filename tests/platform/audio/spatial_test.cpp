#include <gtest/gtest.h>

#include "platform/audio/sound_source.h"

namespace ka {
namespace {

TEST(SpatialGains, DistanceAndSide) {
  const Vec3 right{1, 0, 0};
  struct Case {
    Vec3 source;
    float left, right;
  } cases[] = {
      {{0, 0, 0.5f}, 1, 1},                      // inside the minimum distance, ahead
      {{0, 0, 2}, 0.5f, 0.5f},                   // twice the minimum distance
      {{0, 0, -4}, 0.25f, 0.25f},                // behind is as loud as ahead
      {{3, 0, 0}, 0, 1.0f / 3},                  // hard right
      {{-3, 0, 0}, 1.0f / 3, 0},                 // hard left
      {{0, 0, 9.1f}, 0.5f / 9.1f, 0.5f / 9.1f},  // halfway through the fade (8.2..10)
      {{0, 0, 10}, 0, 0},                        // at the maximum distance
      {{0, 0, 30}, 0, 0},
  };
  for (auto c : cases) {
    StereoGains g = SpatialGains(c.source, {0, 0, 0}, right, 1, 10);
    EXPECT_NEAR(g.left, c.left, 1e-4f) << c.source.x << "," << c.source.z;
    EXPECT_NEAR(g.right, c.right, 1e-4f) << c.source.x << "," << c.source.z;
  }
}

TEST(SpatialGains, PanFollowsTheListenersOrientationAndPosition) {
  // Listener at (10, 0, 10) facing -z: its right is -x, so a source at smaller x is on its right.
  StereoGains g = SpatialGains({7, 0, 10}, {10, 0, 10}, {-1, 0, 0}, 1, 50);
  EXPECT_GT(g.right, g.left * 3);
  StereoGains half = SpatialGains({1, 0, 1}, {0, 0, 0}, {1, 0, 0}, 1, 50);
  EXPECT_GT(half.right, half.left);
  EXPECT_GT(half.left, 0.2f);
}

}  // namespace
}  // namespace ka
