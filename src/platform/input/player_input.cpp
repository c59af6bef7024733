/*
 * Reads JSON binding documents into InputBindings and, while a PlayerInput is enabled, turns the
 * InputSystem's frame state into the values of the ControlInput on its object. A document goes
 * through a nesting scan, the parse and then a check of each section; the first error ends the
 * reading, and the line numbers for field errors are worked out only then. The two entry functions
 * let the reader change a copy and hand it over only on success, so a bad file leaves the caller's
 * bindings as they were. Fill settles the control scheme first and then writes the record under
 * that scheme, so the input that causes a switch already counts in the same frame.
 */
#include "platform/input/player_input.h"

#include "platform/core/user_dirs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/json_file.h"
#include "platform/data/registry.h"
#include "platform/input/control_input.h"

namespace ka {

namespace {

// Fill compares scheme_ with these same spellings, so a name changed here must change there too.
constexpr const char* kSchemes[] = {"KeyboardMouse", "Gamepad", "Touch"};

bool IsScheme(const std::string& s) {
  for (const char* k : kSchemes)
    if (s == k) return true;
  return false;
}

// An empty list gives false, so binding something to [] turns it off.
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
// True as soon as one key of the list goes up, even if another is still held. Fill therefore pairs
// it with !AnyKey before it clears a flag.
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
  // With a zone of 0.2, a stick at (0.6, 0) gives (0.6 - 0.2) / 0.8 = 0.5, so the result is (0.5,
  // 0). The direction is kept and only the length changes.
  float len = v.Length();
  // `<=` also catches a centred stick with a zone of 0, which would divide by a zero length below.
  // The file's range check works on a double, and a value such as 0.99999999999 becomes 1 as a
  // float, so a zone of 1 must be handled here.
  if (len <= zone || zone >= 1) return {};
  // A stick in a corner can be longer than 1: (1, 1) has length 1.41 and comes out with length 1.
  float scaled = std::min(1.0f, (len - zone) / (1 - zone));
  return v * (scaled / len);
}

// --- bindings file ---

using nlohmann::json;

constexpr int kMaxDepth = 32;  // the file needs 4 levels; deeper is damage, refused before parsing
// Counts bytes of the name, not of the output: an escaped byte takes four characters, so the
// result can reach 163 with the dots.
constexpr size_t kEchoLength = 40;

/// A name from the file as an error shows it: cut to a readable length, unprintable bytes escaped.
std::string Echo(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size() && i < kEchoLength; ++i) {
    // Without the unsigned cast, a byte from 0x80 up could be negative and index outside the hex
    // digits below.
    auto c = static_cast<unsigned char>(s[i]);
    // Quotes and backslashes are escaped too, because callers put the result between quotes. A
    // line feed becomes \x0a.
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (s.size() > kEchoLength) out += "...";
  return out;
}

int LineAt(const std::string& text, size_t offset) {
  // The clamp keeps the end iterator inside the text when an error is reported at or past its end.
  // A newline at the offset itself is not counted, so it belongs to the line it ends.
  offset = std::min(offset, text.size());
  return 1 +
         static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

/// Skips the string that starts at text[i] == '"'; returns the index after its closing quote.
/// `content` gets its text with \" and \\ resolved (other escapes as '?'), enough to match names.
size_t SkipString(const std::string& text, size_t i, std::string* content) {
  // The first ++i steps over the opening quote. If the closing quote is missing, the result is
  // text.size(), which ends the callers' loops; TooDeep relies on this, as it runs before the text
  // is known to be valid.
  for (++i; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') return i + 1;
    if (c == '\\' && i + 1 < text.size()) {
      ++i;
      if (content) *content += text[i] == '"' || text[i] == '\\' ? text[i] : '?';
      continue;
    }
    if (content) *content += c;
  }
  return i;
}

/// Byte offset where nesting first goes past kMaxDepth, or npos.
size_t TooDeep(const std::string& text) {
  // Strings are skipped whole, so brackets inside them do not count. Stray closing brackets can
  // take the depth below zero, but the parser then stops at the first of them.
  int depth = 0;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '"') {
      i = SkipString(text, i, nullptr);
      continue;
    }
    if (c == '{' || c == '[') {
      // The increment comes first: 32 open brackets pass, and the 33rd returns its own offset.
      if (++depth > kMaxDepth) return i;
    } else if (c == '}' || c == ']') {
      --depth;
    }
    ++i;
  }
  return std::string::npos;
}

