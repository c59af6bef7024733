/*
 * Parses controller and avatar descriptions from JSON text and checks both outcomes: a filled
 * object, or no object and an error that starts with the given file name and leads to the faulty
 * entry. The failing controller texts are the fixture's valid text with one fragment swapped, so
 * that fragment alone accounts for the error. TheTestControllerIsValid supports this by showing
 * that the unchanged text loads. Parsing needs the world's type registry because event operations
 * are checked against the registered component types.
 */
#include <gtest/gtest.h>

#include <string>

#include "graph_fixture.h"

namespace ka::testing {
namespace {

// Swaps the first occurrence only. A missing fragment fails the test, as the case would otherwise
// run on unchanged text. It uses EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "fixture text lacks " << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ControllerLoad, TheTestControllerIsValid) {
  TestWorld tw(RegisterAnimTestTypes);
  ControllerLoad load = ParseController(kTestController, "test.json", "test", tw->registry());
  ASSERT_TRUE(load.controller) << load.error;
  const Controller& c = *load.controller;
  EXPECT_EQ(c.layers.size(), 3u);
  int swing = c.FindClip("Swing");
  // FindClip gives an index into clips, and a negative one means the clip was not found, so this
  // check must come before the index is used.
  ASSERT_GE(swing, 0);
  // Events are kept in time order whatever order the file lists them in.
  const auto& ev = c.clips[static_cast<size_t>(swing)].events;
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].op, "Hit");
  EXPECT_EQ(ev[1].op, "Hit2");
  EXPECT_EQ(ev[2].op, "End");
}

// One damaged variant of the test controller. The from text must match the fixture exactly, spaces
// included, and its first occurrence is the one replaced.
struct BadCase {
  const char* what;
  const char* from;
  const char* to;
  const char* expected;  ///< part of the message after the file name
};
class ControllerErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(ControllerErrors, NameTheFileAndThePlace) {
  const BadCase& b = GetParam();
  TestWorld tw(RegisterAnimTestTypes);
  std::string text = Replace(kTestController, b.from, b.to);
  ControllerLoad load = ParseController(text, "anim/broken.json", "broken", tw->registry());
  EXPECT_FALSE(load.controller) << b.what;
  // Searching backwards from position 0 can only match at the start, so this tests that the
  // message begins with the file name.
  EXPECT_EQ(load.error.rfind("anim/broken.json: ", 0), 0u) << load.error;
  EXPECT_NE(load.error.find(b.expected), std::string::npos) << b.what << ": " << load.error;
}

