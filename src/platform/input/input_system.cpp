/*
 * Collects raw device events and turns them into input state that changes once per frame. The On
 * methods only append to pending_; BeginFrame clears the one-frame values, passes the queue in
 * order to Apply, and then lets each registered PlayerInput fill itself. The Get queries read the
 * arrays Apply writes, so they give steady answers until the next BeginFrame. Named actions add a
 * lookup in the bindings, which are built on first use and kept until they are replaced or
 * dropped.
 */
#include "platform/input/input_system.h"
#include "platform/core/text_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/world.h"
#include "platform/input/player_input.h"

namespace ka {

namespace {

// Indexed by the numeric value of Key, so the names must stand in the order of the enum.
// KeyFromName starts at 1 and so never matches slot 0.
constexpr const char* kKeyNames[] = {
    "",        "A",        "B",      "C",         "D",          "E",           "F",
    "G",       "H",        "I",      "J",         "K",          "L",           "M",
    "N",       "O",        "P",      "Q",         "R",          "S",           "T",
    "U",       "V",        "W",      "X",         "Y",          "Z",           "Num0",
    "Num1",    "Num2",     "Num3",   "Num4",      "Num5",       "Num6",        "Num7",
    "Num8",    "Num9",     "Space",  "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt", "RightAlt", "Escape", "Enter",     "Tab",        "Backspace",   "Delete",
    "F1",      "F2",       "F3",     "F4",        "F5",         "F6",          "F7",
    "F8",      "F9",       "F10",    "F11",       "F12",        "Up",          "Down",
    "Left",    "Right"};
// Catches a key added without a name, but not two names in the wrong order.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(Key::Count));

// Indexed by GamepadButton in the same way, except that slot 0 is a real button and the search
// starts there.
constexpr const char* kPadButtonNames[] = {
    "South",         "East",   "West",      "North",      "Back",
    "Guide",         "Start",  "LeftStick", "RightStick", "LeftShoulder",
    "RightShoulder", "DpadUp", "DpadDown",  "DpadLeft",   "DpadRight"};
static_assert(sizeof(kPadButtonNames) / sizeof(kPadButtonNames[0]) ==
              static_cast<size_t>(GamepadButton::Count));

constexpr float kPadActivity = 0.3f;  // stick travel that counts as using the gamepad

}  // namespace

// The match is exact, including case. Unknown is the only sign of failure.
Key KeyFromName(std::string_view name) {
  for (int i = 1; i < static_cast<int>(Key::Count); ++i)
    if (name == kKeyNames[i]) return static_cast<Key>(i);
  return Key::Unknown;
}

const char* KeyName(Key key) {
  int i = static_cast<int>(key);
  if (i < 0 || i >= static_cast<int>(Key::Count)) return "";
  return kKeyNames[i];
}

// South is also the result for an unknown name, so only `ok` tells that case from a real "South".
// `ok` may be null when the caller does not care.
GamepadButton GamepadButtonFromName(std::string_view name, bool* ok) {
  for (int i = 0; i < static_cast<int>(GamepadButton::Count); ++i)
    if (name == kPadButtonNames[i]) {
      if (ok) *ok = true;
      return static_cast<GamepadButton>(i);
    }
  if (ok) *ok = false;
  return GamepadButton::South;
}

// One flat record for all kinds of event; `kind` decides which fields count. `code` holds a key,
// mouse button, pad button or axis number, and `down` means connected for PadConnect.
struct InputSystem::Event {
  enum Kind {
    KeyEv,
    MouseButton,
    MouseMotion,
    Wheel,
    PadConnect,
    PadButton,
    PadAxis,
    TouchEv,
    FocusLost
  };
  explicit Event(Kind k) : kind(k) {}
  Kind kind;
  int code = 0;
  bool down = false;
  float value = 0;
  Vec2 position, delta;
  int64_t id = 0;
  TouchPhase phase = TouchPhase::Began;
};

InputSystem::InputSystem(World& world) : world_(world) {}
// Defined here because destroying pending_ needs the complete Event type, which exists only in
// this source file.
InputSystem::~InputSystem() = default;

// Down and up edges, mouse motion and wheel steps last one frame and are cleared first. Held keys,
// buttons, axes, the pointer position and lastDevice_ carry over, since devices report only
// changes.
void InputSystem::BeginFrame(World&) {
  keyDown_.fill(false);
  keyUp_.fill(false);
  mouseDown_.fill(false);
  mouseUp_.fill(false);
  padDown_.fill(false);
  padUp_.fill(false);
  used_.fill(false);
  anyKeyDown_ = false;
  focusLost_ = false;
  mouseDelta_ = {};
  mouseWheel_ = 0;

  // Fingers that lifted last frame are gone; the others rest until they move again.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta = {};
  }

