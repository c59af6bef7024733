#include "locomotion/critical_damp.h"

#include <gtest/gtest.h>

#include "locomotion/third_person_controller.h"

namespace ka {
namespace {

TEST(CriticalDamp, MatchesHandComputedSteps) {
  struct Case {
    float current, target, velocity, smoothTime, dt;
    float result, velocityAfter;
  };
  // Worked out by hand from ω = 2 / smoothTime, x = ω·dt, e = 1 / (1 + x + 0.48x² + 0.235x³).
  const Case cases[] = {
      {0, 10, 0, 0.3f, 0.1f, 1.4513678f, 22.796353f},
      {0, 10, 0, 0.12f, 1.0f / 60, 0.3187775f, 35.076893f},
      {5, -5, 3, 0.5f, 0.02f, 5.0259204f, -0.4062067f},  // the velocity first carries it away
      {0, 10, 0, 0.0f, 0.1f, 9.9999894f, 0.2125487f},    // smoothTime raised to 0.0001
      {4, 10, 2, 0.3f, 0.0f, 4.0f, 2.0f},                // no time: nothing moves
      {0, 1, 50, 0.1f, 0.1f, 1.0f, 0.0f},                // would pass the target: stops on it
      {2, 2, 0, 0.1f, 0.1f, 2.0f, 0.0f},                 // at the target already
      {3, 1, -100, 0.1f, 0.1f, 1.0f, 0.0f},              // passing it from above
      {3, 1, -40, 0.1f, 0.1f, 1.2941177f, -5.8823528f},  // fast, but not past it
  };
  for (const Case& c : cases) {
    float v = c.velocity;
    float r = CriticalDamp(c.current, c.target, v, c.smoothTime, c.dt);
    EXPECT_NEAR(r, c.result, 1e-4f) << c.current << " -> " << c.target;
    EXPECT_NEAR(v, c.velocityAfter, 1e-3f) << c.current << " -> " << c.target;
  }
}

TEST(CriticalDamp, SettlesWithoutOvershootAndKeepsItsVelocityBetweenCalls) {
  float x = 0, v = 0, last = 0;
  for (int i = 0; i < 120; ++i) {
    x = CriticalDamp(x, 10, v, 0.2f, 1.0f / 60);
    EXPECT_LE(x, 10.0f);
    EXPECT_GE(x, last);
    last = x;
  }
  EXPECT_NEAR(x, 10.0f, 0.01f);
  // Restarting with velocity 0 each call is slower than carrying the state over.
  float y = 0;
  for (int i = 0; i < 10; ++i) {
    float fresh = 0;
    y = CriticalDamp(y, 10, fresh, 0.2f, 1.0f / 60);
  }
  float z = 0, vz = 0;
  for (int i = 0; i < 10; ++i) z = CriticalDamp(z, 10, vz, 0.2f, 1.0f / 60);
  EXPECT_GT(z, y);
}

TEST(CriticalDampAngle, TakesTheShorterWayRound) {
  struct Case {
    float current, target;
    float direction;  // sign of the first step
  };
  for (const Case& c : {Case{350, 10, +1}, Case{10, 350, -1}, Case{0, 179, +1}, Case{0, 181, -1},
                        Case{90, -90 + 360 * 3, +1}, Case{-170, 170, -1}}) {
    float v = 0;
    float r = CriticalDampAngle(c.current, c.target, v, 0.12f, 0.05f);
    EXPECT_GT((r - c.current) * c.direction, 0.0f) << c.current << " -> " << c.target;
  }
  // It settles on the unwrapped equivalent of the target next to the start.
  float a = 350, v = 0;
  for (int i = 0; i < 200; ++i) a = CriticalDampAngle(a, 10, v, 0.12f, 1.0f / 60);
  EXPECT_NEAR(a, 370.0f, 1e-3f);
}

TEST(ClampAngle, WrapsOneTurnThenClamps) {
  struct Case {
    float angle, lo, hi, expected;
  };
  const float lo = std::numeric_limits<float>::lowest(), hi = std::numeric_limits<float>::max();
  for (const Case& c : {Case{370, lo, hi, 10}, Case{-370, lo, hi, -10}, Case{720, lo, hi, 360},
                        Case{359, lo, hi, 359}, Case{-359, lo, hi, -359}, Case{75, -30, 70, 70},
                        Case{-45, -30, 70, -30}, Case{400, -30, 70, 40}, Case{-390, -30, 70, -30},
                        Case{20, -30, 70, 20}})
    EXPECT_FLOAT_EQ(ThirdPersonController::ClampAngle(c.angle, c.lo, c.hi), c.expected)
        << c.angle << " in [" << c.lo << ", " << c.hi << "]";
}

TEST(SpeedStep, BandRoundingAndInputMagnitude) {
  struct Case {
    float current, target, magnitude, factor, expected;
  };
  const Case cases[] = {
      {1.95f, 2, 1, 0.5f, 2},         // inside the band: exactly the target
      {2.05f, 2, 1, 0.5f, 2},         // just above, still inside
      {1.95f, 2, 0.5f, 0.5f, 2},      // inside the band the input magnitude plays no part
      {1.85f, 2, 1, 0.5f, 1.925f},    // outside: interpolated
      {0, 2, 1, 1.0f / 6, 0.333f},    // rounded to three decimals
      {0, 0.625f, 1, 0.5f, 0.312f},   // 0.3125: the half goes to the even neighbour
      {0, 0.125f, 1, 0.5f, 0.062f},   // 0.0625 likewise
      {0, 0.1875f, 1, 0.5f, 0.094f},  // 0.09375: not a half, nearest
      {0, 2, 0.5f, 0.5f, 0.5f},       // analog half stick aims at half the speed
      {3, 0, 1, 0.25f, 2.25f},        // slowing down towards 0
      {0.05f, 0, 1, 0.5f, 0},         // within the band of 0
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ThirdPersonController::SpeedStep(c.current, c.target, c.magnitude, c.factor),
                    c.expected)
        << c.current << " -> " << c.target << " x" << c.magnitude << " by " << c.factor;
}

}  // namespace
}  // namespace ka
