#pragma once
// The platform's input component: while enabled it fills the ControlInput of its object at the
// start of every frame (before any Update) from the bindings of the active control scheme.
#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/input/input_system.h"

namespace ka {

template <class T>
class TypeBuilder;
class ControlInput;

/// Bindings of one world, from assets/input_bindings.json.
struct InputBindings {
  struct Action {
    std::vector<Key> keys;
    std::vector<int> mouseButtons;
    std::vector<GamepadButton> buttons;
    std::vector<GamepadAxis> triggers;  ///< pressed beyond 0.5
  };
  // Keyboard and mouse.
  std::vector<Key> up{Key::W, Key::Up}, down{Key::S, Key::Down};
  std::vector<Key> left{Key::A, Key::Left}, right{Key::D, Key::Right};
  std::vector<Key> jump{Key::Space}, sprint{Key::LeftShift};
  float mouseLookScale = 0.15f;  ///< degrees of look per pixel of motion
  bool invertMouseY = false;
  // Gamepad.
  std::vector<GamepadButton> padJump{GamepadButton::South};
  std::vector<GamepadButton> padSprint{GamepadButton::LeftShoulder, GamepadButton::LeftStick};
  float stickDeadZone = 0.15f;
  float gamepadLookSpeed = 150;  ///< degrees per second at full right stick
  bool invertGamepadY = false;
  /// Named actions the game polls (the fighter's attack, dodge, grab, pause).
  std::map<std::string, Action, std::less<>> actions;

  /// The defaults as shipped (what the file also says).
  static InputBindings Defaults();
};

/// Parses the shipped bindings file over the built-in defaults (it may add actions). On failure
/// returns false with "file:line: field: what is wrong" in `error` and leaves `out` untouched.
[[nodiscard]] bool ParseInputBindings(const std::string& text, const std::string& fileName,
                                      InputBindings& out, std::string& error);
/// Applies a user's override file: each list or value it names replaces that one binding of
/// `inout`; an action must already exist. On failure `inout` is untouched and `error` says
/// "file:line: field: what is wrong".
[[nodiscard]] bool ApplyInputBindingsOverride(const std::string& text, const std::string& fileName,
                                              InputBindings& inout, std::string& error);
/// The user's override file: $XDG_CONFIG_HOME/knockabout/input_bindings.json, else
/// ~/.config/knockabout/input_bindings.json ("" when neither folder is known).
std::string UserBindingsPath();

class PlayerInput : public Component {
 public:
  /// Scheme at start: "KeyboardMouse", "Gamepad" or "Touch" (touch mode of the game overrides).
  std::string DefaultScheme = "KeyboardMouse";
  /// Switch scheme by the device last used (touch is entered by a finger and left by a key press
  /// or the gamepad, never by mouse motion, so a touch-mode player clicking on-screen controls
  /// with a mouse keeps the touch scheme).
  bool AutoSwitch = true;

  /// "KeyboardMouse", "Gamepad" or "Touch".
  const std::string& currentControlScheme() const { return scheme_; }
  /// Ignores unknown names (and says so in the log).
  void SwitchCurrentControlScheme(const std::string& scheme);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Called by the InputSystem at the start of the frame, after the device events are applied.
  void Fill(InputSystem& input);

  static void Reflect(TypeBuilder<PlayerInput>& t);

 private:
  void EnterScheme(const std::string& scheme);
  std::string scheme_ = "KeyboardMouse";
  bool registered_ = false;
  bool filled_ = false;
};

}  // namespace ka
