#include "platform/input/player_input.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/json_file.h"
#include "platform/data/registry.h"
#include "platform/input/control_input.h"

namespace ka {

namespace {

constexpr const char* kSchemes[] = {"KeyboardMouse", "Gamepad", "Touch"};

bool IsScheme(const std::string& s) {
  for (const char* k : kSchemes)
    if (s == k) return true;
  return false;
}

bool AnyKey(const InputSystem& in, const std::vector<Key>& keys) {
  for (Key k : keys)
    if (in.GetKey(k)) return true;
  return false;
}
bool AnyKeyDown(const InputSystem& in, const std::vector<Key>& keys) {
  for (Key k : keys)
    if (in.GetKeyDown(k)) return true;
  return false;
}
bool AnyKeyUp(const InputSystem& in, const std::vector<Key>& keys) {
  for (Key k : keys)
    if (in.GetKeyUp(k)) return true;
  return false;
}
bool AnyPad(const InputSystem& in, const std::vector<GamepadButton>& b) {
  for (auto x : b)
    if (in.GetGamepadButton(x)) return true;
  return false;
}
bool AnyPadDown(const InputSystem& in, const std::vector<GamepadButton>& b) {
  for (auto x : b)
    if (in.GetGamepadButtonDown(x)) return true;
  return false;
}
bool AnyPadUp(const InputSystem& in, const std::vector<GamepadButton>& b) {
  for (auto x : b)
    if (in.GetGamepadButtonUp(x)) return true;
  return false;
}

/// Radial dead zone, rescaled so that output starts from 0 at its edge.
Vec2 DeadZone(Vec2 v, float zone) {
  float len = v.Length();
  if (len <= zone || zone >= 1) return {};
  float scaled = std::min(1.0f, (len - zone) / (1 - zone));
  return v * (scaled / len);
}

// --- bindings file ---

using nlohmann::json;

bool ReadKeys(const json& j, const std::string& where, std::vector<Key>& out,
              std::vector<int>* mouse, std::string& error) {
  if (!j.is_array()) {
    error = where + ": expected a list of key names";
    return false;
  }
  std::vector<Key> keys;
  std::vector<int> buttons;
  for (auto& e : j) {
    if (!e.is_string()) {
      error = where + ": expected a key name, got " + e.dump();
      return false;
    }
    std::string n = e.get<std::string>();
    if (mouse && n.size() == 6 && n.rfind("Mouse", 0) == 0 && n[5] >= '0' && n[5] <= '2') {
      buttons.push_back(n[5] - '0');
      continue;
    }
    Key k = KeyFromName(n);
    if (k == Key::Unknown) {
      error = where + ": unknown key \"" + n + "\"";
      return false;
    }
    keys.push_back(k);
  }
  out = std::move(keys);
  if (mouse) *mouse = std::move(buttons);
  return true;
}

bool ReadButtons(const json& j, const std::string& where, std::vector<GamepadButton>& out,
                 std::vector<GamepadAxis>* triggers, std::string& error) {
  if (!j.is_array()) {
    error = where + ": expected a list of gamepad button names";
    return false;
  }
  std::vector<GamepadButton> b;
  std::vector<GamepadAxis> t;
  for (auto& e : j) {
    if (!e.is_string()) {
      error = where + ": expected a gamepad button name, got " + e.dump();
      return false;
    }
    std::string n = e.get<std::string>();
    if (triggers && (n == "LeftTrigger" || n == "RightTrigger")) {
      t.push_back(n == "LeftTrigger" ? GamepadAxis::LeftTrigger : GamepadAxis::RightTrigger);
      continue;
    }
    bool ok = false;
    GamepadButton g = GamepadButtonFromName(n, &ok);
    if (!ok) {
      error = where + ": unknown gamepad button \"" + n + "\"";
      return false;
    }
    b.push_back(g);
  }
  out = std::move(b);
  if (triggers) *triggers = std::move(t);
  return true;
}

bool ReadNumber(const json& obj, const char* key, const std::string& where, float& out,
                std::string& error) {
  if (!obj.contains(key)) return true;
  const json& v = obj[key];
  if (!v.is_number()) {
    error = where + ": " + key + ": expected a number";
    return false;
  }
  out = v.get<float>();
  return true;
}

bool ReadBool(const json& obj, const char* key, const std::string& where, bool& out,
              std::string& error) {
  if (!obj.contains(key)) return true;
  const json& v = obj[key];
  if (!v.is_boolean()) {
    error = where + ": " + key + ": expected true or false";
    return false;
  }
  out = v.get<bool>();
  return true;
}

}  // namespace

InputBindings InputBindings::Defaults() {
  InputBindings b;
  b.actions["Attack"] = {{}, {0}, {GamepadButton::West}, {}};
  b.actions["Dodge"] = {{Key::C, Key::LeftControl}, {1}, {GamepadButton::East}, {}};
  b.actions["Grab"] = {{Key::E}, {}, {GamepadButton::North}, {}};
  b.actions["Pause"] = {{Key::Escape}, {}, {GamepadButton::Start}, {}};
  return b;
}

bool ParseInputBindings(const std::string& text, const std::string& fileName, InputBindings& out,
                        std::string& error) {
  // Names from the file end up in the error: keep the line short and printable.
  struct Tidy {
    std::string& line;
    ~Tidy() { line = json_file::TidyLine(line); }
  } tidy{error};
  json doc;
  std::string why;
  if (!json_file::Parse(text, doc, why) || !doc.is_object()) {
    error = fileName + ": not a JSON object" + (why.empty() ? "" : " (" + why + ")");
    return false;
  }
  InputBindings b = InputBindings::Defaults();
  if (doc.contains("KeyboardMouse")) {
    const json& k = doc["KeyboardMouse"];
    std::string w = fileName + ": KeyboardMouse";
    if (!k.is_object()) {
      error = w + ": expected an object";
      return false;
    }
    struct {
      const char* name;
      std::vector<Key>* keys;
    } lists[] = {{"MoveForward", &b.up},  {"MoveBack", &b.down}, {"MoveLeft", &b.left},
                 {"MoveRight", &b.right}, {"Jump", &b.jump},     {"Sprint", &b.sprint}};
    for (auto& l : lists)
      if (k.contains(l.name) && !ReadKeys(k[l.name], w + ": " + l.name, *l.keys, nullptr, error))
        return false;
    if (!ReadNumber(k, "MouseLookScale", w, b.mouseLookScale, error)) return false;
    if (!ReadBool(k, "InvertY", w, b.invertMouseY, error)) return false;
  }
  if (doc.contains("Gamepad")) {
    const json& g = doc["Gamepad"];
    std::string w = fileName + ": Gamepad";
    if (!g.is_object()) {
      error = w + ": expected an object";
      return false;
    }
    if (g.contains("Jump") && !ReadButtons(g["Jump"], w + ": Jump", b.padJump, nullptr, error))
      return false;
    if (g.contains("Sprint") &&
        !ReadButtons(g["Sprint"], w + ": Sprint", b.padSprint, nullptr, error))
      return false;
    if (!ReadNumber(g, "StickDeadZone", w, b.stickDeadZone, error)) return false;
    if (!ReadNumber(g, "LookSpeed", w, b.gamepadLookSpeed, error)) return false;
    if (!ReadBool(g, "InvertY", w, b.invertGamepadY, error)) return false;
    if (b.stickDeadZone < 0 || b.stickDeadZone >= 1) {
      error = w + ": StickDeadZone: must be at least 0 and below 1";
      return false;
    }
  }
  if (doc.contains("Actions")) {
    const json& a = doc["Actions"];
    std::string w = fileName + ": Actions";
    if (!a.is_object()) {
      error = w + ": expected an object of actions";
      return false;
    }
    for (auto it = a.begin(); it != a.end(); ++it) {
      std::string aw = w + ": " + it.key();
      if (!it->is_object()) {
        error = aw + ": expected an object with \"keys\" and \"gamepad\"";
        return false;
      }
      InputBindings::Action act;
      if (it->contains("keys") &&
          !ReadKeys((*it)["keys"], aw + ": keys", act.keys, &act.mouseButtons, error))
        return false;
      if (it->contains("gamepad") &&
          !ReadButtons((*it)["gamepad"], aw + ": gamepad", act.buttons, &act.triggers, error))
        return false;
      b.actions[it.key()] = std::move(act);
    }
  }
  out = std::move(b);
  return true;
}

// --- PlayerInput ---

void PlayerInput::Reflect(TypeBuilder<PlayerInput>& t) {
  t.Field("DefaultScheme", &PlayerInput::DefaultScheme)
      .Field("AutoSwitch", &PlayerInput::AutoSwitch);
  t.Op("SwitchCurrentControlScheme", &PlayerInput::SwitchCurrentControlScheme);
}

void PlayerInput::Awake() {
  if (IsScheme(DefaultScheme)) {
    scheme_ = DefaultScheme;
  } else {
    Log(object().path() + ": PlayerInput: DefaultScheme: unknown control scheme \"" +
        DefaultScheme + "\"; using KeyboardMouse");
    scheme_ = "KeyboardMouse";
  }
}

void PlayerInput::OnEnable() {
  world().ensureSystem<InputSystem>().Register(this);
  registered_ = true;
}

void PlayerInput::OnDisable() {
  if (registered_)
    if (auto* in = world().system<InputSystem>()) in->Unregister(this);
  registered_ = false;
}

void PlayerInput::OnDestroy() {
  OnDisable();
}

void PlayerInput::SwitchCurrentControlScheme(const std::string& scheme) {
  if (!IsScheme(scheme)) {
    Log("PlayerInput: unknown control scheme \"" + scheme + "\"");
    return;
  }
  EnterScheme(scheme);
}

void PlayerInput::EnterScheme(const std::string& scheme) {
  if (scheme == scheme_) return;
  scheme_ = scheme;
  // Values of the previous device must not keep acting under the new one.
  if (auto* ci = object().GetComponent<ControlInput>()) {
    ci->move = {};
    ci->look = {};
    ci->jump = false;
    ci->sprint = false;
  }
}

void PlayerInput::Fill(InputSystem& in) {
  if (!isActiveAndEnabled()) return;
  if (!filled_ && in.preferTouch()) EnterScheme("Touch");
  filled_ = true;
  if (AutoSwitch) {
    bool keyboard = in.anyKeyDown();
    bool mouse = in.usedThisFrame(InputDevice::KeyboardMouse);
    if (in.usedThisFrame(InputDevice::Touch)) {
      EnterScheme("Touch");
    } else if (in.usedThisFrame(InputDevice::Gamepad)) {
      EnterScheme("Gamepad");
    } else if (scheme_ == "Touch" ? keyboard : mouse) {
      EnterScheme("KeyboardMouse");
    }
  }
  auto* ci = object().GetComponent<ControlInput>();
  if (!ci) return;
  const InputBindings& b = in.bindings();

  if (scheme_ == "KeyboardMouse") {
    Vec2 m{(AnyKey(in, b.right) ? 1.0f : 0.0f) - (AnyKey(in, b.left) ? 1.0f : 0.0f),
           (AnyKey(in, b.up) ? 1.0f : 0.0f) - (AnyKey(in, b.down) ? 1.0f : 0.0f)};
    ci->move = m.SqrLength() > 1 ? m.Normalized() : m;
    Vec2 d = in.mouseDelta() * b.mouseLookScale;
    ci->look = {d.x, b.invertMouseY ? -d.y : d.y};
    ci->analogMovement = false;
    // Buttons are written on their edges only, so the controller may clear `jump` in the air.
    if (AnyKeyDown(in, b.jump)) ci->jump = true;
    if (AnyKeyUp(in, b.jump) && !AnyKey(in, b.jump)) ci->jump = false;
    if (AnyKeyDown(in, b.sprint)) ci->sprint = true;
    if (AnyKeyUp(in, b.sprint) && !AnyKey(in, b.sprint)) ci->sprint = false;
  } else if (scheme_ == "Gamepad") {
    ci->move = DeadZone(in.leftStick(), b.stickDeadZone);
    Vec2 r = DeadZone(in.rightStick(), b.stickDeadZone) * b.gamepadLookSpeed;
    // Stick up is +y; looking up lowers the pitch.
    ci->look = {r.x, b.invertGamepadY ? r.y : -r.y};
    ci->analogMovement = true;
    if (AnyPadDown(in, b.padJump)) ci->jump = true;
    if (AnyPadUp(in, b.padJump) && !AnyPad(in, b.padJump)) ci->jump = false;
    if (AnyPadDown(in, b.padSprint)) ci->sprint = true;
    if (AnyPadUp(in, b.padSprint) && !AnyPad(in, b.padSprint)) ci->sprint = false;
  }
  // Touch: the on-screen joystick and buttons write the record themselves.
}

}  // namespace ka
