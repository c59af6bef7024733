// Input scripts and binding files that are damaged: one short, printable error line.
#include <gtest/gtest.h>

#include <string>

#include "platform/input/input_script.h"
#include "platform/input/player_input.h"

namespace ka {
namespace {

TEST(InputScriptBadData, FramesAndNumbersOutOfRangeAreRefused) {
  // The list covers frame numbers that are too large, negative or fractional, coordinates beyond
  // any sensible size, a fractional touch id and an axis value of 2. The frame limit is inclusive:
  // 2000000001 is refused here, 2000000000 is accepted below.
  const char* bad[] = {"f1e300 quit",
                       "f99999999999 quit",
                       "f2000000001 quit",
                       "f-1 quit",
                       "f1.5 quit",
                       "1e300 quit",
                       "0 mouse move 1e300 0",
                       "0 touch down 1e300 0 0",
                       "0 touch down 1.5 0 0",
                       "0 gamepad axis LeftX 2",
                       "0 mouse wheel 1e308"};
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    InputScript s;
    std::string error;
    EXPECT_FALSE(s.Parse(line, "s.txt", error));
    // The prefix holds the script name and a line number that starts at 1.
    EXPECT_EQ(error.rfind("s.txt:1: ", 0), 0u) << error;
    // A refused script must leave no events, so a caller cannot replay part of it.
    EXPECT_TRUE(s.events().empty());
  }
  InputScript s;
  std::string error;
  ASSERT_TRUE(s.Parse("f2000000000 quit\n3600 key down W\n", "s.txt", error)) << error;
  EXPECT_EQ(s.events()[0].frame, 2000000000L);
}

TEST(InputScriptBadData, EchoedWordsAreCutAndEscaped) {
  InputScript s;
  std::string error;
  // The unknown word is 1 MiB long, yet the error has to show its start and stay under 200
  // characters.
  EXPECT_FALSE(s.Parse("0 key down " + std::string(1 << 20, 'Q'), "s.txt", error));
  EXPECT_LT(error.size(), 200u);
  EXPECT_EQ(error.rfind("s.txt:1: unknown key \"QQQ", 0), 0u) << error.substr(0, 80);
  // Byte 0x7f, the delete character, is not printable either and must be escaped with the others.
  EXPECT_FALSE(s.Parse(std::string("0 key down \x01\xff\x7f"), "s.txt", error));
  EXPECT_EQ(error, "s.txt:1: unknown key \"\\x01\\xff\\x7f\"");
}

TEST(BindingsBadData, DeepNestingAndHugeNamesGiveOneShortLine) {
  InputBindings b;
  std::string error;
  EXPECT_FALSE(ParseInputBindings(
      R"({"Gamepad": {"Jump": )" + std::string(100000, '[') + std::string(100000, ']') + "}}",
      "b.json", b, error));
  EXPECT_EQ(error.rfind("b.json:", 0), 0u) << error;
  EXPECT_NE(error.find("deeper than"), std::string::npos) << error;
  EXPECT_FALSE(ParseInputBindings(
      R"({"Gamepad": {"Jump": [")" + std::string(1 << 20, 'J') + R"("]}})", "b.json", b, error));
  EXPECT_LT(error.size(), 500u);
  EXPECT_EQ(error.rfind("b.json", 0), 0u);
}

}  // namespace
}  // namespace ka
