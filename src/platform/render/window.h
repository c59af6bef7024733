#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context. Only this file's .cpp
// touches SDL's video side; everything else sees engine types.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace ka {

class InputSystem;

struct WindowConfig {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Knockabout";
};

class Window {
 public:
  enum class OpenResult { Ok, NoDisplay, Failed };

  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Opens the window and makes its context current; `error` says why not.
  OpenResult Open(const WindowConfig& config, std::string& error);
  void Close();
  bool isOpen() const;

  /// Feeds every pending event into `input`; returns false when the window was asked to close.
  /// F11 and Alt+Enter toggle fullscreen here.
  bool PollEvents(InputSystem& input);
  /// Applies the cursor lock and visibility that `input` asks for.
  void ApplyCursor(const InputSystem& input);
  void Swap();
  void ToggleFullscreen();
  bool fullscreen() const;
  /// Drawable size in pixels.
  Vec2 drawableSize() const;
  /// RGBA rows of the back buffer of the frame just drawn, top row first.
  std::vector<uint8_t> ReadPixels(int& width, int& height) const;

  /// Native handles for libraries that need them (SDL_Window*, SDL_GLContext).
  void* nativeWindow() const;
  void* glContext() const;
  /// Every raw SDL_Event (as const void*) is passed to these before the window handles it.
  void AddEventListener(std::function<void(const void* sdlEvent)> listener);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Writes RGBA rows (top first) as a PNG; false with the reason in `error`.
[[nodiscard]] bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width,
                            int height, std::string& error);

}  // namespace ka
