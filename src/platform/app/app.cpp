/*
 * Turns the command line into options, builds a world from them and runs it either in a window or
 * as a headless loop that prints one JSON line. A table of option specs drives both the parser and
 * the help text, and the names the parser records later decide the headless warnings and the
 * fallback on a machine without a display. Startup order matters: the data folder is claimed
 * before the log file opens, and the scene name is checked before sound and window are opened.
 * Failures print one line on the error stream and become the exit code.
 */
#include "platform/app/app.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "platform/app/window_app.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"
#include "platform/prefs/prefs_store.h"

#ifndef KA_VERSION
// Must be a string literal, because the log's first line joins it to its neighbours by literal
// concatenation.
#define KA_VERSION "0.0.0"
#endif

namespace ka {

namespace {

namespace fs = std::filesystem;

// The option table's help text repeats these limits as plain numbers, so a change here needs the
// same change there.
constexpr int kMinWidth = 320, kMinHeight = 240, kMaxSide = 16384;
constexpr double kMaxSeconds = 1e6;

/// Digits only: no sign, point or exponent, so "-1", "2.7" and "1e30" are refused, and values
/// above 2^53 stay exact.
bool ParseWhole(std::string_view v, uint64_t max, uint64_t& out) {
  // The largest 64-bit value has 20 digits, so anything longer is refused at once, leading zeros
  // included.
  if (v.empty() || v.size() > 20) return false;
  uint64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return false;
    uint64_t d = static_cast<uint64_t>(c - '0');
    // Tests for overflow before multiplying. With max 4294967295 and n at 429496729, a next digit
    // 5 gives the bound 429496729 and passes, while 6 gives 429496728 and is refused. The
    // subtraction needs max to be at least 9, which holds for every caller here.
    if (n > (max - d) / 10) return false;
    n = n * 10 + d;
  }
  out = n;
  return true;
}

bool ParseReal(std::string_view v, double& out) {
  std::string text(v);
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it can't use, so reaching the terminator means the whole
  // text was a number. It also reads "inf" and "nan", which is why Seconds tests for finite
  // values.
  return end && *end == '\0';
}

bool Count(std::string_view v, uint64_t min, uint64_t max, const char* what, uint64_t& out,
           std::string& error) {
  // The upper bound is enforced while parsing and the lower one afterwards, so a value below min
  // has already been written to out when this fails.
  if (!ParseWhole(v, max, out) || out < min) {
    error = "\"" + std::string(v) + "\" is not " + what + " from " + std::to_string(min) + " to " +
            std::to_string(max);
    return false;
  }
  return true;
}

bool Seconds(std::string_view v, double max, const char* what, double& out, std::string& error) {
  double d = 0;
  if (!ParseReal(v, d)) {
    error = "\"" + std::string(v) + "\" is not a number; give " + what;
    return false;
  }
  if (!std::isfinite(d)) {
    error = "\"" + std::string(v) + "\" is not a finite number; give " + what;
    return false;
  }
  if (d <= 0 || d > max) {
    error = "\"" + std::string(v) + "\" must be positive and at most " +
            std::to_string(static_cast<long long>(max)) + "; give " + what;
    return false;
  }
  out = d;
  return true;
}

bool Side(std::string_view v, int min, const char* side, int& out, std::string& error) {
  uint64_t n = 0;
  // Parses against a far larger limit than kMaxSide, so that 20000 gets the "too large" message
  // below and not the one about whole numbers.
  if (!ParseWhole(v, UINT32_MAX, n)) {
    error = "\"" + std::string(v) + "\" is not a whole number of pixels";
    return false;
  }
  if (n < static_cast<uint64_t>(min)) {
    error = std::string(v) + " is too small: a window is at least " + std::to_string(kMinWidth) +
            "x" + std::to_string(kMinHeight);
    return false;
  }
  if (n > static_cast<uint64_t>(kMaxSide)) {
    error = std::string(v) + " is too large: a window " + side + " is at most " +
            std::to_string(kMaxSide);
    return false;
  }
  out = static_cast<int>(n);
  return true;
}

bool Text(std::string_view v, std::string& out, std::string& error) {
  if (v.empty()) {
    error = "needs a value";
    return false;
  }
  out = std::string(v);
  return true;
}

}  // namespace