  // A finger that goes down and up between two frames must still be seen down for one frame, so
  // its lift (and anything after it for that finger) waits for the next frame.
  std::vector<Event> deferred;
  // Example: down and up for finger 5 arrive together. The down is applied and the up is deferred;
  // on the next frame the finger starts as Stationary, so the up goes through and shows as Ended,
  // and the frame after that removes it. Events of other fingers and devices are not held back.
  std::vector<int64_t> blocked;
  for (const Event& e : pending_) {
    if (e.kind == Event::TouchEv) {
      if (std::find(blocked.begin(), blocked.end(), e.id) != blocked.end()) {
        deferred.push_back(e);
        continue;
      }
      // Looks at touches_ as already changed by earlier events of this loop, which is how a finger
      // that began in this same frame is noticed.
      const Touch* t = FindTouch(e.id);
      if (e.phase == TouchPhase::Ended && t && t->phase == TouchPhase::Began) {
        blocked.push_back(e.id);
        deferred.push_back(e);
        continue;
      }
    }
    Apply(e);
  }
  // Deferred events become the start of the next queue, so they stay ahead of whatever the devices
  // add before the next frame.
  pending_ = std::move(deferred);

  // Runs last so that each player sees the complete state of this frame. Fill must not register or
  // unregister players, as that would change the list during the loop.
  for (PlayerInput* p : players_) p->Fill(*this);
}