/// The line of every value of a well-formed document by its path ("/Actions/Dodge/keys/1");
/// object members are found at their key. Iterative, so no nesting can overflow it.
std::map<std::string, int> LinesOfPaths(const std::string& text) {
  // One open object or array. `path` is its own path, `index` the number of commas seen in it,
  // `member` the path of its latest key, and `expectKey` tells a key from a string value.
  struct Frame {
    bool object = false;
    std::string path;
    int index = 0;
    bool expectKey = true;
    std::string member;
  };
  std::map<std::string, int> lines;
  std::vector<Frame> stack;
  int line = 1;
  // Path of the value about to start: "" for the root, the latest key's path in an object, the
  // comma count in an array. In {"a":[1,2]} the 2 comes after one comma and gets "/a/1".
  auto valuePath = [&]() -> std::string {
    if (stack.empty()) return "";
    Frame& f = stack.back();
    return f.object ? f.member : f.path + "/" + std::to_string(f.index);
  };
  // emplace keeps the first line stored for a path. A member is marked at its key and again at its
  // value, so the key's line stays even when the value starts further down.
  auto mark = [&](const std::string& path) { lines.emplace(path, line); };
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '"') {
      std::string content;
      size_t next = SkipString(text, i, &content);
      // expectKey starts as true for arrays as well, so the object test is what keeps their
      // strings from being taken for keys.
      if (!stack.empty() && stack.back().object && stack.back().expectKey) {
        stack.back().member = stack.back().path + "/" + content;
        mark(stack.back().member);
      } else {
        mark(valuePath());
      }
      line += static_cast<int>(std::count(text.begin() + static_cast<long>(i),
                                          text.begin() + static_cast<long>(next), '\n'));
      i = next;
    } else if (c == '{' || c == '[') {
      // Must be taken before the push, since valuePath reads the top of the stack, which is still
      // the parent here.
      std::string path = valuePath();
      mark(path);
      Frame f;
      f.object = c == '{';
      f.path = path;
      stack.push_back(std::move(f));
      ++i;
    } else if (c == '}' || c == ']') {
      if (!stack.empty()) stack.pop_back();
      ++i;
    } else if (c == ',') {
      if (!stack.empty()) {
        // The index matters only in arrays and expectKey only in objects; both are updated without
        // asking which one this is.
        ++stack.back().index;
        stack.back().expectKey = true;
      }
      ++i;
    } else if (c == ':') {
      if (!stack.empty()) stack.back().expectKey = false;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else {
      // A number, true, false or null. The branches above have taken every delimiter of the search
      // below, so the loop moves at least one byte and the outer loop cannot stall.
      mark(valuePath());
      while (i < text.size() && std::string_view(",]} \t\r\n").find(text[i]) == std::string::npos)
        ++i;
    }
  }
  return lines;
}

/// Finds where the first syntax error of a document is, and what it is.
struct SyntaxError : nlohmann::json_sax<json> {
  size_t position = 0;
  std::string what;
  // Returning true lets the parser go on; the values are dropped, because only parse_error matters
  // to this handler.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t pos, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // The library counts the bytes read, so the last one read is at pos - 1, the zero-based offset
    // LineAt expects. The test keeps a zero from wrapping round.
    position = pos > 0 ? pos - 1 : 0;
    what = ex.what();
    // The library's own prefix ("[json.exception.parse_error.101] parse error at line 3,
    // column 5: ") repeats what the file and line already say.
    if (what.rfind("[json.exception", 0) == 0) {
      // Each cut is made only if its marker is found, so a message with another wording is shown
      // longer instead of being lost.
      size_t cut = what.find("] ");
      if (cut != std::string::npos) what = what.substr(cut + 2);
      if (what.rfind("parse error", 0) == 0 && (cut = what.find(": ")) != std::string::npos)
        what = what.substr(cut + 2);
    }
    // False ends the parse, so the first error is the one kept.
    return false;
  }
};

/// Reads one bindings document over a set of bindings. Every error names the file, the line
/// and the field: "input_bindings.json:12: Actions.Dodge.keys[1]: unknown key \"Q2\"".
class BindingsReader {
 public:
  BindingsReader(const std::string& text, const std::string& fileName, std::string& error)
      : text_(text), file_(fileName), error_(error) {}