// One entry per option: name, value placeholder, help text and the function that stores it. A null
// placeholder marks a flag that takes no value. A flag's function returns its own assignment,
// which is true and so counts as success.
const std::vector<OptionSpec>& OptionTable() {
  static const std::vector<OptionSpec> table = {
      {"--headless", nullptr, "run without window or sound and print a JSON summary",
       [](AppOptions& o, std::string_view, std::string&) { return o.headless = true; }},
      {"--scene", "NAME", "start in scene NAME (default: the first of assets/scenes/index.json)",
       [](AppOptions& o, std::string_view v, std::string& e) { return Text(v, o.scene, e); }},
      {"--seconds", "S", "headless: simulated seconds to run (default 10)",
       [](AppOptions& o, std::string_view v, std::string& e) {
         double d = 0;
         // Parsed as a double into a local, so o.seconds keeps its earlier value when the text is
         // refused.
         if (!Seconds(v, kMaxSeconds, "the simulated seconds to run", d, e)) return false;
         o.seconds = static_cast<float>(d);
         return true;
       }},
      {"--frames", "N", "stop after N frames (window or headless)",
       [](AppOptions& o, std::string_view v, std::string& e) {
         uint64_t n = 0;
         // The INT_MAX limit makes the cast to int below lossless, and the minimum of 1 keeps
         // negative values free to mean that no frame count was given.
         if (!Count(v, 1, INT_MAX, "a whole number of frames", n, e)) return false;
         o.frames = static_cast<int>(n);
         return true;
       }},
      {"--dt", "D", "headless: seconds per frame (default 1/60)",
       [](AppOptions& o, std::string_view v, std::string& e) {
         double d = 0;
         if (!Seconds(v, 1, "the seconds per frame", d, e)) return false;
         o.dt = static_cast<float>(d);
         return true;
       }},
      {"--seed", "N", "seed of the random generator (default 1; same seed, same run)",
       [](AppOptions& o, std::string_view v, std::string& e) {
         // Can write straight into o.seed: with a minimum of 0, the only failure is in parsing,
         // which leaves the target untouched.
         return Count(v, 0, UINT64_MAX, "a whole number", o.seed, e);
       }},
      {"--autopilot", nullptr, "the human fighter plays itself (a match runs to its result)",
       [](AppOptions& o, std::string_view, std::string&) { return o.autopilot = true; }},
      {"--touch", nullptr, "touch mode: on-screen controls instead of keyboard and mouse",
       [](AppOptions& o, std::string_view, std::string&) { return o.touch = true; }},
      {"--data-dir", "DIR", "where saves, settings and the log live",
       [](AppOptions& o, std::string_view v, std::string& e) { return Text(v, o.dataDir, e); }},
      {"--assets", "DIR", "the game's data folder (default: assets/ of the source tree)",
       [](AppOptions& o, std::string_view v, std::string& e) { return Text(v, o.assetsDir, e); }},
      {"--screenshot", "PATH", "save a PNG of frame N (with --frames N) and exit",
       [](AppOptions& o, std::string_view v, std::string& e) { return Text(v, o.screenshot, e); }},
      {"--input-script", "FILE", "replay timed key, mouse and touch events from FILE",
       [](AppOptions& o, std::string_view v, std::string& e) { return Text(v, o.inputScript, e); }},
      {"--width", "W", "window width in pixels (320 to 16384, default 1280)",
       [](AppOptions& o, std::string_view v, std::string& e) {
         return Side(v, kMinWidth, "side", o.width, e);
       }},
      {"--height", "H", "window height in pixels (240 to 16384, default 720)",
       [](AppOptions& o, std::string_view v, std::string& e) {
         return Side(v, kMinHeight, "side", o.height, e);
       }},
      {"--fullscreen", nullptr, "start fullscreen (F11 or Alt+Enter toggles)",
       [](AppOptions& o, std::string_view, std::string&) { return o.fullscreen = true; }},
      {"--version", nullptr, "print the version and exit",
       [](AppOptions& o, std::string_view, std::string&) { return o.version = true; }},
      {"--help", nullptr, "print this list and exit",
       [](AppOptions& o, std::string_view, std::string&) { return o.help = true; }},
  };
  return table;
}

