#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/app.h"
#include "platform/core/demo_components.h"
#include "platform/core/world.h"
#include "platform/data/scene_manager.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

bool Parse(std::vector<std::string> args, AppOptions& o, std::string& err) {
  std::vector<char*> argv{const_cast<char*>("knockabout")};
  for (auto& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), o, err);
}

TEST(CommandLine, ReadsEveryOption) {
  AppOptions o;
  std::string err;
  ASSERT_TRUE(Parse({"--headless", "--scene", "Game (2)", "--seconds", "120", "--seed", "7", "--dt",
                     "0.02", "--touch", "--data-dir", "/tmp/x", "--frames", "30"},
                    o, err))
      << err;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.touch);
  EXPECT_EQ(o.scene, "Game (2)");
  EXPECT_FLOAT_EQ(o.seconds, 120);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_FLOAT_EQ(o.dt, 0.02f);
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.dataDir, "/tmp/x");
}

TEST(CommandLine, RejectsBadInputWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  for (const Case& c : std::vector<Case>{{{"--seconds"}, "needs a value"},
                                         {{"--seconds", "ten"}, "not a number"},
                                         {{"--dt", "0"}, "must be positive"},
                                         {{"--fly"}, "unknown option"}}) {
    AppOptions o;
    std::string err;
    EXPECT_FALSE(Parse(c.args, o, err)) << c.args[0];
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
}

TEST(Headless, DemoSceneRunsAndSummarises) {
  testing::TestWorld tw;
  ASSERT_TRUE(tw->scenes().LoadNow("demo").ok);
  AppOptions o;
  o.seconds = 3;
  AppHooks hooks;
  hooks.summarize = [](World& w) {
    return "\"beats\": " + std::to_string(w.FindByName("Clock")->GetComponent<Heartbeat>()->Beats);
  };
  std::string summary = RunHeadless(tw.world(), o, hooks);
  EXPECT_NE(summary.find("\"scene\": \"demo\""), std::string::npos) << summary;
  EXPECT_NE(summary.find("\"frames\": 180"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\"beats\": 3"), std::string::npos) << summary;
  EXPECT_TRUE(tw->log().Contains("Tick 3 at 3.00 s (Clock)"));
  EXPECT_TRUE(tw->log().Contains("Slow beat 1 at 2.50 s"));
  SceneObject* turntable = tw->FindByName("Turntable");
  EXPECT_NEAR(turntable->eulerAngles().y, 135, 0.5) << "45 degrees per second for 3 s";
}

}  // namespace
}  // namespace ka