  /// Applies the document over `b`; `newActions` allows actions that `b` does not have yet.
  bool Apply(InputBindings& b, bool newActions) {
    // Sections are written to `b` one after another, so a failure in a later one leaves the
    // earlier ones changed. Callers must pass a copy they can throw away.
    if (size_t at = TooDeep(text_); at != std::string::npos) {
      error_ = file_ + ":" + std::to_string(LineAt(text_, at)) + ": nested deeper than " +
               std::to_string(kMaxDepth) + " levels";
      return false;
    }
    // Without exceptions a failed parse gives only a discarded value, with no position. The second
    // pass through SyntaxError finds the place and is paid for only by broken files.
    json doc = json::parse(text_, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
      SyntaxError syntax;
      json::sax_parse(text_, &syntax);
      error_ = file_ + ":" + std::to_string(LineAt(text_, syntax.position)) +
               ": not valid JSON: " + syntax.what;
      return false;
    }
    if (!doc.is_object()) return Fail("", "not a JSON object");
    // "comment" is accepted at the top level only. It is never read, and OnlyKnown leaves it out
    // of the list of known names.
    if (!OnlyKnown(doc, "", {"comment", "KeyboardMouse", "Gamepad", "Actions"})) return false;
    if (doc.contains("KeyboardMouse") && !KeyboardMouse(doc["KeyboardMouse"], b)) return false;
    if (doc.contains("Gamepad") && !Gamepad(doc["Gamepad"], b)) return false;
    if (doc.contains("Actions") && !Actions(doc["Actions"], b, newActions)) return false;
    return true;
  }

 private:
  bool KeyboardMouse(const json& k, InputBindings& b) {
    const std::string w = "/KeyboardMouse";
    if (!k.is_object()) return Fail(w, "expected an object");
    if (!OnlyKnown(k, w,
                   {"MoveForward", "MoveBack", "MoveLeft", "MoveRight", "Jump", "Sprint",
                    "MouseLookScale", "InvertY"}))
      return false;
    // Each row points into `b`, so an absent name keeps its list while an empty list clears it.
    // The null passed to Keys means mouse buttons are not recognised here: "Mouse0" is looked up
    // as a key name.
    struct {
      const char* name;
      std::vector<Key>* keys;
    } lists[] = {{"MoveForward", &b.up},  {"MoveBack", &b.down}, {"MoveLeft", &b.left},
                 {"MoveRight", &b.right}, {"Jump", &b.jump},     {"Sprint", &b.sprint}};
    for (auto& l : lists)
      if (k.contains(l.name) && !Keys(k[l.name], w + "/" + l.name, *l.keys, nullptr)) return false;
    // && stops at the first failure, so a second error cannot overwrite the message of the first.
    return Number(k, "MouseLookScale", w, 0, 10, b.mouseLookScale) &&
           Bool(k, "InvertY", w, b.invertMouseY);
  }

