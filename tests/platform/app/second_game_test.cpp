// A second game on the data folder of a running one quits with one line instead of sharing the
// save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs_store.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

namespace fs = std::filesystem;

TEST(SecondGame, QuitsWithOneLineNamingTheFolder) {
  char tmpl[] = "/tmp/ka_second_game_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  testing::TestWorld tw;
  auto running = PrefsStore::Open(tw.world(), dir);
  ASSERT_FALSE(running->otherGameRunning());
  running->SetInt("Coins", 140);
  running->Save();
  // With --data-dir the log lives in the same folder: the running game's log stays as it is.
  std::ofstream(dir + "/knockabout.log") << "the running game's log\n";

  std::vector<std::string> args = {"knockabout", "--headless", "--frames", "1", "--data-dir", dir};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStderr();
  int rc = RunApp(static_cast<int>(argv.size()), argv.data(), AppHooks{});
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, 3);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("already running on the data folder " + dir), std::string::npos) << err;
  EXPECT_EQ(running->GetInt("Coins"), 140);
  std::ifstream log(dir + "/knockabout.log");
  std::string first;
  std::getline(log, first);
  EXPECT_EQ(first, "the running game's log");
  EXPECT_FALSE(fs::exists(dir + "/knockabout.log.1"));
  running.reset();

  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace ka
