/*
 * These tests check the program from its command line to its exit code. Parse exercises option
 * reading alone, while RunProgram goes through RunApp with the platform's types and yields the
 * exit code: 0 for a good run, 1 when the game cannot start, 2 for a bad command line. Runs that
 * get as far as playing write into a ScratchDir, so logs and saves of one test do not reach
 * another. The last test skips the command line and drives RunHeadless on a world it built itself.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/app.h"
#include "platform/app/register_platform.h"
#include "platform/core/demo_components.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// Takes the arguments by value because argv needs writable char pointers; they point into these
// copies and die when the function returns. The first entry stands for the program name, as in a
// real main.
bool Parse(std::vector<std::string> args, AppOptions& o, std::string& err) {
  std::vector<char*> argv{const_cast<char*>("knockabout")};
  for (auto& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), o, err);
}

// Uses the form with option and value as separate words. "Game (2)" holds a space and must come
// through whole as one value.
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
    // Fresh for every case, so a message left by the previous one cannot satisfy the check.
    AppOptions o;
    std::string err;
    EXPECT_FALSE(Parse(c.args, o, err)) << c.args[0];
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
}

// Shows what Parse cannot: the exit code that a shell would see for the same arguments.
int RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>("knockabout")};
  for (auto& a : args) argv.push_back(a.data());
  AppHooks hooks;
  hooks.registerTypes = RegisterPlatformTypes;
  return RunApp(static_cast<int>(argv.size()), argv.data(), hooks);
}

// Every value the old parser took silently, and what each now says.
TEST(CommandLine, EveryBadValueSaysWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // Some cases sit right on an edge: height 239 is one below the minimum, and 18446744073709551616
  // is one above the largest 64-bit value. 900000 seconds and a step of 0.0001 are each within
  // their own range, but together make 9,000,000,000 frames, more than an int counts. In "--scene
  // --headless" the second word must be seen as an option and not swallowed as a scene name.
  for (const Case& c : std::vector<Case>{
           {{"--width", "0", "--height", "0"},
            "--width: 0 is too small: a window is at least 320x240"},
           {{"--height", "239"}, "--height: 239 is too small"},
           {{"--width", "99999"}, "--width: 99999 is too large"},
           {{"--width", "12.5"}, "not a whole number of pixels"},
           {{"--seed", "-1"},
            "--seed: \"-1\" is not a whole number from 0 to 18446744073709551615"},
           {{"--seed", "18446744073709551616"}, "is not a whole number"},
           {{"--seed", "1e3"}, "is not a whole number"},
           {{"--frames", "2.7"}, "--frames: \"2.7\" is not a whole number of frames"},
           {{"--frames", "1e30"}, "is not a whole number of frames"},
           {{"--frames", "0"}, "from 1 to"},
           {{"--frames", "-5"}, "is not a whole number of frames"},
           {{"--seconds", "nan"}, "--seconds: \"nan\" is not a finite number"},
           {{"--seconds", "inf"}, "is not a finite number"},
           {{"--seconds", "1e30"}, "must be positive and at most 1000000"},
           {{"--seconds", "-3"}, "must be positive"},
           {{"--dt", "nan"}, "--dt: \"nan\" is not a finite number"},
           {{"--dt", "2"}, "must be positive and at most 1"},
           {{"--seconds", "900000", "--dt", "0.0001"}, "more than 2147483647 frames"},
           {{"--headless=yes"}, "--headless takes no value"},
           {{"--scene", "--headless"}, "--scene needs a value"},
           {{"--scene="}, "--scene: needs a value"},
       }) {
    AppOptions o;
    std::string err;
    EXPECT_FALSE(Parse(c.args, o, err)) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    // The message may not even end in a newline; whoever prints it adds one.
    EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
    // The same arguments through the whole program must give 2, which keeps a usage mistake apart
    // from the 1 of a failed start.
    EXPECT_EQ(RunProgram(c.args), 2) << err;
  }
}

// 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold: read through floating
// point it would become 9007199254740992. Width 320 and height 240 are the smallest sizes
// accepted, and the two option forms are mixed in one command line on purpose.
TEST(CommandLine, TakesOptEqualsValueAndExactSeeds) {
  AppOptions o;
  std::string err;
  ASSERT_TRUE(Parse({"--scene=Game (2)", "--frames=30", "--seed=9007199254740993", "--width=320",
                     "--height", "240", "--dt=0.5", "--seconds=2"},
                    o, err))
      << err;
  EXPECT_EQ(o.scene, "Game (2)");
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.seed, 9007199254740993ull) << "above 2^53 a seed stays exact";
  EXPECT_EQ(o.width, 320);
  EXPECT_EQ(o.height, 240);
  EXPECT_FLOAT_EQ(o.dt, 0.5f);
  AppOptions big;
  // The largest seed accepted, one below the value refused in the test above.
  ASSERT_TRUE(Parse({"--seed", "18446744073709551615"}, big, err)) << err;
  EXPECT_EQ(big.seed, UINT64_MAX);
}

TEST(CommandLine, HelpListsEveryOptionAndVersionComesFromTheBuild) {
  std::string usage = UsageText();
  // Walks the option table itself, so an option added there without a line in the usage text fails
  // here.
  for (const OptionSpec& s : OptionTable())
    EXPECT_NE(usage.find(s.name), std::string::npos) << s.name;
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // "starts with" check.
  EXPECT_EQ(VersionText().rfind("knockabout ", 0), 0u);
  EXPECT_NE(VersionText(), "knockabout 0.0.0") << "CMake's project version reaches the program";
  EXPECT_EQ(RunProgram({"--version"}), 0);
}

TEST(CommandLine, HeadlessSaysWhichOptionsDoNothing) {
  AppOptions o;
  std::string err;
  ASSERT_TRUE(
      Parse({"--headless", "--screenshot", "/tmp/x.png", "--input-script=in.txt", "--seed", "3"}, o,
            err));
  // --seed has an effect in a headless run and so earns no warning: three options besides
  // --headless, two warnings. The size is asserted first because the lines below index into the
  // list.
  std::vector<std::string> w = HeadlessWarnings(o);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_NE(w[0].find("--screenshot does nothing with --headless"), std::string::npos);
  EXPECT_NE(w[1].find("--input-script does nothing with --headless"), std::string::npos);
  AppOptions windowed;
  ASSERT_TRUE(Parse({"--screenshot", "/tmp/x.png"}, windowed, err));
  EXPECT_TRUE(HeadlessWarnings(windowed).empty());
}

struct ScratchDir {
  std::string path;
  ScratchDir() {
    // The process id keeps test programs running side by side apart, and the counter keeps folders
    // within one program apart: process 4100 makes ka_app_4100_0, then ka_app_4100_1.
    path = (std::filesystem::temp_directory_path() /
            ("ka_app_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++)))
               .string();
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() {
    // Passing an error code keeps a failed removal from throwing, which inside a destructor would
    // end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
};

TEST(Program, FailuresExitNonZeroAndNoDisplaySaysWhatToDo) {
  ScratchDir data;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram({"--headless", "--scene", "nosuch", "--data-dir", data.path}), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no scene \"nosuch\""), std::string::npos) << err;
  EXPECT_NE(err.find("the scenes are "), std::string::npos) << err;
  EXPECT_NE(err.find("demo"), std::string::npos) << "lists the scenes that exist: " << err;

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram({"--headless", "--assets", "/nonexistent", "--data-dir", data.path}), 1);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no game data in /nonexistent"), std::string::npos) << err;

  // A window asked for (by its size) where there is no display: one line naming DISPLAY, exit 1.
  std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  // Copied into strings before the variables are cleared, since getenv's pointer need not stay
  // valid after that. An unset variable is kept as "" and is not set again at the end.
  std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::testing::internal::CaptureStderr();
  int rc =
      RunProgram({"--scene", "demo", "--frames", "3", "--width", "800", "--data-dir", data.path});
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err.find("DISPLAY is not set"), std::string::npos) << err;
  EXPECT_NE(err.find("set DISPLAY or run under xvfb-run"), std::string::npos) << err;
  // A plain start with no display at all says so and plays headless instead.
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  // Same arguments as before without --width, and the result turns from exit 1 into a headless
  // match. The notice is looked for on stderr and the summary on stdout, hence the two captures.
  rc = RunProgram({"--scene", "demo", "--frames", "3", "--data-dir", data.path});
  err = ::testing::internal::GetCapturedStderr();
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, 0) << err;
  EXPECT_NE(err.find("no display (DISPLAY is not set): playing a headless match of \"demo\""),
            std::string::npos)
      << err;
  EXPECT_NE(out.find("\"frames\": 3"), std::string::npos) << out;
  // A display that is named but does not answer is reported by its name.
  ::setenv("DISPLAY", ":4321", 1);
  ::testing::internal::CaptureStderr();
  // A display that is set but unreachable counts as a failure, so there is no fall back to
  // headless here.
  rc = RunProgram({"--scene", "demo", "--frames", "3", "--data-dir", data.path});
  err = ::testing::internal::GetCapturedStderr();
  ::unsetenv("DISPLAY");
  // Only EXPECT is used between clearing the variables and this point: an ASSERT would return
  // early and leave later tests with a changed environment.
  if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
  if (!wayland.empty()) ::setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err.find("cannot connect to the display DISPLAY=:4321"), std::string::npos) << err;
  // Leaving off the first letter catches both "Wayland" and "wayland"; that display is unset, so
  // the message has no reason to mention it.
  EXPECT_EQ(err.find("ayland"), std::string::npos) << err;
}

TEST(Program, TheLogStartsWithTheVersionAndKeepsThePreviousRun) {
  ScratchDir data;
  std::string log = data.path + "/knockabout.log";
  // The two runs differ only in their seed, which the log repeats, so the seed tells which run a
  // file came from.
  ASSERT_EQ(RunProgram({"--headless", "--scene", "demo", "--frames", "70", "--seed", "11",
                        "--data-dir", data.path}),
            0);
  ASSERT_EQ(RunProgram({"--headless", "--scene", "demo", "--frames", "70", "--seed", "22",
                        "--data-dir", data.path}),
            0);
  // A file that cannot be opened reads as an empty string, and the searches for the seeds then
  // fail.
  auto read = [](const std::string& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string now = read(log), before = read(log + ".1");
  EXPECT_NE(now.find("Knockabout "), std::string::npos) << now;
  EXPECT_NE(now.find("--seed 22"), std::string::npos) << now;
  EXPECT_EQ(now.find("--seed 11"), std::string::npos) << "a run starts its log afresh";
  EXPECT_NE(before.find("--seed 11"), std::string::npos) << "the previous run is kept as .1";
  EXPECT_FALSE(std::filesystem::exists(log + ".2"));
  // Every line starts with its local time stamp.
  std::istringstream lines(now);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    // A stamp shaped YYYY-MM-DD HH:MM:SS.mmm takes 23 characters, so 24 leaves room for at least
    // one more. The assert also keeps the indexing below within the line.
    ASSERT_GE(line.size(), 24u) << line;
    EXPECT_EQ(line[4], '-') << line;
    EXPECT_EQ(line[13], ':') << line;
    EXPECT_EQ(line[19], '.') << line;
  }
  // Without this an empty log would pass the loop unchecked.
  EXPECT_GT(count, 1);
}

TEST(Headless, DemoSceneRunsAndSummarises) {
  testing::TestWorld tw{RegisterPlatformTypes};
  ASSERT_TRUE(tw->scenes().LoadNow("demo").ok);
  AppOptions o;
  o.seconds = 3;
  AppHooks hooks;
  // Returns a bare "key": value fragment, which RunHeadless works into its own summary. The
  // lookups are not checked for null, so the scene must have a Clock with a Heartbeat.
  hooks.summarize = [](World& w) {
    return "\"beats\": " + std::to_string(w.FindByName("Clock")->GetComponent<Heartbeat>()->Beats);
  };
  std::string summary = RunHeadless(tw.world(), o, hooks);
  EXPECT_NE(summary.find("\"scene\": \"demo\""), std::string::npos) << summary;
  // Three seconds at the default step of 1/60 s.
  EXPECT_NE(summary.find("\"frames\": 180"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\"beats\": 3"), std::string::npos) << summary;
  EXPECT_TRUE(tw->log().Contains("Tick 3 at 3.00 s (Clock)"));
  EXPECT_TRUE(tw->log().Contains("Slow beat 1 at 2.50 s"));
  SceneObject* turntable = tw->FindByName("Turntable");
  EXPECT_NEAR(turntable->eulerAngles().y, 135, 0.5) << "45 degrees per second for 3 s";
}

}  // namespace
}  // namespace ka
