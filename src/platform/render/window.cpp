/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into calls on the
 * InputSystem. Open must succeed before a frame is polled, drawn and swapped; Close undoes it and
 * also runs at the start of Open and in the destructor. All SDL handles live in Impl, which also
 * remembers the one gamepad in use and the cursor state last applied. PollEvents scales mouse and
 * touch positions to drawable pixels, the same unit ReadPixels uses for its image, which WritePng
 * can then store.
 */
#include "platform/render/window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

// Must come before the GL header, otherwise glBindFramebuffer is not declared.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "platform/input/input_system.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace ka {

namespace {

// Works on scancodes, so a key is known by its place on the keyboard, not by the letter the layout
// prints. The three range tests need Key to list A to Z, Num1 to Num9 and F1 to F12 in SDL's
// order: SDL_SCANCODE_D is A + 3 and becomes Key::A + 3.
Key FromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Num1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    // SDL numbers the 0 key after 9, so it falls outside the 1 to 9 range above.
    case SDL_SCANCODE_0:
      return Key::Num0;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightControl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_DELETE:
      return Key::Delete;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    default:
      return Key::Unknown;
  }
}

// Maps the face buttons by position (A is the bottom one). For a button without a counterpart it
// returns false and leaves `out` unset, so callers must check the result first.
bool FromPadButton(Uint8 b, GamepadButton& out) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      out = GamepadButton::South;
      return true;
    case SDL_CONTROLLER_BUTTON_B:
      out = GamepadButton::East;
      return true;
    case SDL_CONTROLLER_BUTTON_X:
      out = GamepadButton::West;
      return true;
    case SDL_CONTROLLER_BUTTON_Y:
      out = GamepadButton::North;
      return true;
    case SDL_CONTROLLER_BUTTON_BACK:
      out = GamepadButton::Back;
      return true;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      out = GamepadButton::Guide;
      return true;
    case SDL_CONTROLLER_BUTTON_START:
      out = GamepadButton::Start;
      return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      out = GamepadButton::LeftStick;
      return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      out = GamepadButton::RightStick;
      return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      out = GamepadButton::LeftShoulder;
      return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      out = GamepadButton::RightShoulder;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      out = GamepadButton::DpadUp;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      out = GamepadButton::DpadDown;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      out = GamepadButton::DpadLeft;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      out = GamepadButton::DpadRight;
      return true;
    default:
      return false;
  }
}

}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SDL_GameController* pad = nullptr;
  // SDL's instance id of the open pad, which button, axis and removal events carry. It is not the
  // device index used for opening; -1 matches no pad.
  SDL_JoystickID padId = -1;
  bool fullscreen = false;
  // Set once the video subsystem is up, so that Close shuts down only what was started.
  bool videoInit = false;
  std::vector<std::function<void(const void*)>> listeners;
  // Cursor state last handed to SDL. The defaults equal SDL's own starting state: not locked,
  // visible.
  bool lastLocked = false, lastVisible = true;

  // Keeps a pad that is already open; otherwise takes the first device SDL knows as a game
  // controller and can open, moving on to the next when opening fails. `input` may be null, in
  // which case nobody is told here.
  void OpenFirstPad(InputSystem* input) {
    if (pad) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!SDL_IsGameController(i)) continue;
      pad = SDL_GameControllerOpen(i);
      if (pad) {
        padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (input) input->OnGamepadConnected(true);
        return;
      }
    }
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
// Defined here because Impl is incomplete in the header, and Close needs impl_ still alive.
Window::~Window() {
  Close();
}

