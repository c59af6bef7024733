/*
 * Builds a seeded world with engine types registered before the caller's, and captures its log so
 * tests can search it.
 */
#include "testkit/test_world.h"

#include <cmath>

namespace ka::testing {

TestWorld::TestWorld(std::function<void(Registry&)> registerTypes, uint64_t seed) {
  auto registry = std::make_shared<Registry>();
  RegisterEngineTypes(*registry);
  if (registerTypes) registerTypes(*registry);
  WorldOptions o;
  o.seed = seed;
  o.registry = registry;
  o.logToStderr = false;
  world_ = std::make_unique<World>(o);
  world_->log().SetCapture(true);
}

void TestWorld::StepSeconds(float seconds, float dt) {
  // Rounding keeps a quotient such as 119.9999 at 120 frames, where truncation would lose one.
  int frames = static_cast<int>(std::lround(seconds / dt));
  Step(frames, dt);
}

std::string TestWorld::Fixture(const std::string& name) {
  return std::string(KA_TEST_DIR) + "/fixtures/" + name;
}

}  // namespace ka::testing
