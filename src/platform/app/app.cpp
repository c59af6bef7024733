#include "platform/app/app.h"

#include <chrono>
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

namespace ka {

std::string UsageText() {
  return "usage: knockabout [options]\n"
         "  --headless          run without window or sound and print a JSON summary\n"
         "  --scene NAME        start in scene NAME (default: the start-up scene)\n"
         "  --seconds S         headless: simulated seconds to run (default 10)\n"
         "  --frames N          stop after N frames (window or headless)\n"
         "  --dt D              headless: seconds per frame (default 1/60)\n"
         "  --seed N            seed of the random generator (default 1)\n"
         "  --touch             touch mode: on-screen controls instead of keyboard and mouse\n"
         "  --data-dir DIR      where saves, settings and the log live\n"
         "  --assets DIR        the game's data folder\n"
         "  --screenshot PATH   save a PNG of the last frame (with --frames) and exit\n"
         "  --input-script FILE replay timed input events from FILE\n"
         "  --width W --height H --fullscreen   window size and mode\n";
}

bool ParseOptions(int argc, char** argv, AppOptions& o, std::string& error) {
  auto need = [&](int& i, const char* flag) -> const char* {
    if (i + 1 >= argc) {
      error = std::string(flag) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  auto number = [&](const char* text, const char* flag, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    if (!end || *end != '\0' || text[0] == '\0') {
      error = std::string(flag) + ": \"" + text + "\" is not a number";
      return false;
    }
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = nullptr;
    double d = 0;
    if (a == "--headless")
      o.headless = true;
    else if (a == "--touch")
      o.touch = true;
    else if (a == "--fullscreen")
      o.fullscreen = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--scene") {
      if (!(v = need(i, "--scene"))) return false;
      o.scene = v;
    } else if (a == "--data-dir") {
      if (!(v = need(i, "--data-dir"))) return false;
      o.dataDir = v;
    } else if (a == "--assets") {
      if (!(v = need(i, "--assets"))) return false;
      o.assetsDir = v;
    } else if (a == "--screenshot") {
      if (!(v = need(i, "--screenshot"))) return false;
      o.screenshot = v;
    } else if (a == "--input-script") {
      if (!(v = need(i, "--input-script"))) return false;
      o.inputScript = v;
    } else if (a == "--seconds" || a == "--frames" || a == "--dt" || a == "--seed" ||
               a == "--width" || a == "--height") {
      if (!(v = need(i, a.c_str())) || !number(v, a.c_str(), d)) return false;
      if (a == "--seconds")
        o.seconds = static_cast<float>(d);
      else if (a == "--frames")
        o.frames = static_cast<int>(d);
      else if (a == "--dt")
        o.dt = static_cast<float>(d);
      else if (a == "--seed")
        o.seed = static_cast<uint64_t>(d);
      else if (a == "--width")
        o.width = static_cast<int>(d);
      else
        o.height = static_cast<int>(d);
      if ((a == "--dt" && d <= 0) || (a != "--dt" && a != "--seed" && d < 0)) {
        error = a + " must be positive";
        return false;
      }
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

std::string RunHeadless(World& world, const AppOptions& options, const AppHooks& hooks) {
  world.app().headless = true;
  int frames = options.frames;
  if (frames < 0) {
    float seconds = options.seconds < 0 ? 10.0f : options.seconds;
    frames = static_cast<int>(std::lround(seconds / options.dt));
  }
  auto start = std::chrono::steady_clock::now();
  int ran = 0;
  for (; ran < frames && !world.app().quitRequested; ++ran) world.Step(options.dt);
  auto end = std::chrono::steady_clock::now();
  double ms = std::chrono::duration<double, std::milli>(end - start).count();
  std::ostringstream out;
  out << "{\"scene\": \"" << world.scenes().activeName() << "\", \"frames\": " << ran
      << ", \"simulated_seconds\": " << ran * options.dt
      << ", \"wall_ms_per_frame\": " << (ran ? ms / ran : 0.0) << ", \"seed\": " << options.seed;
  if (hooks.summarize) {
    std::string extra = hooks.summarize(world);
    if (!extra.empty()) out << ", " << extra;
  }
  out << "}";
  return out.str();
}

int RunApp(int argc, char** argv, const AppHooks& hooks) {
  AppOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::cerr << "knockabout: " << error << "\n" << UsageText();
    return 2;
  }
  if (options.help) {
    std::cout << UsageText();
    return 0;
  }
  auto registry = std::make_shared<Registry>();
  if (hooks.registerTypes) hooks.registerTypes(*registry);
  WorldOptions wo;
  wo.seed = options.seed;
  wo.assetsDir = options.assetsDir;
  wo.registry = registry;
  World world(wo);

  std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  world.log().OpenFile(dataDir + "/knockabout.log");
  auto prefs = PrefsStore::Open(world, dataDir);
  if (prefs->otherGameRunning()) {
    // One save per folder: a second game would overwrite the first one's progress.
    world.log().Write(prefs->otherGameMessage());
    return 3;
  }
  world.AddSystem(std::move(prefs));

  if (hooks.configure) hooks.configure(world, options);
  std::string scene = options.scene;
  if (scene.empty()) {
    const auto& order = world.scenes().buildOrder();
    if (order.empty()) {
      world.log().Write("No scene to start: assets/scenes/index.json lists none");
      return 1;
    }
    scene = order.front();
  }
  LoadResult loaded = world.scenes().LoadNow(scene);
  if (!loaded.ok) return 1;  // the loader has logged the one-line reason

  if (!options.headless) {
    WindowOptions w;
    w.width = options.width;
    w.height = options.height;
    w.fullscreen = options.fullscreen;
    w.touch = options.touch;
    w.screenshotPath = options.screenshot;
    w.frames = options.frames;
    w.inputScript = options.inputScript;
    WindowResult r = RunWindow(world, w);
    if (r == WindowResult::Quit) return 0;
    if (r == WindowResult::Failed) return 1;
    // No display: play the same scene headless.
  }
  std::cout << RunHeadless(world, options, hooks) << std::endl;
  return 0;
}

}  // namespace ka
