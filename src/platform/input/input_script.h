#pragma once
// Timed input for testing the game as a player would: a text file of events that the window loop
// replays into the InputSystem (`knockabout --input-script FILE`).
//
// One event per line; '#' starts a comment. Each line starts with when it happens: seconds of
// real time since the first frame ("1.5") or a frame number ("f90"). Events run in file order:
// an event waits until its time has come, and the lines after it wait behind it.
//
//   0.5  key down Space            key names as in input_system.h (W, Space, LeftShift, Num1, F11)
//   0.6  key up Space
//   f10  mouse move 640 360        pixels from the top-left of the drawable
//   f10  mouse down 0              0 left, 1 right, 2 middle
//   f12  mouse up 0
//   1.0  mouse wheel -1
//   2.0  touch down 1 200 600      finger id, x, y
//   2.1  touch move 1 260 600
//   2.2  touch up 1 260 600
//   3.0  gamepad connect
//   3.0  gamepad button down South
//   3.1  gamepad axis LeftY 1      LeftX LeftY RightX RightY LeftTrigger RightTrigger
//   3.5  focus lost                the window loses the focus (as when the player switches away)
//   4.0  screenshot /tmp/shot.png  saves the frame drawn at that time
//   5.0  quit
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input_system.h"

namespace ka {

class InputScript {
 public:
  struct Event {
    enum class Kind {
      Key,
      MouseMove,
      MouseButton,
      Wheel,
      Touch,
      PadConnect,
      PadButton,
      PadAxis,
      FocusLost,
      Screenshot,
      Quit
    };
    bool byFrame = false;
    double seconds = 0;
    long frame = 0;
    Kind kind = Kind::Quit;
    Key key = Key::Unknown;
    bool down = false;
    int button = 0;
    GamepadButton padButton = GamepadButton::South;
    GamepadAxis axis = GamepadAxis::LeftX;
    float value = 0;
    Vec2 position;
    int64_t touchId = 0;
    TouchPhase phase = TouchPhase::Began;
    std::string path;
    int line = 0;
  };

  /// On failure `error` is "file:line: what is wrong" and the script stays empty.
  [[nodiscard]] bool Parse(const std::string& text, const std::string& fileName,
                           std::string& error);
  [[nodiscard]] bool LoadFile(const std::string& path, std::string& error);

  /// What the frame must do besides input.
  struct Actions {
    std::vector<std::string> screenshots;
    bool quit = false;
  };
  /// Feeds every event that is due at `frame` (counted from 1) and `seconds` of real time.
  Actions Feed(long frame, double seconds, InputSystem& input);
  bool finished() const { return next_ >= events_.size(); }
  const std::vector<Event>& events() const { return events_; }

 private:
  std::vector<Event> events_;
  size_t next_ = 0;
};

}  // namespace ka
