#include "platform/app/window_app.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/input/input_script.h"
#include "platform/input/input_system.h"
#include "platform/input/player_input.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"

namespace ka {

namespace {

bool SaveScreenshot(World& world, const Window& window, const std::string& path) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba = window.ReadPixels(w, h);
  std::string error;
  if (!WritePng(path, rgba, w, h, error)) {
    world.log().Write("screenshot: " + error);
    return false;
  }
  world.log().Write("screenshot saved: " + path + " (" + std::to_string(w) + "x" +
                    std::to_string(h) + ")");
  return true;
}

}  // namespace

void OpenSoundDevice(World& world) {
  if (world.system<AudioSystem>()) return;
  // Without a device ALSA and the sound servers print their own lines straight to stderr; they
  // are held back while the device opens and the log says it once instead.
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int devnull = open("/dev/null", O_WRONLY);
  bool muted = saved >= 0 && devnull >= 0 && dup2(devnull, STDERR_FILENO) >= 0;
  bool echo = world.log().echoToStderr();
  world.log().SetEchoToStderr(false);
  bool headless = world.app().headless;
  world.app().headless = false;  // the audio system opens its device only for a windowed world
  AudioSystem& audio = world.ensureSystem<AudioSystem>();
  world.app().headless = headless;
  std::fflush(stderr);
  if (muted) dup2(saved, STDERR_FILENO);
  if (saved >= 0) close(saved);
  if (devnull >= 0) close(devnull);
  world.log().SetEchoToStderr(echo);
  if (!audio.deviceOpen())
    world.log().Write("No sound device could be opened: the game runs silent");
}

WindowResult RunWindow(World& world, const WindowOptions& options, std::string* whyNot) {
  auto fail = [&](WindowResult r, const std::string& why) {
    world.log().Write(why);
    if (whyNot) *whyNot = why;
    return r;
  };
  InputScript script;
  if (!options.inputScript.empty()) {
    std::string error;
    if (!script.LoadFile(options.inputScript, error))
      return fail(WindowResult::Failed, "input script: " + error);
  }

  Window window;
  WindowConfig config;
  config.width = options.width;
  config.height = options.height;
  config.fullscreen = options.fullscreen;
  config.title = options.title;
  std::string error;
  switch (window.Open(config, error)) {
    case Window::OpenResult::Ok:
      break;
    case Window::OpenResult::NoDisplay:
      return fail(WindowResult::NoDisplay, error);
    case Window::OpenResult::Failed:
      return fail(WindowResult::Failed, error);
  }
  OpenSoundDevice(world);

  // From here on components may assume a window; the renderer draws into its context.
  world.app().headless = false;
  InputSystem& input = world.ensureSystem<InputSystem>();
  // The player's own bindings apply to the game in a window; tests and headless runs read none.
  input.setUserBindingsPath(UserBindingsPath());
  RenderSystem& renderer = world.ensureSystem<RenderSystem>();
  // The picture quality ("auto", "low", "high"; auto goes by the GPU): the saved setting
  // "RenderQuality", or KNOCKABOUT_QUALITY for one run.
  auto quality = [&](const std::string& q, const std::string& from) {
    if (q == "auto" || q == "low" || q == "high")
      renderer.settings().quality = q;
    else
      world.log().Write(from + ": \"" + q + "\" is not auto, low or high; ignored");
  };
  if (auto* prefs = world.system<PrefsStore>(); prefs && prefs->HasKey("RenderQuality"))
    quality(prefs->GetString("RenderQuality"), "Setting RenderQuality");
  if (const char* q = std::getenv("KNOCKABOUT_QUALITY"); q && *q) quality(q, "KNOCKABOUT_QUALITY");
  renderer.AttachWindow(&window);
  input.setScreenSize(window.drawableSize());
  if (options.touch) input.setPreferTouch(true);

  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now(), last = start;
  long frame = 0;
  long screenshotFrame = -1;
  if (!options.screenshotPath.empty()) screenshotFrame = options.frames > 0 ? options.frames : 1;
  WindowResult result = WindowResult::Quit;
  bool screenshotFailed = false;

  while (true) {
    ++frame;
    Clock::time_point now = Clock::now();
    float dt = frame == 1 ? 1.0f / 60.0f : std::chrono::duration<float>(now - last).count();
    last = now;
    bool keepOpen = window.PollEvents(input);
    InputScript::Actions actions =
        script.Feed(frame, std::chrono::duration<double>(now - start).count(), input);

    world.Step(dt);

    for (const std::string& path : actions.screenshots)
      if (!SaveScreenshot(world, window, path)) screenshotFailed = true;
    if (frame == screenshotFrame && !SaveScreenshot(world, window, options.screenshotPath))
      screenshotFailed = true;
    window.Swap();
    window.ApplyCursor(input);

    if (!keepOpen || actions.quit || world.app().quitRequested) break;
    if (options.frames > 0 && frame >= options.frames) break;
    if (screenshotFrame > 0 && frame >= screenshotFrame) break;

    // Vsync already paces most displays; the cap holds where it does not (or is faster).
    int cap = world.app().targetFrameRate;
    if (cap > 0) {
      auto next = now + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(1.0 / cap));
      if (Clock::now() < next) std::this_thread::sleep_until(next);
    }
  }

  if (auto* prefs = world.system<PrefsStore>()) prefs->Save();
  renderer.AttachWindow(nullptr);
  window.Close();
  world.app().headless = true;
  if (screenshotFailed) {
    result = WindowResult::Failed;
    if (whyNot) *whyNot = "the screenshot could not be saved (see the log)";
  }
  return result;
}

}  // namespace ka