  bool Gamepad(const json& g, InputBindings& b) {
    const std::string w = "/Gamepad";
    if (!g.is_object()) return Fail(w, "expected an object");
    if (!OnlyKnown(g, w, {"Jump", "Sprint", "StickDeadZone", "LookSpeed", "InvertY"})) return false;
    if (g.contains("Jump") && !Buttons(g["Jump"], w + "/Jump", b.padJump, nullptr)) return false;
    if (g.contains("Sprint") && !Buttons(g["Sprint"], w + "/Sprint", b.padSprint, nullptr))
      return false;
    if (g.contains("StickDeadZone")) {
      const json& v = g["StickDeadZone"];
      // Unlike Number, this range includes its lower end: 0 means no dead zone. It stays below 1
      // because DeadZone returns zero for everything from there on.
      if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() < 1))
        return Fail(w + "/StickDeadZone", "must be at least 0 and below 1");
      b.stickDeadZone = v.get<float>();
    }
    return Number(g, "LookSpeed", w, 0, 3600, b.gamepadLookSpeed) &&
           Bool(g, "InvertY", w, b.invertGamepadY);
  }

  bool Actions(const json& a, InputBindings& b, bool newActions) {
    const std::string w = "/Actions";
    if (!a.is_object()) return Fail(w, "expected an object of actions");
    for (auto it = a.begin(); it != a.end(); ++it) {
      std::string aw = w + "/" + it.key();
      auto known = b.actions.find(it.key());
      // An override may only rebind actions that exist already, so a misspelt name becomes an
      // error and not a new action.
      if (known == b.actions.end() && !newActions) {
        std::string list;
        for (auto& entry : b.actions) list += (list.empty() ? "" : ", ") + entry.first;
        return Fail(aw, "unknown action \"" + Echo(it.key()) + "\" (known: " + list + ")");
      }
      if (!it->is_object()) return Fail(aw, "expected an object with \"keys\" and \"gamepad\"");
      if (!OnlyKnown(*it, aw, {"keys", "gamepad"})) return false;
      // Each list replaces only itself: a file that rebinds the keys of an action keeps its
      // gamepad buttons.
      InputBindings::Action act =
          known != b.actions.end() ? known->second : InputBindings::Action{};
      // "keys" covers mouse buttons too, so the list replaces both. Over the default Dodge,
      // "keys": ["Q"] leaves Q alone: C, LeftControl and mouse button 1 go, while East and
      // RightShoulder stay.
      if (it->contains("keys") && !Keys((*it)["keys"], aw + "/keys", act.keys, &act.mouseButtons))
        return false;
      if (it->contains("gamepad") &&
          !Buttons((*it)["gamepad"], aw + "/gamepad", act.buttons, &act.triggers))
        return false;
      b.actions[it.key()] = std::move(act);
    }
    return true;
  }

  /// The error at the field `path`, on the line of `linePath` (default: the field's own).
  bool Fail(const std::string& path, const std::string& what, const std::string& linePath = {}) {
    // Built on the first failure only, so a good file never pays for the line scan. The text has
    // parsed by then, as LinesOfPaths requires.
    if (lines_.empty()) lines_ = LinesOfPaths(text_);
    int line = 1;
    // Climbs to the nearest parent with a known line, which helps when a name holds escapes that
    // LinesOfPaths stores as '?'. A path must be empty or start with '/': without a slash, p would
    // never get shorter and the loop would not end.
    for (std::string p = linePath.empty() ? path : linePath;; p = p.substr(0, p.rfind('/'))) {
      if (auto it = lines_.find(p); it != lines_.end()) {
        line = it->second;
        break;
      }
      if (p.empty()) break;
    }
    error_ = file_ + ":" + std::to_string(line) + ": ";
    std::string field = Readable(path);
    if (!field.empty()) error_ += field + ": ";
    error_ += what;
    // The result is constant so that a check can report and give up in one `return Fail(...)`.
    return false;
  }

  /// Every key of `obj` must be one of `known`.
  bool OnlyKnown(const json& obj, const std::string& path,
                 std::initializer_list<std::string_view> known) {
    std::string unknown = json_file::UnknownKey(obj, known);
    // An empty member name is never known, and sorts first, so it is the one "" stands for.
    if (unknown.empty() && !obj.contains("")) return true;
    std::string list;
    for (std::string_view k : known)
      if (k != "comment") list += (list.empty() ? "" : ", ") + std::string(k);
    // The message names the object that holds the unknown key, but the line is that of the key
    // itself.
    return Fail(path, "unknown key \"" + Echo(unknown) + "\" (known: " + list + ")",
                path + "/" + unknown);
  }

  bool Keys(const json& j, const std::string& path, std::vector<Key>& out,
            std::vector<int>* mouse) {
    if (!j.is_array()) return Fail(path, "expected a list of key names");
    // Entries are gathered in locals and moved out after the last one, so a bad entry leaves the
    // previous lists whole.
    std::vector<Key> keys;
    std::vector<int> buttons;
    for (size_t i = 0; i < j.size(); ++i) {
      const json& e = j[i];
      std::string at = path + "/" + std::to_string(i);
      if (!e.is_string()) return Fail(at, "expected a key name");
      std::string n = e.get<std::string>();
      // Only "Mouse0" to "Mouse2" match, the three buttons InputSystem stores; the digit is the
      // button number, so "Mouse1" gives 1. Other names, "Mouse3" included, go to KeyFromName.
      if (mouse && n.size() == 6 && n.rfind("Mouse", 0) == 0 && n[5] >= '0' && n[5] <= '2') {
        buttons.push_back(n[5] - '0');
        continue;
      }
      Key k = KeyFromName(n);
      if (k == Key::Unknown) return Fail(at, "unknown key \"" + Echo(n) + "\"");
      keys.push_back(k);
    }
    out = std::move(keys);
    if (mouse) *mouse = std::move(buttons);
    return true;
  }

  bool Buttons(const json& j, const std::string& path, std::vector<GamepadButton>& out,
               std::vector<GamepadAxis>* triggers) {
    if (!j.is_array()) return Fail(path, "expected a list of gamepad button names");
    std::vector<GamepadButton> b;
    std::vector<GamepadAxis> t;
    for (size_t i = 0; i < j.size(); ++i) {
      const json& e = j[i];
      std::string at = path + "/" + std::to_string(i);
      if (!e.is_string()) return Fail(at, "expected a gamepad button name");
      std::string n = e.get<std::string>();
      // Triggers are axes, not buttons, so they need a list of their own. Jump and Sprint pass
      // null, and there the two names are looked up as buttons.
      if (triggers && (n == "LeftTrigger" || n == "RightTrigger")) {
        t.push_back(n == "LeftTrigger" ? GamepadAxis::LeftTrigger : GamepadAxis::RightTrigger);
        continue;
      }
      // GamepadButton has no Unknown value, and its zero is South, so only the flag can tell a
      // failed lookup.
      bool ok = false;
      GamepadButton g = GamepadButtonFromName(n, &ok);
      if (!ok) return Fail(at, "unknown gamepad button \"" + Echo(n) + "\"");
      b.push_back(g);
    }
    out = std::move(b);
    if (triggers) *triggers = std::move(t);
    return true;
  }

  /// A number above `low` and at most `high`; when absent `out` keeps its value.
  bool Number(const json& obj, const char* key, const std::string& path, float low, float high,
              float& out) {
    if (!obj.contains(key)) return true;
    const json& v = obj[key];
    std::string at = path + "/" + key;
    if (!v.is_number()) return Fail(at, "expected a number");
    double d = v.get<double>();
    // `low` is refused and `high` accepted: for MouseLookScale, 0 fails and 10 passes. The test is
    // made on the double, before it is narrowed to a float.
    if (!(d > low && d <= high))
      return Fail(at, "must be above " + Num(low) + " and at most " + Num(high));
    out = static_cast<float>(d);
    return true;
  }

  // An absent key keeps the value of `out`. Only true and false are accepted, so 0 or 1 is an
  // error.
  bool Bool(const json& obj, const char* key, const std::string& path, bool& out) {
    if (!obj.contains(key)) return true;
    const json& v = obj[key];
    if (!v.is_boolean()) return Fail(path + "/" + key, "expected true or false");
    out = v.get<bool>();
    return true;
  }

  /// "/Actions/Dodge/keys/1" as "Actions.Dodge.keys[1]".
  static std::string Readable(const std::string& path) {
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
      // `i` stands on a slash and `next` on the one after it, so the part lies between them. A
      // part made only of digits is shown as an index, even if it is the name of an object member.
      size_t next = path.find('/', i + 1);
      std::string part =
          path.substr(i + 1, next == std::string::npos ? std::string::npos : next - i - 1);
      bool index = !part.empty() && std::all_of(part.begin(), part.end(),
                                                [](char c) { return c >= '0' && c <= '9'; });
      out += index ? "[" + part + "]" : (out.empty() ? "" : ".") + Echo(part);
      if (next == std::string::npos) break;
      i = next;
    }
    return out;
  }

  static std::string Num(float v) {
    // to_string writes six decimals: 3600 gives "3600.000000", loses its zeros to become "3600."
    // and then its point. The point stops the erase, so the zeros of 3600 itself stay.
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }

  // These are references to the caller's strings, so a reader must not outlive them; both callers
  // use it within a single expression.
  const std::string& text_;
  const std::string& file_;
  std::string& error_;
  std::map<std::string, int> lines_;
};

}  // namespace

