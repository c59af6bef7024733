#pragma once
// The game in a window: SDL2, an OpenGL 3.3 core context, audio device, real frame delta.
#include <string>

namespace ka {

class World;

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool touch = false;          ///< start in touch mode (on-screen controls)
  std::string screenshotPath;  ///< save a PNG of frame `frames` and exit
  int frames = -1;             ///< stop after this many frames (-1: until quit)
  std::string inputScript;     ///< replay timed input events from this file
  std::string title = "Knockabout";
};

enum class WindowResult {
  Quit,       ///< the player closed the game
  NoDisplay,  ///< no display could be opened
  Failed,     ///< a window opened but something failed (message in the log)
};

/// Opens the sound device (once per world); says in one line when there is none. A window run
/// does this at start, before the scene's first sound, so the audio library's own complaints
/// never reach the terminal.
void OpenSoundDevice(World& world);

/// Runs frames of `world` in a window until quit (or `frames`). Saves what must be saved on exit.
/// When it returns NoDisplay or Failed, `whyNot` (if given) gets the one-line reason.
WindowResult RunWindow(World& world, const WindowOptions& options, std::string* whyNot = nullptr);

}  // namespace ka