// Returns NoDisplay when there is nothing to show a window on, and Failed when the display works
// but the window or its context does not. A failure after video started ends in Close, so no
// half-open state remains.
Window::OpenResult Window::Open(const WindowConfig& config, std::string& error) {
  Close();
  // Fingers are handled as touches by the game; synthetic mouse events would press buttons twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The reverse direction: a mouse click must not also arrive as a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Asks SDL not to request that the X11 compositor be bypassed for this window.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  // A variable that is set but empty counts as not set, here and for the two displays below.
  bool wantsDriver = forced && *forced;
  const char* display = std::getenv("DISPLAY");
  bool hasX = display && *display;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool hasWayland = wayland && *wayland;
#ifdef __linux__
  // Without a display server SDL would probe Wayland (printing complaints) and settle for its
  // offscreen driver, which shows the player nothing.
  if (!wantsDriver && !hasX && !hasWayland) {
    error = "no display to open a window on (DISPLAY is not set)";
    return OpenResult::NoDisplay;
  }
  // With only an X display named, a dead one must be reported as such, not as Wayland's missing
  // runtime folder.
  if (!wantsDriver && hasX && !hasWayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    // DISPLAY is blamed only when it was the sole display named; hasX also guarantees that
    // `display` is not null when it is joined to the text.
    error = hasX && !hasWayland
                ? std::string("cannot connect to the display DISPLAY=") + display + " (" +
                      SDL_GetError() + ")"
                : std::string("no display could be opened (") + SDL_GetError() + ")";
    return OpenResult::NoDisplay;
  }
  impl_->videoInit = true;
  // SDL's invisible drivers count as a display only when asked for by name (SDL_VIDEODRIVER).
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver && !wantsDriver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    error =
        std::string("no display to open a window on (only SDL's ") + driver + " driver is there)";
    Close();
    return OpenResult::NoDisplay;
  }
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    // The game plays without a gamepad; nothing to report but the reason in the error text.
  }
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // Desktop fullscreen covers the screen at its current resolution instead of switching the video
  // mode.
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl_->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
  if (!impl_->window) {
    // The text is built before Close, whose own SDL calls could replace the message SDL_GetError
    // returns. The same order holds for the context below.
    error = "a " + std::to_string(config.width) + "x" + std::to_string(config.height) +
            " window could not be created (" + SDL_GetError() + ")";
    Close();
    return OpenResult::Failed;
  }
  impl_->fullscreen = config.fullscreen;
  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (!impl_->context) {
    error = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
    Close();
    return OpenResult::Failed;
  }
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  // -1 asks for adaptive vsync, where a late frame is shown at once instead of waiting for the
  // next refresh. Drivers without it return an error, and plain vsync (1) is used.
  if (config.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!config.vsync) SDL_GL_SetSwapInterval(0);
  // No InputSystem is at hand here, so a pad found now is reported by the first PollEvents.
  impl_->OpenFirstPad(nullptr);
  return OpenResult::Ok;
}

// Releases in reverse order of creation: the context before its window, the subsystems last. Every
// handle is nulled, so a second call does nothing.
void Window::Close() {
  if (impl_->pad) SDL_GameControllerClose(impl_->pad);
  impl_->pad = nullptr;
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  impl_->context = nullptr;
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  impl_->window = nullptr;
  if (impl_->videoInit) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    impl_->videoInit = false;
  }
}

bool Window::isOpen() const {
  return impl_->window != nullptr;
}

// Listeners cannot be removed and survive Close, so whatever one captures must live as long as
// events are polled.
void Window::AddEventListener(std::function<void(const void*)> listener) {
  impl_->listeners.push_back(std::move(listener));
}