std::string VersionText() {
  return std::string("knockabout ") + KA_VERSION;
}

std::string UsageText() {
  std::string out = "usage: knockabout [options]   (--opt VALUE or --opt=VALUE)\n";
  for (const OptionSpec& s : OptionTable()) {
    std::string left = std::string("  ") + s.name + (s.value ? std::string(" ") + s.value : "");
    // Aligns the help column at 22 characters: "  --scene NAME" is 14 long and gets 8 spaces. A
    // longer left part gets a single space so that it doesn't run into its help text.
    if (left.size() < 22)
      left.resize(22, ' ');
    else
      left += ' ';
    out += left + s.help + "\n";
  }
  return out;
}

// Applies options from left to right as it reads them, so a repeated option takes its last value,
// and a failure leaves the earlier ones already stored in o.
bool ParseOptions(int argc, char** argv, AppOptions& o, std::string& error) {
  const auto& table = OptionTable();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string name = arg, value;
    bool inlineValue = false;
    // Splits at the first equals sign only, so "--data-dir=a=b" gives the value "a=b". An argument
    // without the leading dashes stays whole and is reported as unknown in full.
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    if (name == "-h") name = "--help";
    auto spec = std::find_if(table.begin(), table.end(),
                             [&](const OptionSpec& s) { return name == s.name; });
    if (spec == table.end()) {
      error = "unknown option " + name;
      return false;
    }
    if (!spec->value) {
      if (inlineValue) {
        error = name + " takes no value";
        return false;
      }
    } else if (!inlineValue) {
      // "--scene --headless" is a forgotten value, not a scene named "--headless".
      if (i + 1 >= argc || std::string_view(argv[i + 1]).rfind("--", 0) == 0) {
        error = name + " needs a value (" + spec->value + ")";
        return false;
      }
      // Advances i past the value so the loop doesn't read it as an option. A value that begins
      // with two dashes can still be given in the inline form, as in --scene=--x.
      value = argv[++i];
    }
    std::string why;
    if (!spec->apply(o, value, why)) {
      error = name + ": " + why;
      return false;
    }
    // Stores the bare name, without its value and with -h already turned into --help, since later
    // checks compare against exact option names.
    o.given.push_back(name);
  }
  // Checked after the loop because --seconds and --dt may come in either order. For example,
  // 1000000 seconds at 0.0001 would be about ten billion frames, beyond an int. With --frames
  // given the seconds are not used, so the test is skipped.
  if (o.frames < 0 && o.seconds > 0 && static_cast<double>(o.seconds) / o.dt > INT_MAX) {
    error = "--seconds " + std::to_string(o.seconds) + " at --dt " + std::to_string(o.dt) +
            " is more than " + std::to_string(INT_MAX) + " frames";
    return false;
  }
  return true;
}

std::vector<std::string> HeadlessWarnings(const AppOptions& o) {
  std::vector<std::string> out;
  if (!o.headless) return out;
  for (const char* name :
       {"--screenshot", "--input-script", "--width", "--height", "--fullscreen"}) {
    if (std::find(o.given.begin(), o.given.end(), name) != o.given.end())
      out.push_back(std::string(name) + " does nothing with --headless (there is no window)");
  }
  return out;
}

// Lists the scenes of the build order first, in that order, then the other scene files sorted by
// name, because a directory is read in no fixed order.
std::vector<std::string> AvailableScenes(World& world) {
  std::vector<std::string> out = world.scenes().buildOrder();
  std::vector<std::string> others;
  std::error_code ec;
  // With the error code passed, a folder that can't be opened gives an empty range, and the build
  // order alone is returned.
  for (const auto& e : fs::directory_iterator(world.assetsDir() + "/scenes", ec)) {
    if (e.path().extension() != ".json") continue;
    std::string name = e.path().stem().string();
    // index.json holds the scene list and is no scene itself; names already in the build order are
    // not repeated.
    if (name == "index" || std::find(out.begin(), out.end(), name) != out.end()) continue;
    others.push_back(name);
  }
  std::sort(others.begin(), others.end());
  out.insert(out.end(), others.begin(), others.end());
  return out;
}