// The lists of an action are keys, mouse buttons, gamepad buttons and triggers, in that order, so
// Attack is mouse button 0 or West. Movement, jump and sprint keep the values InputBindings is
// constructed with.
InputBindings InputBindings::Defaults() {
  InputBindings b;
  b.actions["Attack"] = {{}, {0}, {GamepadButton::West}, {}};
  b.actions["Dodge"] = {
      {Key::C, Key::LeftControl}, {1}, {GamepadButton::East, GamepadButton::RightShoulder}, {}};
  b.actions["Grab"] = {{Key::E}, {}, {GamepadButton::North}, {}};
  b.actions["Pause"] = {{Key::Escape}, {}, {GamepadButton::Start}, {}};
  return b;
}

// Starts from the defaults, not from what `out` holds, so a document needs to name only what it
// changes.
bool ParseInputBindings(const std::string& text, const std::string& fileName, InputBindings& out,
                        std::string& error) {
  InputBindings b = InputBindings::Defaults();
  if (!BindingsReader(text, fileName, error).Apply(b, /*newActions=*/true)) return false;
  out = std::move(b);
  return true;
}

// Starts from the current bindings, so whatever the override does not mention stays as it was.
bool ApplyInputBindingsOverride(const std::string& text, const std::string& fileName,
                                InputBindings& inout, std::string& error) {
  InputBindings b = inout;
  if (!BindingsReader(text, fileName, error).Apply(b, /*newActions=*/false)) return false;
  inout = std::move(b);
  return true;
}

