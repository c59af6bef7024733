// The running dust of an AI fighter after a launch: the brain takes the body back on landing, and
// a fighter that then stands still shows no dust.
#include <gtest/gtest.h>

#include "fixture.h"

namespace ka::testing {
namespace {

TEST(ThirdPersonControllerDust, NoDustUnderAnAiStandingStillAfterAFlight) {
  LocomotionWorld w;
  w.Floor();
  Fighter f = w.Make({0, 0, 0}, /*ai=*/true);
  w.Step(3);
  f.controller->Jump(10);
  bool flewFast = false;
  for (int i = 0; i < 600 && f.controller->InAir; ++i) {
    w.Step();
    flewFast = flewFast || f.controller->_speed > 1.0f;
  }
  ASSERT_TRUE(flewFast) << "the flight moves the fighter at walking speed";
  ASSERT_FALSE(f.controller->InAir);
  ASSERT_TRUE(f.brain->enabled());
  w.Step(30);
  // No navigation mesh here: the agent stands, so nothing runs.
  EXPECT_EQ(f.brain->Velocity, 0.0f);
  EXPECT_EQ(f.controller->_speed, 0.0f);
  EXPECT_FALSE(f.controller->dustIsPlaying());
}

}  // namespace
}  // namespace ka::testing
