/*
 * Turns a text script of timed input into calls on an InputSystem. Parse checks and converts each
 * line into a local list of events and replaces the stored ones only when the whole text is good;
 * LoadFile reads a file and hands its text to Parse. Feed walks the stored list through next_ as
 * frames and time advance, passing due events to the input queue and returning screenshots and
 * quit for the caller to carry out. next_ only moves forward until another successful Parse sets
 * it back to the start.
 */
#include "platform/input/input_script.h"
#include "platform/core/text_file.h"
#include "platform/data/json_file.h"

#include <cmath>
#include <sstream>

namespace ka {

namespace {

/// Numbers of a script: times, positions, wheel steps, axis values. Anything larger in size
/// than this is a typing error, and every value must survive the casts that feed the input.
constexpr double kMaxNumber = 1e7;
/// Frames up to this (about a year at 60 frames a second) fit every counter they meet.
constexpr long kMaxFrame = 2000000000L;

// The whole word must be a number: "1e3" passes, while "12px" fails because strtod stops at the p.
// The words "nan" and "inf", which strtod accepts, are refused by isfinite. `out` may be
// overwritten even when the result is false.
bool ParseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out) && std::fabs(out) <= kMaxNumber;
}

/// A frame number: plain decimal digits ("f90"), no exponent, within kMaxFrame.
bool ParseFrame(const std::string& digits, long& out) {
  // kMaxFrame has ten digits, so anything longer is refused before the loop, leading zeros
  // included: "00000000090" fails although its value is 90.
  if (digits.empty() || digits.size() > 10) return false;
  long v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > kMaxFrame) return false;
  out = v;
  return true;
}

/// A word of the script as an error line shows it: cut and escaped.
std::string Quote(const std::string& word) {
  return "\"" + json_file::EchoText(word, 40) + "\"";
}

// Names must match exactly, including case; `out` is left alone when none does.
bool ParseAxis(const std::string& s, GamepadAxis& out) {
  static constexpr struct {
    const char* name;
    GamepadAxis axis;
  } kAxes[] = {{"LeftX", GamepadAxis::LeftX},
               {"LeftY", GamepadAxis::LeftY},
               {"RightX", GamepadAxis::RightX},
               {"RightY", GamepadAxis::RightY},
               {"LeftTrigger", GamepadAxis::LeftTrigger},
               {"RightTrigger", GamepadAxis::RightTrigger}};
  for (auto& a : kAxes)
    if (s == a.name) {
      out = a.axis;
      return true;
    }
  return false;
}

}  // namespace

