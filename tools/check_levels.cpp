// check_levels: checks the level scenes for what the match code relies on (see
// src/match/level_check.h). With no argument it checks every level of the build order
// (assets/scenes/index.json); otherwise the scenes named. Prints one line per problem and exits
// with 1 when there is any.
//
//   build/<dir>/check_levels [--assets DIR] [SCENE...]
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "game_registry.h"
#include "match/level_check.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"

int main(int argc, char** argv) {
  std::string assets;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (a == "-h" || a == "--help") {
      std::cout << "usage: check_levels [--assets DIR] [SCENE...]\n";
      return 0;
    } else {
      names.push_back(a);
    }
  }
  auto registry = std::make_shared<ka::Registry>();
  ka::RegisterEngineTypes(*registry);
  ka::RegisterAllTypes(*registry);
  ka::WorldOptions options;
  options.registry = registry;
  options.assetsDir = assets;
  options.logToStderr = false;
  ka::World world(options);
  world.log().SetCapture(true);
  if (names.empty()) {
    for (const std::string& n : world.scenes().buildOrder())
      if (ka::IsLevelSceneName(n)) names.push_back(n);
    if (names.empty()) {
      std::cout << "check_levels: the build order lists no level\n";
      return 1;
    }
  }
  size_t problems = 0;
  for (const std::string& n : names) {
    auto found = ka::CheckLevel(world, n);
    for (const std::string& p : found) std::cout << p << "\n";
    problems += found.size();
  }
  std::cout << "check_levels: " << names.size() << " level(s), " << problems << " problem(s)\n";
  return problems ? 1 : 0;
}
