#pragma once
// The program around the game: command line, the world, the window or the headless loop.
#include <cstdint>
#include <functional>
#include <string>

namespace ka {

class Registry;
class World;

struct AppOptions {
  bool headless = false;
  bool touch = false;
  bool fullscreen = false;
  bool help = false;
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
};

/// What the game adds to the program.
struct AppHooks {
  std::function<void(Registry&)> registerTypes;
  /// Runs once the world exists and before the first scene loads (process-wide modes are set here).
  std::function<void(World&, const AppOptions&)> configure;
  /// Extra members of the headless summary line, as `"key": value, ...` (may be empty).
  std::function<std::string(World&)> summarize;
};

/// Parses the command line; false with a message in `error` for a bad option.
bool ParseOptions(int argc, char** argv, AppOptions& out, std::string& error);
std::string UsageText();

/// Runs the headless loop on a world that has its scene: fixed frame delta, no window, no device.
/// Returns the one-line JSON summary.
std::string RunHeadless(World& world, const AppOptions& options, const AppHooks& hooks);

/// The whole program.
int RunApp(int argc, char** argv, const AppHooks& hooks);

}  // namespace ka