bool Window::PollEvents(InputSystem& input) {
  bool keepOpen = true;
  // Catches up on a pad that Open found before any InputSystem was known.
  if (impl_->pad && !input.gamepadConnected()) input.OnGamepadConnected(true);
  SDL_Event e;
  Vec2 size = drawableSize();
  int ww = 1, wh = 1;
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  // Mouse coordinates come in window points; the game works in drawable pixels.
  float sx = size.x / static_cast<float>(std::max(1, ww));
  // Example: a window 1280 points wide with a 2560 pixel drawable gives sx = 2, so x = 100 becomes
  // pixel 200. The max keeps a zero-sized window from dividing by zero.
  float sy = size.y / static_cast<float>(std::max(1, wh));
  while (SDL_PollEvent(&e)) {
    // Listeners see each event first but cannot consume it: it is handled below whatever they do.
    for (auto& l : impl_->listeners) l(&e);
    switch (e.type) {
      case SDL_QUIT:
        keepOpen = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) keepOpen = false;
        // Releases that happen while another window has the focus never arrive here, so held keys
        // would otherwise stay down.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.ReleaseAll();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        bool altEnter = alt && e.key.keysym.scancode == SDL_SCANCODE_RETURN;
        // Auto-repeat is ignored, or holding F11 would flip the mode over and over.
        if (down && !e.key.repeat && (altEnter || e.key.keysym.scancode == SDL_SCANCODE_F11))
          ToggleFullscreen();
        // Alt+Enter belongs to the window; the game must not also see an Enter press.
        if (e.key.repeat || (altEnter && down)) break;
        // F11 still reaches the game as Key::F11. The release of Enter passes too, even with Alt
        // held, so an Enter pressed before Alt does not stay down.
        Key k = FromScancode(e.key.keysym.scancode);
        if (k != Key::Unknown) input.OnKey(k, down);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        input.OnMouseMotion(
            {static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy},
            {static_cast<float>(e.motion.xrel) * sx, static_cast<float>(e.motion.yrel) * sy});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // The engine counts left 0, right 1, middle 2, unlike SDL, which puts middle before right.
        // Further buttons give -1 and are dropped.
        int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                : e.button.button == SDL_BUTTON_RIGHT  ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                       : -1;
        if (b >= 0) input.OnMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        input.OnWheel(static_cast<float>(e.wheel.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                        : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                 : TouchPhase::Moved;
        // Finger ids are unique per touch device only.
        int64_t id = static_cast<int64_t>(e.tfinger.touchId) * 1000003 +
                     static_cast<int64_t>(e.tfinger.fingerId);
        // Finger positions come as fractions of the window, so they are multiplied by the pixel
        // size directly, without sx and sy: 0.5 on a 1920 pixel width is 960.
        input.OnTouch(id, ph, {e.tfinger.x * size.x, e.tfinger.y * size.y});
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // Does nothing while a pad is open, so a second one plugged in does not take over.
        impl_->OpenFirstPad(&input);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        // Removal of a pad that is not the one in use is ignored.
        if (impl_->pad && e.cdevice.which == impl_->padId) {
          SDL_GameControllerClose(impl_->pad);
          impl_->pad = nullptr;
          impl_->padId = -1;
          input.OnGamepadConnected(false);
          // Falls back to another connected pad; `input` then sees a disconnect followed by a
          // connect.
          impl_->OpenFirstPad(&input);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        if (e.cbutton.which != impl_->padId) break;
        GamepadButton b;
        if (FromPadButton(e.cbutton.button, b))
          input.OnGamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        if (e.caxis.which != impl_->padId) break;
        // Full right, 32767, gives exactly 1. Sticks reach -32768 the other way, which is about
        // -1.00003; triggers run from 0 to 1.
        float v = static_cast<float>(e.caxis.value) / 32767.0f;
        switch (e.caxis.axis) {
          // SDL's sticks point y down; ours point y up (pushed forward is +y).
          case SDL_CONTROLLER_AXIS_LEFTX:
            input.OnGamepadAxis(GamepadAxis::LeftX, v);
            break;
          case SDL_CONTROLLER_AXIS_LEFTY:
            input.OnGamepadAxis(GamepadAxis::LeftY, -v);
            break;
          case SDL_CONTROLLER_AXIS_RIGHTX:
            input.OnGamepadAxis(GamepadAxis::RightX, v);
            break;
          case SDL_CONTROLLER_AXIS_RIGHTY:
            input.OnGamepadAxis(GamepadAxis::RightY, -v);
            break;
          case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            input.OnGamepadAxis(GamepadAxis::LeftTrigger, v);
            break;
          case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            input.OnGamepadAxis(GamepadAxis::RightTrigger, v);
            break;
          default:
            break;
        }
        break;
      }
      default:
        break;
    }
  }
  // Read again because a resize or fullscreen switch handled in the loop may have changed the
  // size.
  input.setScreenSize(drawableSize());
  return keepOpen;
}

// Calls SDL only when the wish differs from what was last applied, so it can run every frame.
void Window::ApplyCursor(const InputSystem& input) {
  if (input.cursorLocked() != impl_->lastLocked) {
    SDL_SetRelativeMouseMode(input.cursorLocked() ? SDL_TRUE : SDL_FALSE);
    impl_->lastLocked = input.cursorLocked();
  }
  if (input.cursorVisible() != impl_->lastVisible) {
    SDL_ShowCursor(input.cursorVisible() ? SDL_ENABLE : SDL_DISABLE);
    impl_->lastVisible = input.cursorVisible();
  }
}

void Window::Swap() {
  if (impl_->window) SDL_GL_SwapWindow(impl_->window);
}

void Window::ToggleFullscreen() {
  if (!impl_->window) return;
  impl_->fullscreen = !impl_->fullscreen;
  SDL_SetWindowFullscreen(impl_->window, impl_->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::fullscreen() const {
  return impl_->fullscreen;
}

// On high-density screens this is larger than the window size in points. Without a window it is 0
// by 0.
Vec2 Window::drawableSize() const {
  if (!impl_->window) return {0, 0};
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// Call it after drawing and before Swap, since the back buffer's content is undefined after a
// swap, and with this window's context current.
std::vector<uint8_t> Window::ReadPixels(int& width, int& height) const {
  Vec2 s = drawableSize();
  width = static_cast<int>(s.x);
  height = static_cast<int>(s.y);
  std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // A closed or zero-sized window returns an empty image before any GL call.
  if (rows.empty()) return rows;
  // Framebuffer 0 is the window itself; a pass may have left another one bound for reading. This
  // binding and the pack alignment stay changed afterwards.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL reads bottom row first; images are stored top row first.
  size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> line(stride);
  // Swaps rows from the outside in. With height 5, rows 0 and 4, then 1 and 3 change places, and
  // the middle row stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rows.data() + static_cast<size_t>(y) * stride;
    uint8_t* b = rows.data() + static_cast<size_t>(height - 1 - y) * stride;
    std::copy(a, a + stride, line.data());
    std::copy(b, b + stride, a);
    std::copy(line.begin(), line.end(), b);
  }
  // The alpha left by blending means nothing on screen but would make the saved image see-through,
  // so every pixel becomes opaque.
  for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  return rows;
}

void* Window::nativeWindow() const {
  return impl_->window;
}
void* Window::glContext() const {
  return impl_->context;
}

// A buffer larger than the image is accepted and its tail ignored; one too small is refused, since
// the encoder would read past its end.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error) {
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    error = path + ": no image to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = path + ": the PNG could not be written";
    return false;
  }
  return true;
}

}  // namespace ka
