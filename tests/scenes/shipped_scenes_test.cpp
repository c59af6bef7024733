// Every scene and template the game ships loads with the game's registry and runs a few seconds
// headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_registry.h"
#include "platform/core/world.h"
#include "platform/data/scene_manager.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// Gives the sorted stems of the .json files directly in the folder, so "arena.json" becomes
// "arena"; the file "index.json" is skipped. Directory iteration has no fixed order, so sorting
// keeps runs and failure messages repeatable. A missing folder gives an empty list, and the loops
// over it then do nothing.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> out;
  std::string dir = std::string(KA_SOURCE_DIR) + "/assets/" + folder;
  if (!std::filesystem::exists(dir)) return out;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".json" || e.path().stem() == "index") continue;
    out.push_back(e.path().stem().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ShippedData, EverySceneLoadsAndRuns) {
  for (const std::string& name : Names("scenes")) {
    SCOPED_TRACE(name);
    // A new world for each name keeps objects and log lines of one scene out of the next. The
    // ASSERT below leaves the whole test, so scenes after the first failing one are not tried.
    testing::TestWorld tw(RegisterAllTypes);
    LoadResult r = tw->scenes().LoadNow(name);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GT(tw->liveObjectCount(), 0u);
    // At the default 1/60 s step this is 120 frames.
    tw.StepSeconds(2.0f);
  }
}

TEST(ShippedData, EveryTemplateLoads) {
  for (const std::string& name : Names("templates")) {
    SCOPED_TRACE(name);
    testing::TestWorld tw(RegisterAllTypes);
    EXPECT_NE(tw->scenes().TemplateAsset(name), nullptr)
        << (tw->log().captured().empty() ? "" : tw->log().captured().back());
  }
}

TEST(ShippedData, BuildOrderNamesExistingScenes) {
  testing::TestWorld tw(RegisterAllTypes);
  auto all = Names("scenes");
  for (const std::string& name : tw->scenes().buildOrder())
    EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name;
}

}  // namespace
}  // namespace ka
