#pragma once
// The program around the game: command line, the world, the window or the headless loop.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ka {

class Registry;
class World;

struct AppOptions {
  bool headless = false;
  bool touch = false;
  bool fullscreen = false;
  bool help = false;
  bool version = false;
  std::string scene;        ///< "" : the first scene of the build order
  float seconds = -1;       ///< headless: simulated seconds to run (default 10 when frames unset)
  int frames = -1;          ///< stop after this many frames
  float dt = 1.0f / 60.0f;  ///< headless frame delta
  uint64_t seed = 1;
  std::string dataDir;    ///< "" : the user's data folder
  std::string assetsDir;  ///< "" : the assets next to the sources
  std::string screenshot;
  std::string inputScript;
  int width = 1280, height = 720;
  /// The human fighter plays itself (the game installs its autopilot).
  bool autopilot = false;
  /// Options given on the command line, in order (for the warnings and the log's first line).
  std::vector<std::string> given;
};

/// One command-line option. `apply` reads the value (empty for a flag) into the options; on a bad
/// value it returns false with the reason (without the option's name) in `error`.
struct OptionSpec {
  const char* name;   ///< "--scene"
  const char* value;  ///< "NAME"; nullptr for a flag
  const char* help;
  bool (*apply)(AppOptions& options, std::string_view value, std::string& error);
};
/// Every option the program takes, in the order --help lists them.
const std::vector<OptionSpec>& OptionTable();

/// What the game adds to the program.
struct AppHooks {
  std::function<void(Registry&)> registerTypes;
  /// Runs once the world exists and before the first scene loads (process-wide modes are set here).
  std::function<void(World&, const AppOptions&)> configure;
  /// Extra members of the headless summary line, as `"key": value, ...` (may be empty).
  std::function<std::string(World&)> summarize;
  /// Headless: asked after every frame; true ends the run early (a match that has its result).
  std::function<bool(World&)> finished;
};

/// Parses the command line ("--opt value" or "--opt=value"); false with a one-line message in
/// `error` for a bad option or value.
bool ParseOptions(int argc, char** argv, AppOptions& out, std::string& error);
std::string UsageText();
/// The game's version, as CMake's project version gives it.
std::string VersionText();
/// One line for each option given that does nothing in a headless run.
std::vector<std::string> HeadlessWarnings(const AppOptions& options);
/// Scene names a player can start: the build order first, then every other scene file.
std::vector<std::string> AvailableScenes(World& world);

/// Runs the headless loop on a world that has its scene: fixed frame delta, no window, no device.
/// Returns the one-line JSON summary.
std::string RunHeadless(World& world, const AppOptions& options, const AppHooks& hooks);

/// The whole program.
int RunApp(int argc, char** argv, const AppHooks& hooks);

}  // namespace ka