void InputSystem::Apply(const Event& e) {
  auto markUsed = [&](InputDevice d) {
    used_[static_cast<int>(d)] = true;
    lastDevice_ = d;
  };
  switch (e.kind) {
    case Event::KeyEv: {
      auto i = static_cast<size_t>(e.code);
      // An edge needs a change of the held state, so a repeated down for a held key sets nothing
      // new. A press and release within one frame set both keyDown_ and keyUp_ while key_ ends up
      // false, so a quick tap is still seen.
      if (e.down && !key_[i]) {
        keyDown_[i] = true;
        anyKeyDown_ = true;
      }
      if (!e.down && key_[i]) keyUp_[i] = true;
      key_[i] = e.down;
      markUsed(InputDevice::KeyboardMouse);
      break;
    }
    case Event::MouseButton: {
      auto i = static_cast<size_t>(e.code);
      if (e.down && !mouse_[i]) mouseDown_[i] = true;
      if (!e.down && mouse_[i]) mouseUp_[i] = true;
      mouse_[i] = e.down;
      markUsed(InputDevice::KeyboardMouse);
      break;
    }
    case Event::MouseMotion:
      mousePosition_ = e.position;
      // Motions within a frame add up while the position is simply the latest: steps of 3 and 4
      // give a delta of 7.
      mouseDelta_ += e.delta;
      // An event without motion must not switch lastDevice_ back to the mouse.
      if (e.delta.SqrLength() > 0) markUsed(InputDevice::KeyboardMouse);
      break;
    case Event::Wheel:
      mouseWheel_ += e.value;
      markUsed(InputDevice::KeyboardMouse);
      break;
    case Event::PadConnect:
      gamepadConnected_ = e.down;
      // No releases can be expected from a pad that is gone, so held buttons get their up edge
      // here and the axes return to 0. Otherwise they would stay held.
      if (!e.down) {
        for (size_t i = 0; i < pad_.size(); ++i) {
          if (pad_[i]) padUp_[i] = true;
          pad_[i] = false;
        }
        axes_.fill(0);
      }
      break;
    case Event::PadButton: {
      auto i = static_cast<size_t>(e.code);
      if (e.down && !pad_[i]) padDown_[i] = true;
      if (!e.down && pad_[i]) padUp_[i] = true;
      pad_[i] = e.down;
      // Only a press counts as use, so letting go of a button does not take lastDevice_ back from
      // another device.
      if (e.down) markUsed(InputDevice::Gamepad);
      break;
    }
    case Event::PadAxis:
      axes_[static_cast<size_t>(e.code)] = e.value;
      // The value is stored in any case, but a drift of 0.2 does not count as use, while -0.5
      // does.
      if (std::fabs(e.value) > kPadActivity) markUsed(InputDevice::Gamepad);
      break;
    case Event::FocusLost:
      focusLost_ = true;
      break;
    case Event::TouchEv: {
      auto it = std::find_if(touches_.begin(), touches_.end(),
                             [&](const Touch& t) { return t.id == e.id; });
      if (e.phase == TouchPhase::Began) {
        if (it == touches_.end()) {
          Touch t;
          t.id = e.id;
          t.position = t.startPosition = e.position;
          t.phase = TouchPhase::Began;
          touches_.push_back(t);
        } else {
          // A second down for a finger already tracked is treated as movement: phase and
          // startPosition stay as they were.
          it->delta += e.position - it->position;
          it->position = e.position;
        }
      } else if (it != touches_.end()) {
        // Reached only for a tracked finger; a move or lift with an unknown id changes no touch.
        it->delta += e.position - it->position;
        it->position = e.position;
        // A finger that went down this frame keeps Began even if it also moves, so its start is
        // not missed; the movement is still in delta.
        if (e.phase == TouchPhase::Ended) {
          it->phase = TouchPhase::Ended;
        } else if (it->phase != TouchPhase::Began && it->delta.SqrLength() > 0) {
          it->phase = TouchPhase::Moved;
        }
      }
      markUsed(InputDevice::Touch);
      break;
    }
  }
}

// The key is used as an index without a range check, so it must lie below Key::Count. The mouse
// queries below take any number and answer false outside 0 to 2.
bool InputSystem::GetKey(Key key) const {
  return key_[static_cast<size_t>(key)];
}
bool InputSystem::GetKeyDown(Key key) const {
  return keyDown_[static_cast<size_t>(key)];
}
bool InputSystem::GetKeyUp(Key key) const {
  return keyUp_[static_cast<size_t>(key)];
}

bool InputSystem::GetMouseButton(int b) const {
  return b >= 0 && b < 3 && mouse_[static_cast<size_t>(b)];
}
bool InputSystem::GetMouseButtonDown(int b) const {
  return b >= 0 && b < 3 && mouseDown_[static_cast<size_t>(b)];
}
bool InputSystem::GetMouseButtonUp(int b) const {
  return b >= 0 && b < 3 && mouseUp_[static_cast<size_t>(b)];
}

bool InputSystem::GetGamepadButton(GamepadButton b) const {
  return pad_[static_cast<size_t>(b)];
}
bool InputSystem::GetGamepadButtonDown(GamepadButton b) const {
  return padDown_[static_cast<size_t>(b)];
}
bool InputSystem::GetGamepadButtonUp(GamepadButton b) const {
  return padUp_[static_cast<size_t>(b)];
}
float InputSystem::GetGamepadAxis(GamepadAxis a) const {
  return axes_[static_cast<size_t>(a)];
}
Vec2 InputSystem::leftStick() const {
  return {GetGamepadAxis(GamepadAxis::LeftX), GetGamepadAxis(GamepadAxis::LeftY)};
}
Vec2 InputSystem::rightStick() const {
  return {GetGamepadAxis(GamepadAxis::RightX), GetGamepadAxis(GamepadAxis::RightY)};
}