std::string RunHeadless(World& world, const AppOptions& options, const AppHooks& hooks) {
  world.app().headless = true;
  int frames = options.frames;
  // A frame count wins over seconds. Otherwise 10 seconds at 1/60 makes 600 frames; rounding
  // matters, since 1/60 stored as a float gives 599.99997, which truncation would turn into 599.
  // The cap covers the default 10 seconds with a very small dt, which ParseOptions doesn't test.
  if (frames < 0) {
    double seconds = options.seconds < 0 ? 10.0 : options.seconds;
    frames = static_cast<int>(
        std::min<double>(INT_MAX, std::llround(seconds / static_cast<double>(options.dt))));
  }
  auto start = std::chrono::steady_clock::now();
  int ran = 0;
  while (ran < frames && !world.app().quitRequested) {
    world.Step(options.dt);
    ++ran;
    // Asked after the step, so the frame in which the run finishes is counted in ran.
    if (hooks.finished && hooks.finished(world)) break;
  }
  auto end = std::chrono::steady_clock::now();
  // The average printed below guards against zero frames, which happens when the requested time
  // rounds to none or a quit was requested before the first step.
  double ms = std::chrono::duration<double, std::milli>(end - start).count();
  // The line depends on the seed alone, so two runs can be compared byte for byte; the wall
  // clock goes to its own line on the error stream.
  std::cerr << "wall time: " << (ran ? ms / ran : 0.0) << " ms per frame over " << ran << " frames"
            << std::endl;
  std::ostringstream out;
  out << "{\"scene\": \"" << world.scenes().activeName() << "\", \"frames\": " << ran
      << ", \"simulated_seconds\": " << ran * static_cast<double>(options.dt)
      << ", \"seconds_per_frame\": " << options.dt << ", \"seed\": " << options.seed;
  // The hook's text is pasted inside the open object after a comma, so it must be bare "key":
  // value members without braces or a leading comma.
  if (hooks.summarize) {
    std::string extra = hooks.summarize(world);
    if (!extra.empty()) out << ", " << extra;
  }
  out << "}";
  return out.str();
}

namespace {

bool NoDisplayAtAll() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset.
    if (v && *v) return false;
  }
  return true;
}

/// Options that only mean something in a window.
bool AsksForAWindow(const AppOptions& options) {
  for (const std::string& g : options.given)
    if (g == "--width" || g == "--height" || g == "--fullscreen" || g == "--screenshot" ||
        g == "--input-script" || g == "--touch")
      return true;
  return false;
}