// Expected texts lead from the outer entry to the inner one, and indexes count from zero. In "key
// times going back" the time 0.4 follows 0.5, and the error names the later key, rot[2]. An exit
// time measures progress through the source state, and a transition from Any has no single source.
// Text that is not JSON has no entry to name, so its place is "-".
INSTANTIATE_TEST_SUITE_P(
    ControllerLoad, ControllerErrors,
    ::testing::Values(
        BadCase{"event naming no operation", R"("op": "Hit2")", R"("op": "Hti2")",
                R"(clip "Swing": event "Hti2": no component type has an operation named "Hti2")"},
        BadCase{"event out of the clip", R"({"t": 0.25, "op": "Hit"})",
                R"({"t": 1.5, "op": "Hit"})",
                R"(clip "Swing": event "Hit": time must be within 0..1)"},
        BadCase{"state with an unknown clip", R"({"name": "Busy", "clip": "Rest"})",
                R"({"name": "Busy", "clip": "Rset"})",
                R"(layer "Base": state "Busy": clip: no clip named "Rset")"},
        BadCase{"condition on an unknown parameter", R"([["Fast", true]])", R"([["Quick", true]])",
                R"(transition "Idle" -> "Busy": when[0]: no parameter named "Quick")"},
        BadCase{"comparison on a bool", R"([["Fast", true]])", R"([["Fast", ">", 1]])",
                R"("Fast" is not a number parameter)"},
        BadCase{"transition to a missing state", R"("to": "Wave")", R"("to": "Waves")",
                R"(transition "Empty" -> "Waves": no state "Waves" in the layer)"},
        BadCase{"key times going back", R"([0.5, 40, 0, 0], [1, -40, 0, 0])",
                R"([0.5, 40, 0, 0], [0.4, -40, 0, 0])",
                R"(clip "Walk": bone "Leg": rot[2]: key times must increase)"},
        BadCase{"key with too few values", R"([0, -90, 0, 0], [1, -90, 0, 0])",
                R"([0, -90, 0], [1, -90, 0, 0])",
                R"(clip "Swing": bone "Arm": rot[0]: a key is [t, x, y, z])"},
        BadCase{"any-state transition with exit time",
                R"({"from": "Any", "to": "Hold", "when": [["Take"]], "duration": 0.1})",
                R"({"from": "Any", "to": "Hold", "exitTime": 0.5, "duration": 0.1})",
                R"(a transition from any state cannot use an exit time)"},
        BadCase{"default state missing", R"("default": "Idle")", R"("default": "Idel")",
                R"(layer "Base": default: no state "Idel" in the layer)"},
        BadCase{"unknown parameter type", R"("type": "bool")", R"("type": "boolean")",
                R"(parameter "Fast": type "boolean" is not float, int, bool or trigger)"},
        BadCase{"blend thresholds out of order",
                R"({"clip": "Run", "threshold": 1, "scaled": true})",
                R"({"clip": "Run", "threshold": 0, "scaled": true})",
                R"(state "Move": motions[1]: thresholds must increase)"},
        BadCase{"negative clip length", R"("Wave": {"length": 1)", R"("Wave": {"length": -1)",
                R"(clip "Wave": length: must be a positive number of seconds)"},
        BadCase{"misspelt key", R"("exitTime": 0.8)", R"("exitTme": 0.8)",
                R"(transition "Attack" -> "Idle": exitTme: unknown key)"},
        BadCase{"not JSON", R"("layers": [)", R"("layers": [[[)", R"(-: not valid JSON)"}));

TEST(ControllerLoad, AnUnknownOperationStopsTheGraphNotTheGame) {
  TestWorld tw(RegisterAnimTestTypes);
  std::string text = Replace(kTestController, R"("op": "Begin")", R"("op": "Beguin")");
  ControllerLoad load = ParseController(text, "anim/broken.json", "broken", tw->registry());
  ASSERT_FALSE(load.controller);
  // Nothing of the broken controller is used: the graph behaves as if it had none.
  Rig rig(tw, text.c_str());
  EXPECT_NE(rig.error.find("Beguin"), std::string::npos);
  rig.arm->setLocalRotation(Quat::Euler(0, 33, 0));
  tw.Step(2);
  EXPECT_LT(Angle(rig.arm->localRotation(), Quat::Euler(0, 33, 0)), 0.1f);
  EXPECT_EQ(rig.graph->CurrentStateName(0), "");
}

// A bone without an object uses its own name, so Head maps to Head, and with neither position nor
// rotation it has no rest pose. Rotations are given as Euler angles in degrees.
TEST(AvatarLoad, ReadsBonesAndRestPoses) {
  AvatarLoad a =
      ParseAvatar(R"({"bones": [{"bone": "Hips", "object": "Pelvis", "position": [0, 1, 0],
                                  "rotation": [0, 90, 0]}, {"bone": "Head"}]})",
                  "avatars/x.json", "x");
  ASSERT_TRUE(a.avatar) << a.error;
  ASSERT_NE(a.avatar->Find("Hips"), nullptr);
  EXPECT_EQ(a.avatar->Find("Hips")->object, "Pelvis");
  EXPECT_TRUE(a.avatar->Find("Hips")->hasRest);
  EXPECT_LT(Angle(a.avatar->Find("Hips")->restRotation, Quat::Euler(0, 90, 0)), 0.1f);
  EXPECT_EQ(a.avatar->Find("Head")->object, "Head");
  EXPECT_FALSE(a.avatar->Find("Head")->hasRest);
  // A position needs three numbers; with two, the whole descriptor is refused and the error names
  // the bone by its index.
  AvatarLoad bad =
      ParseAvatar(R"({"bones": [{"bone": "Hips", "position": [0, 1]}]})", "avatars/y.json", "y");
  EXPECT_FALSE(bad.avatar);
  EXPECT_EQ(bad.error.rfind("avatars/y.json: bones[0]: position", 0), 0u) << bad.error;
}

}  // namespace
}  // namespace ka::testing