// The pointer leads into touches_ and holds only until that list changes, at the latest in the
// next BeginFrame. A lifted finger is still found during its Ended frame.
const Touch* InputSystem::FindTouch(int64_t id) const {
  for (auto& t : touches_)
    if (t.id == id) return &t;
  return nullptr;
}

// Builds the bindings in layers: the built-in defaults, then the asset file in their place, then
// the user's overrides on top. The asset file is parsed into a separate object, so a bad one
// leaves the defaults whole. The returned reference ends when SetBindings or setUserBindingsPath
// replaces the object.
const InputBindings& InputSystem::bindings() {
  if (!bindings_) {
    bindings_ = std::make_unique<InputBindings>(InputBindings::Defaults());
    std::string path = world_.assetsDir() + "/input_bindings.json";
    auto text = ReadTextFile(path);
    if (!text) {
      world_.log().Write(path + ": cannot be read; using the built-in input bindings");
    } else {
      std::string error;
      InputBindings parsed;
      if (ParseInputBindings(*text, path, parsed, error))
        *bindings_ = std::move(parsed);
      else
        world_.log().Write(error + "; using the built-in input bindings");
    }
    std::error_code ec;
    const std::string& user = userBindingsPath_;
    // With the error_code form a failed check does not throw; it counts as no user file.
    if (!user.empty() && std::filesystem::exists(user, ec)) {
      auto own = ReadTextFile(user);
      std::string error;
      if (!own)
        world_.log().Write(user + ": cannot be read; the default input bindings stay");
      else if (!ApplyInputBindingsOverride(*own, user, *bindings_, error))
        world_.log().Write(error + "; the default input bindings stay");
      else
        world_.log().Write("input bindings: your overrides from " + user);
    }
  }
  return *bindings_;
}

// Bindings set here count as loaded, so neither file is read afterwards unless setUserBindingsPath
// drops them.
void InputSystem::SetBindings(const InputBindings& b) {
  bindings_ = std::make_unique<InputBindings>(b);
}

void InputSystem::setUserBindingsPath(std::string path) {
  userBindingsPath_ = std::move(path);
  // Forces the next bindings() to rebuild all layers with the new path, which also discards
  // anything given to SetBindings.
  bindings_.reset();
}

// `which` is 0 for held, 1 for pressed this frame, 2 for released this frame. One matching binding
// is enough, so with two keys bound, releasing one reports a release even while the other is held.
// An unknown action is false.
bool InputSystem::ActionState(std::string_view action, int which) {
  const auto& b = bindings();
  auto it = b.actions.find(action);
  if (it == b.actions.end()) return false;
  const auto& a = it->second;
  for (Key k : a.keys)
    if (which == 0 ? GetKey(k) : which == 1 ? GetKeyDown(k) : GetKeyUp(k)) return true;
  for (int m : a.mouseButtons)
    if (which == 0 ? GetMouseButton(m) : which == 1 ? GetMouseButtonDown(m) : GetMouseButtonUp(m))
      return true;
  for (GamepadButton g : a.buttons)
    if (which == 0   ? GetGamepadButton(g)
        : which == 1 ? GetGamepadButtonDown(g)
                     : GetGamepadButtonUp(g))
      return true;
  // Triggers answer only the held question and must be pulled past half: 0.5 is not enough, 0.51
  // is.
  for (GamepadAxis t : a.triggers)
    if (which == 0 && GetGamepadAxis(t) > 0.5f) return true;
  return false;
}

bool InputSystem::GetAction(std::string_view a) {
  return ActionState(a, 0);
}
bool InputSystem::GetActionDown(std::string_view a) {
  return ActionState(a, 1);
}
bool InputSystem::GetActionUp(std::string_view a) {
  return ActionState(a, 2);
}