// Returns the code so that callers can report and leave in one statement. RunApp uses 2 for a bad
// command line, 3 when another game holds the data folder and 1 for the rest.
int Fail(const std::string& line, int code = 1) {
  std::cerr << "knockabout: " << line << std::endl;
  return code;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

int RunApp(int argc, char** argv, const AppHooks& hooks) {
  AppOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error))
    return Fail(error + " (knockabout --help lists the options)", 2);
  if (options.help) {
    std::cout << UsageText();
    return 0;
  }
  if (options.version) {
    std::cout << VersionText() << "\n";
    return 0;
  }
  // A plain start on a machine with no display at all plays a headless match rather than
  // failing; once a window is asked for by its options, or a display is named but dead, the
  // window's own error stands.
  const bool fallBack = !options.headless && NoDisplayAtAll() && !AsksForAWindow(options);
  if (fallBack) {
    options.headless = true;
    options.autopilot = true;
    // Sets an upper limit of 600 simulated seconds, 36000 frames at 1/60; the finished hook can
    // end the match earlier. A length given on the command line is kept.
    if (options.seconds < 0 && options.frames < 0) options.seconds = 600;
  }
  // Stays silent after the fallback, because each option it warns about would have prevented the
  // fallback.
  for (const std::string& w : HeadlessWarnings(options)) std::cerr << "knockabout: " << w << "\n";

  auto registry = std::make_shared<Registry>();
  if (hooks.registerTypes) hooks.registerTypes(*registry);
  WorldOptions wo;
  wo.seed = options.seed;
  wo.assetsDir = options.assetsDir;
  wo.registry = registry;
  World world(wo);

  std::error_code ec;
  // Used for messages and the log only; files are still opened through world.assetsDir(). On an
  // error the result is empty and the path is shown as given.
  std::string assets = fs::weakly_canonical(world.assetsDir(), ec).string();
  if (assets.empty()) assets = world.assetsDir();
  if (!fs::is_regular_file(world.assetsDir() + "/scenes/index.json", ec))
    return Fail("no game data in " + assets +
                " (it has no scenes/index.json); pass --assets with the game's assets folder");

  // The log lives with the saves when a data folder is given, else in the user's state folder.
  std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  std::string logDir = options.dataDir.empty() ? DefaultLogDir() : options.dataDir;
  fs::create_directories(dataDir, ec);
  // One game per data folder, decided before the log file opens: a second game must not even
  // start the running one's log afresh. What the store says while it opens goes to the file
  // once the file is open.
  world.log().SetCapture(true);
  auto prefs = PrefsStore::Open(world, dataDir);
  world.log().SetCapture(false);
  // Takes a copy, because the captured lines are cleared next and written to the file further
  // down.
  const std::vector<std::string> opening = world.log().captured();
  world.log().ClearCaptured();
  if (prefs->otherGameRunning()) return Fail(prefs->otherGameMessage(), 3);
  fs::create_directories(logDir, ec);
  world.log().OpenFile(logDir + "/knockabout.log");
  std::string args;
  for (int i = 1; i < argc; ++i) args += std::string(" ") + argv[i];
  // The first line of every run's file; the terminal has seen the command already.
  bool echo = world.log().echoToStderr();
  // The earlier echo setting is saved and put back afterwards, so the header and the opening lines
  // reach the file without being echoed.
  world.log().SetEchoToStderr(false);
  world.log().Write("Knockabout " KA_VERSION " starts (assets " + assets + ", data " + dataDir +
                    (args.empty() ? "" : ";" + args) + ")");
  for (const std::string& line : opening) world.log().Write(line);
  world.log().SetEchoToStderr(echo);
  world.AddSystem(std::move(prefs));

  // Runs after the log and the preferences are in place and before a scene is chosen, and sees the
  // options as the fallback changed them.
  if (hooks.configure) hooks.configure(world, options);
  std::string scene = options.scene;
  if (scene.empty()) {
    const auto& order = world.scenes().buildOrder();
    if (order.empty())
      return Fail(assets + "/scenes/index.json lists no scene; name one with --scene");
    scene = order.front();
  }
  std::vector<std::string> scenes = AvailableScenes(world);
  // The fallback prefers the scene "Game" over the first in the build order, but only when it
  // exists and no scene was named.
  if (fallBack && options.scene.empty() &&
      std::find(scenes.begin(), scenes.end(), "Game") != scenes.end())
    scene = "Game";
  if (fallBack)
    std::cerr << "knockabout: no display (DISPLAY is not set): playing a headless match of \""
              << scene << "\" instead; set DISPLAY or run under xvfb-run to play in a window"
              << std::endl;
  if (std::find(scenes.begin(), scenes.end(), scene) == scenes.end())
    return Fail("no scene \"" + scene + "\" in " + assets + "/scenes; the scenes are " +
                Joined(scenes));
  // Opened before the scene loads, and only for a window; a headless run has no sound.
  if (!options.headless) OpenSoundDevice(world);
  LoadResult loaded = world.scenes().LoadNow(scene);
  if (!loaded.ok) return 1;  // the loader has said why in one line (file, object, field)

  if (!options.headless) {
    WindowOptions w;
    w.width = options.width;
    w.height = options.height;
    w.fullscreen = options.fullscreen;
    w.touch = options.touch;
    w.screenshotPath = options.screenshot;
    w.frames = options.frames;
    w.inputScript = options.inputScript;
    std::string why;
    WindowResult r = RunWindow(world, w, &why);
    if (r == WindowResult::Quit) return 0;
    if (r == WindowResult::NoDisplay)
      return Fail(why + "; set DISPLAY or run under xvfb-run (or pass --headless)");
    // When the window gives no reason, the message points to the log file instead.
    return Fail(why.empty() ? std::string("the window failed (see ") + world.log().filePath() + ")"
                            : why);
  }
  std::cout << RunHeadless(world, options, hooks) << std::endl;
  return 0;
}

}  // namespace ka