bool InputScript::Parse(const std::string& text, const std::string& fileName, std::string& error) {
  std::vector<Event> out;
  std::istringstream lines(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(lines, raw)) {
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // one a text editor shows.
    ++lineNo;
    // The cut happens wherever '#' stands, even inside a word, and the words are then split at
    // white space. A screenshot path can therefore hold neither '#' nor a space.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::istringstream in(raw);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    if (w.empty()) continue;
    std::string where = fileName + ":" + std::to_string(lineNo) + ": ";
    // Returns false so that each failed check can set the message and leave Parse in one
    // statement.
    auto fail = [&](const std::string& what) {
      error = where + what;
      return false;
    };
    Event e;
    e.line = lineNo;
    double num = 0;
    // A lone "f" goes to the other branch and gets the general message about times and frames.
    if (w[0].size() > 1 && w[0][0] == 'f') {
      if (!ParseFrame(w[0].substr(1), e.frame))
        return fail("bad frame number " + Quote(w[0]) + " (f0 to f" + std::to_string(kMaxFrame) +
                    ")");
      e.byFrame = true;
    } else {
      if (!ParseNumber(w[0], num) || num < 0)
        return fail("expected a time in seconds or a frame like f30, got " + Quote(w[0]));
      e.seconds = num;
    }
    if (w.size() < 2) return fail("missing event after the time");
    const std::string& cmd = w[1];
    // Counts every word of the line, the time included: "0.5 key down Space" has four. Testing it
    // first also keeps the later w[i] reads within the list.
    auto need = [&](size_t n) { return w.size() == n; };
    auto number = [&](size_t i, double& v) { return i < w.size() && ParseNumber(w[i], v); };
    auto upDown = [&](const std::string& s, bool& down) {
      if (s == "down")
        down = true;
      else if (s == "up")
        down = false;
      else
        return false;
      return true;
    };
    if (cmd == "key") {
      if (!need(4) || !upDown(w[2], e.down)) return fail("expected: key down|up NAME");
      e.kind = Event::Kind::Key;
      e.key = KeyFromName(w[3]);
      if (e.key == Key::Unknown) return fail("unknown key " + Quote(w[3]));
    } else if (cmd == "mouse") {
      if (w.size() < 3) return fail("expected: mouse move X Y | mouse down|up B | mouse wheel N");
      double a = 0, b = 0;
      if (w[2] == "move") {
        if (!need(5) || !number(3, a) || !number(4, b)) return fail("expected: mouse move X Y");
        e.kind = Event::Kind::MouseMove;
        e.position = {static_cast<float>(a), static_cast<float>(b)};
      } else if (w[2] == "wheel") {
        if (!need(4) || !number(3, a)) return fail("expected: mouse wheel STEPS");
        e.kind = Event::Kind::Wheel;
        e.value = static_cast<float>(a);
      } else if (upDown(w[2], e.down)) {
        // The button is compared as a double before the cast, so 1.5 is refused rather than cut
        // down to 1.
        if (!need(4) || !number(3, a) || (a != 0 && a != 1 && a != 2))
          return fail("expected: mouse down|up 0|1|2");
        e.kind = Event::Kind::MouseButton;
        e.button = static_cast<int>(a);
      } else {
        return fail("unknown mouse event " + Quote(w[2]));
      }
    } else if (cmd == "touch") {
      double id = 0, x = 0, y = 0;
      // An id must be a whole number; kMaxNumber keeps it small enough for the cast to int64_t to
      // be exact.
      if (!need(6) || !number(3, id) || !number(4, x) || !number(5, y) || id != std::floor(id))
        return fail("expected: touch down|move|up ID X Y");
      e.kind = Event::Kind::Touch;
      e.touchId = static_cast<int64_t>(id);
      e.position = {static_cast<float>(x), static_cast<float>(y)};
      if (w[2] == "down")
        e.phase = TouchPhase::Began;
      else if (w[2] == "move")
        e.phase = TouchPhase::Moved;
      else if (w[2] == "up")
        e.phase = TouchPhase::Ended;
      else
        return fail("expected: touch down|move|up ID X Y");
    } else if (cmd == "gamepad") {
      if (w.size() < 3) return fail("expected: gamepad connect|disconnect|button|axis ...");
      if (w[2] == "connect" || w[2] == "disconnect") {
        if (!need(3)) return fail("expected: gamepad connect|disconnect");
        e.kind = Event::Kind::PadConnect;
        e.down = w[2] == "connect";
      } else if (w[2] == "button") {
        bool ok = false;
        if (!need(5) || !upDown(w[3], e.down)) return fail("expected: gamepad button down|up NAME");
        e.padButton = GamepadButtonFromName(w[4], &ok);
        if (!ok) return fail("unknown gamepad button " + Quote(w[4]));
        e.kind = Event::Kind::PadButton;
      } else if (w[2] == "axis") {
        double v = 0;
        // The range is the same for sticks and triggers here. A trigger value of -1 passes and is
        // raised to 0 later by OnGamepadAxis.
        if (!need(5) || !ParseAxis(w[3], e.axis) || !number(4, v) || v < -1 || v > 1)
          return fail(
              "expected: gamepad axis LeftX|LeftY|RightX|RightY|LeftTrigger|RightTrigger V "
              "(V from -1 to 1)");
        e.kind = Event::Kind::PadAxis;
        e.value = static_cast<float>(v);
      } else {
        return fail("unknown gamepad event " + Quote(w[2]));
      }
    } else if (cmd == "screenshot") {
      if (!need(3)) return fail("expected: screenshot PATH");
      e.kind = Event::Kind::Screenshot;
      e.path = w[2];
    } else if (cmd == "focus") {
      if (!need(3) || w[2] != "lost") return fail("expected: focus lost");
      e.kind = Event::Kind::FocusLost;
    } else if (cmd == "quit") {
      if (!need(2)) return fail("expected: quit");
      e.kind = Event::Kind::Quit;
    } else {
      return fail("unknown event " + Quote(cmd));
    }
    // Events keep the order of the file and are not sorted by time, which Feed relies on.
    out.push_back(std::move(e));
  }
  events_ = std::move(out);
  next_ = 0;
  return true;
}

bool InputScript::LoadFile(const std::string& path, std::string& error) {
  std::string why;
  auto text = ReadTextFile(path, why);
  if (!text) {
    error = path + ": cannot be read (it " + why + ")";
    return false;
  }
  return Parse(*text, path, error);
}

InputScript::Actions InputScript::Feed(long frame, double seconds, InputSystem& input) {
  Actions a;
  while (next_ < events_.size()) {
    const Event& e = events_[next_];
    // Reaching or passing the time is enough, so a slow frame catches up: at 0.7 seconds, events
    // for 0.5 and 0.6 are both fed in one call.
    bool due = e.byFrame ? frame >= e.frame : seconds >= e.seconds;
    // Stops at the first event that is not due. If "f90" comes before "1.0", the second waits for
    // frame 90 even when one second has long passed.
    if (!due) break;
    ++next_;
    switch (e.kind) {
      case Event::Kind::Key:
        input.OnKey(e.key, e.down);
        break;
      case Event::Kind::MouseMove:
        input.OnMouseMove(e.position);
        break;
      case Event::Kind::MouseButton:
        input.OnMouseButton(e.button, e.down);
        break;
      case Event::Kind::Wheel:
        input.OnWheel(e.value);
        break;
      case Event::Kind::Touch:
        input.OnTouch(e.touchId, e.phase, e.position);
        break;
      case Event::Kind::PadConnect:
        input.OnGamepadConnected(e.down);
        break;
      case Event::Kind::PadButton:
        input.OnGamepadButton(e.padButton, e.down);
        break;
      case Event::Kind::PadAxis:
        input.OnGamepadAxis(e.axis, e.value);
        break;
      case Event::Kind::FocusLost:
        // Feeds the loss of focus as releases of what is held, followed by the focus event itself.
        input.ReleaseAll();
        break;
      case Event::Kind::Screenshot:
        a.screenshots.push_back(e.path);
        break;
      case Event::Kind::Quit:
        // The loop goes on after a quit, so later events that are already due are still fed in
        // this call.
        a.quit = true;
        break;
    }
  }
  return a;
}

}  // namespace ka