void InputSystem::OnKey(Key key, bool down) {
  // Neither value is a real key, and Count would index past the key tables in Apply.
  if (key == Key::Unknown || key == Key::Count) return;
  Event e(Event::KeyEv);
  e.code = static_cast<int>(key);
  e.down = down;
  pending_.push_back(e);
}

void InputSystem::OnMouseButton(int button, bool down) {
  if (button < 0 || button > 2) return;
  Event e(Event::MouseButton);
  e.code = button;
  e.down = down;
  pending_.push_back(e);
}

void InputSystem::OnMouseMove(Vec2 position) {
  // The delta is relative to where the pointer will be once the queued motion is applied.
  Vec2 last = mousePosition_;
  // Example: the pointer is at x 10 with a move to 30 queued. A new move to 35 gets a delta of 5,
  // not 25, and the two add up to the true 25.
  for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
    if (it->kind == Event::MouseMotion) {
      last = it->position;
      break;
    }
  OnMouseMotion(position, position - last);
}

void InputSystem::OnMouseMotion(Vec2 position, Vec2 delta) {
  Event e(Event::MouseMotion);
  e.position = position;
  e.delta = delta;
  pending_.push_back(e);
}

void InputSystem::OnWheel(float steps) {
  Event e(Event::Wheel);
  e.value = steps;
  pending_.push_back(e);
}

void InputSystem::OnGamepadConnected(bool connected) {
  Event e(Event::PadConnect);
  e.down = connected;
  pending_.push_back(e);
}

void InputSystem::OnGamepadButton(GamepadButton button, bool down) {
  if (button == GamepadButton::Count) return;
  Event e(Event::PadButton);
  e.code = static_cast<int>(button);
  e.down = down;
  pending_.push_back(e);
}

void InputSystem::OnGamepadAxis(GamepadAxis axis, float value) {
  if (axis == GamepadAxis::Count) return;
  Event e(Event::PadAxis);
  e.code = static_cast<int>(axis);
  bool trigger = axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
  // NaN and infinity become 0. Sticks are held to -1 to 1 and triggers to 0 to 1, so a trigger at
  // -1 is stored as 0.
  e.value = std::isfinite(value) ? math::Clamp(value, trigger ? 0.0f : -1.0f, 1.0f) : 0.0f;
  pending_.push_back(e);
}

void InputSystem::OnTouch(int64_t id, TouchPhase phase, Vec2 position) {
  Event e(Event::TouchEv);
  e.id = id;
  // Stationary is a state that BeginFrame assigns, so as an event it is treated as a move; with an
  // unchanged position the finger still ends up Stationary.
  e.phase = phase == TouchPhase::Stationary ? TouchPhase::Moved : phase;
  e.position = position;
  pending_.push_back(e);
}

// Releases what is held by queuing ordinary events, so the up edges appear at the next BeginFrame
// like real ones. Fingers lift at their last position and add no movement. The focus event goes
// last, and its flag rises in that same pass.
void InputSystem::ReleaseAll() {
  for (int i = 1; i < kKeys; ++i)
    if (key_[static_cast<size_t>(i)]) OnKey(static_cast<Key>(i), false);
  for (int b = 0; b < 3; ++b)
    if (mouse_[static_cast<size_t>(b)]) OnMouseButton(b, false);
  for (int i = 0; i < kPadButtons; ++i)
    if (pad_[static_cast<size_t>(i)]) OnGamepadButton(static_cast<GamepadButton>(i), false);
  for (auto& t : touches_)
    if (t.phase != TouchPhase::Ended) OnTouch(t.id, TouchPhase::Ended, t.position);
  pending_.push_back(Event(Event::FocusLost));
}

// A player is listed once however often it registers, so Fill runs once per frame for it. The list
// holds plain pointers: a player must be unregistered before it is destroyed.
void InputSystem::Register(PlayerInput* p) {
  if (std::find(players_.begin(), players_.end(), p) == players_.end()) players_.push_back(p);
}

void InputSystem::Unregister(PlayerInput* p) {
  std::erase(players_, p);
}

}  // namespace ka