std::string UserBindingsPath() {
  std::string dir = UserDir("XDG_CONFIG_HOME", ".config");
  // An empty directory must give an empty path, which setUserBindingsPath takes as no override.
  // Joined as it is, it would name a file in the root directory.
  return dir.empty() ? "" : dir + "/input_bindings.json";
}

// --- PlayerInput ---

void PlayerInput::Reflect(TypeBuilder<PlayerInput>& t) {
  t.Field("DefaultScheme", &PlayerInput::DefaultScheme)
      .Field("AutoSwitch", &PlayerInput::AutoSwitch);
  t.Op("SwitchCurrentControlScheme", &PlayerInput::SwitchCurrentControlScheme);
}

// Sets scheme_ directly, without EnterScheme, so the ControlInput keeps its starting values.
// Whatever DefaultScheme holds, scheme_ is one of the three known names afterwards.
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
  // registered_ makes a repeated call do nothing, which lets OnDestroy call this after an earlier
  // disable. The lookup can give null, in which case there is nothing to leave.
  if (registered_)
    if (auto* in = world().system<InputSystem>()) in->Unregister(this);
  registered_ = false;
}

void PlayerInput::OnDestroy() {
  OnDisable();
}

// The choice is not locked: with AutoSwitch on, the next use of another device changes it again,
// and under preferTouch the first Fill still enters "Touch".
void PlayerInput::SwitchCurrentControlScheme(const std::string& scheme) {
  if (!IsScheme(scheme)) {
    Log("PlayerInput: unknown control scheme \"" + scheme + "\"");
    return;
  }
  EnterScheme(scheme);
}

void PlayerInput::EnterScheme(const std::string& scheme) {
  // Fill comes here in every frame in which a device is used. Without this return it would clear a
  // held jump or sprint each time, and those are set again only by a new press.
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
  // Done once, in the first Fill that finds the component active, so AutoSwitch can leave "Touch"
  // later. It has to wait until here because Awake does not look at preferTouch.
  if (!filled_ && in.preferTouch()) EnterScheme("Touch");
  filled_ = true;
  if (AutoSwitch) {
    bool keyboard = in.anyKeyDown();
    bool mouse = in.usedThisFrame(InputDevice::KeyboardMouse);
    // When several devices are used in one frame, touch wins over the gamepad, and the gamepad
    // over keyboard and mouse. Under "Touch" only a key press leads back to the keyboard; mouse
    // motion or a click is not enough.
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
    // Opposite keys cancel out: left and right together give 0.
    Vec2 m{(AnyKey(in, b.right) ? 1.0f : 0.0f) - (AnyKey(in, b.left) ? 1.0f : 0.0f),
           (AnyKey(in, b.up) ? 1.0f : 0.0f) - (AnyKey(in, b.down) ? 1.0f : 0.0f)};
    // Forward and right give (1, 1) with a squared length of 2, scaled to about (0.71, 0.71) so
    // that diagonals are not faster.
    ci->move = m.SqrLength() > 1 ? m.Normalized() : m;
    Vec2 d = in.mouseDelta() * b.mouseLookScale;
    ci->look = {d.x, b.invertMouseY ? -d.y : d.y};
    ci->analogMovement = false;
    // Buttons are written on their edges only, so the controller may clear `jump` in the air.
    if (AnyKeyDown(in, b.jump)) ci->jump = true;
    // With two keys bound to jump, letting go of one while the other is held keeps the flag set.
    if (AnyKeyUp(in, b.jump) && !AnyKey(in, b.jump)) ci->jump = false;
    if (AnyKeyDown(in, b.sprint)) ci->sprint = true;
    if (AnyKeyUp(in, b.sprint) && !AnyKey(in, b.sprint)) ci->sprint = false;
  } else if (scheme_ == "Gamepad") {
    ci->move = DeadZone(in.leftStick(), b.stickDeadZone);
    // The speed is applied after the dead zone, so it is the look value at full deflection: 120
    // with the stick fully up gives look.y = -120. Frame time is not applied here.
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
