/*
 * Tests a line-based text format that plays back input. Parse turns the text into events, and Feed
 * hands those that are due at a given frame and time to an InputSystem, returning screenshot and
 * quit requests to the caller. A Step has to follow Feed before the system's getters show the
 * events. Events run in the order of their lines, so one that is not yet due holds back those
 * after it.
 */
#include "platform/input/input_script.h"

#include <gtest/gtest.h>

#include "testkit/test_world.h"

namespace ka {
namespace {

TEST(InputScript, ReplaysEventsWhenTheirFrameOrTimeComes) {
  InputScript s;
  std::string error;
  // A leading f gives a frame number and a bare number gives seconds. The comment line makes no
  // event, which leaves the nine counted below.
  ASSERT_TRUE(s.Parse(R"(# a comment line
f2 key down Space      # trailing comment
f3 key up Space
0.5 mouse move 640 360
0.5 mouse down 0
f1 mouse up 0          # waits behind the lines above
0.5 touch down 7 10 20
0.6 touch up 7 10 20
0.6 screenshot /tmp/a.png
0.6 quit
)",
                      "s.txt", error))
      << error;
  ASSERT_EQ(s.events().size(), 9u);
  testing::TestWorld tw;
  auto& in = tw->ensureSystem<InputSystem>();

  auto a = s.Feed(1, 0.0, in);
  tw.Step();
  EXPECT_FALSE(in.GetKey(Key::Space));
  a = s.Feed(2, 0.1, in);
  tw.Step();
  EXPECT_TRUE(in.GetKeyDown(Key::Space));
  a = s.Feed(3, 0.2, in);
  tw.Step();
  EXPECT_TRUE(in.GetKeyUp(Key::Space));
  // Frame 3 is past f1, but the "mouse up" line stands behind lines waiting for 0.5 seconds.
  EXPECT_FALSE(in.GetMouseButton(0)) << "timed lines wait for their time";

  // At 0.55 the two mouse lines for 0.5 are due, then the f1 line they held back, then the touch
  // down. The lines for 0.6 stay queued.
  a = s.Feed(4, 0.55, in);
  tw.Step();
  EXPECT_EQ(in.mousePosition(), Vec2(640, 360));
  EXPECT_TRUE(in.GetMouseButtonUp(0)) << "down and up fed in the same frame";
  ASSERT_NE(in.FindTouch(7), nullptr);
  EXPECT_TRUE(a.screenshots.empty());
  EXPECT_FALSE(a.quit);

  // The time equals that of the last lines, so a line is due at its exact time and not just after
  // it. Screenshot and quit come back in the return value, so no Step is needed.
  a = s.Feed(5, 0.6, in);
  EXPECT_EQ(a.screenshots, std::vector<std::string>{"/tmp/a.png"});
  EXPECT_TRUE(a.quit);
  EXPECT_TRUE(s.finished());
}

TEST(InputScript, AFocusLossReleasesWhatIsHeld) {
  InputScript s;
  std::string error;
  ASSERT_TRUE(s.Parse("f1 key down W\nf2 focus lost\n", "s.txt", error)) << error;
  testing::TestWorld tw;
  auto& in = tw->ensureSystem<InputSystem>();
  s.Feed(1, 0, in);
  tw.Step();
  EXPECT_TRUE(in.GetKey(Key::W));
  // The script has no "key up W", so the release seen below comes from the focus loss alone.
  s.Feed(2, 0, in);
  tw.Step();
  EXPECT_TRUE(in.focusLost());
  EXPECT_TRUE(in.GetKeyUp(Key::W));
}

TEST(InputScript, GamepadAndWheelLines) {
  InputScript s;
  std::string error;
  ASSERT_TRUE(
      s.Parse("f1 gamepad connect\nf1 gamepad button down East\nf1 gamepad axis LeftY "
              "-0.5\nf1 mouse wheel -2\n",
              "g.txt", error))
      << error;
  testing::TestWorld tw;
  auto& in = tw->ensureSystem<InputSystem>();
  // All four lines carry frame 1 and are delivered by this one call.
  s.Feed(1, 0, in);
  tw.Step();
  EXPECT_TRUE(in.gamepadConnected());
  EXPECT_TRUE(in.GetGamepadButtonDown(GamepadButton::East));
  EXPECT_FLOAT_EQ(in.GetGamepadAxis(GamepadAxis::LeftY), -0.5f);
  EXPECT_FLOAT_EQ(in.mouseWheel(), -2);
}

struct BadLine {
  const char* text;
  // Counted from 1 with blank lines included, so the case that starts with two line breaks expects
  // 3.
  int line;
  const char* mentions;
};

class BadScript : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadScript, NamesTheFileAndLine) {
  InputScript s;
  std::string error;
  EXPECT_FALSE(s.Parse(GetParam().text, "play.txt", error));
  std::string where = "play.txt:" + std::to_string(GetParam().line) + ":";
  // rfind with position 0 can match only at the very start, so the error must begin with the file
  // and line.
  EXPECT_EQ(error.rfind(where, 0), 0u) << error;
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
  // The first case has a valid line before the bad one, so this also shows that a refused script
  // keeps none of its events.
  EXPECT_TRUE(s.events().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadScript,
    ::testing::Values(BadLine{"f1 key down Space\nsoon key down W\n", 2, "soon"},
                      BadLine{"1 key press Space\n", 1, "key down|up"},
                      BadLine{"1 key down Spacebar\n", 1, "Spacebar"},
                      BadLine{"\n\n1 mouse down 4\n", 3, "0|1|2"},
                      BadLine{"1 mouse move 10\n", 1, "mouse move X Y"},
                      BadLine{"1 touch tap 1 2 3\n", 1, "touch down|move|up"},
                      BadLine{"1 gamepad axis Wheel 1\n", 1, "gamepad axis"},
                      BadLine{"1 dance\n", 1, "dance"}, BadLine{"f1.5 quit\n", 1, "f1.5"},
                      BadLine{"-1 quit\n", 1, "-1"}, BadLine{"2\n", 1, "missing event"},
                      BadLine{"1 focus found\n", 1, "focus lost"}));

}  // namespace
}  // namespace ka
