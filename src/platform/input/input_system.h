#pragma once
// Keyboard, mouse, gamepad and touch state of one world. Devices (the window loop, scripted input,
// tests) push events through the On* functions at any time; BeginFrame applies them, so every
// component sees the same state and the same edges for the whole frame.
//
//   auto& in = world.ensureSystem<InputSystem>();
//   in.OnKey(Key::Space, true);      // a device event
//   world.Step(dt);                  // GetKeyDown(Key::Space) is true during this frame only
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/subsystem.h"

namespace ka {

class World;
class PlayerInput;
struct InputBindings;

enum class Key : int {
  Unknown = 0,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Space,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Escape,
  Enter,
  Tab,
  Backspace,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Left,
  Right,
  Count
};

/// Key from its name ("A", "Num1", "Space", "LeftShift", "F11", "Up", ...); Unknown if none.
Key KeyFromName(std::string_view name);
/// The name KeyFromName accepts ("" for Unknown).
const char* KeyName(Key key);

enum class GamepadButton : int {
  South,
  East,
  West,
  North,  ///< A, B, X, Y on an Xbox layout
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};
GamepadButton GamepadButtonFromName(std::string_view name, bool* ok = nullptr);

enum class GamepadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int64_t id = 0;
  Vec2 position;       ///< pixels, origin top-left
  Vec2 delta;          ///< movement during this frame
  Vec2 startPosition;  ///< where the finger went down
  TouchPhase phase = TouchPhase::Began;
};

/// The device family that produced the latest meaningful event.
enum class InputDevice { KeyboardMouse, Gamepad, Touch };

class InputSystem : public Subsystem {
 public:
  explicit InputSystem(World& world);
  ~InputSystem() override;
  /// Input is read before every other stage's subsystem.
  int Order() const override { return -1000; }
  void BeginFrame(World& world) override;

  // --- keyboard ---
  bool GetKey(Key key) const;
  /// Went down this frame.
  bool GetKeyDown(Key key) const;
  /// Went up this frame.
  bool GetKeyUp(Key key) const;
  bool anyKeyDown() const { return anyKeyDown_; }

  // --- mouse (button 0 left, 1 right, 2 middle) ---
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  /// Pixels, origin top-left of the drawable.
  Vec2 mousePosition() const { return mousePosition_; }
  /// Motion during this frame in pixels (x right, y down); also while the cursor is locked.
  Vec2 mouseDelta() const { return mouseDelta_; }
  /// Wheel steps during this frame (positive: away from the user).
  float mouseWheel() const { return mouseWheel_; }

  // --- gamepad (the first connected one) ---
  bool gamepadConnected() const { return gamepadConnected_; }
  bool GetGamepadButton(GamepadButton b) const;
  bool GetGamepadButtonDown(GamepadButton b) const;
  bool GetGamepadButtonUp(GamepadButton b) const;
  /// Sticks -1..1 with y up (pushed forward is +y); triggers 0..1.
  float GetGamepadAxis(GamepadAxis axis) const;
  Vec2 leftStick() const;
  Vec2 rightStick() const;

  // --- touch ---
  /// Fingers of this frame; an Ended finger is listed once, in the frame it lifted.
  const std::vector<Touch>& touches() const { return touches_; }
  const Touch* FindTouch(int64_t id) const;

  // --- screen and cursor ---
  /// Drawable size in pixels (the window loop keeps it current; 1280 x 720 until then).
  Vec2 screenSize() const { return screenSize_; }
  void setScreenSize(Vec2 size) { screenSize_ = size; }
  /// Locked: the pointer stays put, and only mouseDelta moves. The window loop applies both.
  bool cursorLocked() const { return cursorLocked_; }
  void setCursorLocked(bool locked) { cursorLocked_ = locked; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

  /// Touch mode of the game (`--touch`): every PlayerInput starts in the "Touch" scheme.
  bool preferTouch() const { return preferTouch_; }
  void setPreferTouch(bool on) { preferTouch_ = on; }

  /// Device of the latest key, click, mouse motion, gamepad input beyond the dead zone or touch.
  InputDevice lastDevice() const { return lastDevice_; }
  /// Whether each device family produced input this frame.
  bool usedThisFrame(InputDevice d) const { return used_[static_cast<int>(d)]; }

  /// Bindings of assets/input_bindings.json (loaded on first use; built-in defaults if the file
  /// is missing or broken, with the error in the log), then the user's override file if one is
  /// set and exists (a broken one is named in the log and changes nothing).
  const InputBindings& bindings();
  /// Replaces the bindings (tests, a rebinding menu).
  void SetBindings(const InputBindings& bindings);
  /// The user's override file (the window loop sets UserBindingsPath(); "" reads none, as in
  /// tests). Setting it loads the bindings afresh on their next use.
  void setUserBindingsPath(std::string path);

  // --- named actions of the bindings ("Attack", "Dodge", "Grab", "Pause", ...) ---
  bool GetAction(std::string_view action);
  bool GetActionDown(std::string_view action);
  bool GetActionUp(std::string_view action);

  // --- the feeding side: devices, scripted input and tests ---
  void OnKey(Key key, bool down);
  void OnMouseButton(int button, bool down);
  /// Absolute pointer position; the delta is taken from the previous position.
  void OnMouseMove(Vec2 position);
  /// Position and relative motion (a locked cursor reports motion without moving).
  void OnMouseMotion(Vec2 position, Vec2 delta);
  void OnWheel(float steps);
  void OnGamepadConnected(bool connected);
  void OnGamepadButton(GamepadButton button, bool down);
  /// Sticks -1..1 with y up, triggers 0..1.
  void OnGamepadAxis(GamepadAxis axis, float value);
  /// A finger: Began, Moved (or Stationary), Ended.
  void OnTouch(int64_t id, TouchPhase phase, Vec2 position);
  /// The window lost the focus: releases every key, button and finger, and reports focusLost()
  /// in the next frame.
  void ReleaseAll();
  /// The focus was lost since the previous frame (the match pauses and the cursor is freed).
  bool focusLost() const { return focusLost_; }

  // --- used by PlayerInput ---
  void Register(PlayerInput* p);
  void Unregister(PlayerInput* p);

 private:
  struct Event;
  void Apply(const Event& e);
  bool ActionState(std::string_view action, int which);

  World& world_;
  std::vector<Event> pending_;
  static constexpr int kKeys = static_cast<int>(Key::Count);
  static constexpr int kPadButtons = static_cast<int>(GamepadButton::Count);
  std::array<bool, kKeys> key_{}, keyDown_{}, keyUp_{};
  std::array<bool, 3> mouse_{}, mouseDown_{}, mouseUp_{};
  std::array<bool, kPadButtons> pad_{}, padDown_{}, padUp_{};
  std::array<float, static_cast<int>(GamepadAxis::Count)> axes_{};
  bool anyKeyDown_ = false;
  Vec2 mousePosition_, mouseDelta_;
  float mouseWheel_ = 0;
  bool gamepadConnected_ = false;
  std::vector<Touch> touches_;
  Vec2 screenSize_{1280, 720};
  bool cursorLocked_ = false;
  bool cursorVisible_ = true;
  bool preferTouch_ = false;
  InputDevice lastDevice_ = InputDevice::KeyboardMouse;
  std::array<bool, 3> used_{};
  std::unique_ptr<InputBindings> bindings_;
  std::string userBindingsPath_;
  bool focusLost_ = false;
  std::vector<PlayerInput*> players_;
};

}  // namespace ka
