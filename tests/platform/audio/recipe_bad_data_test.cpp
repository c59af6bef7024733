// Sound recipe files that are damaged: a named problem line, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/synth.h"

namespace ka {
namespace {

TEST(RecipeBadData, DeepNestingAndHugeNamesGiveOneShortLine) {
  // The brackets balance, so the nesting depth is the fault here, and it must end in a single
  // problem.
  RecipeLoad load = ParseRecipes(R"({"clips": [{"name": "hit", "layers": )" +
                                     std::string(100000, '[') + std::string(100000, ']') + "}]}",
                                 "s.json");
  ASSERT_EQ(load.problems.size(), 1u);
  EXPECT_NE(load.problems[0].find("s.json: arrays and objects nest deeper"), std::string::npos)
      << load.problems[0];

  // The name is 1048576 letters long and the wave is invalid, so the problem has to quote the
  // clip; staying under 400 characters shows that the name was cut.
  load = ParseRecipes(R"({"clips": [{"name": ")" + std::string(1 << 20, 'n') +
                          R"(", "layers": [{"wave": "bang"}]}]})",
                      "s.json");
  ASSERT_EQ(load.problems.size(), 1u);
  EXPECT_LT(load.problems[0].size(), 400u);
  EXPECT_EQ(load.problems[0].rfind("s.json: clip 'nnn", 0), 0u);
}

}  // namespace
}  // namespace ka
