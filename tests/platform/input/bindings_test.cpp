/*
 * Checks how JSON text becomes an InputBindings value and how a user's override file is laid over
 * the defaults. The first tests call ParseInputBindings on literal text or on the shipped asset
 * and compare the resulting fields or the error string, with parameterised tables for refused
 * input. The later ones go through ApplyInputBindingsOverride and UserBindingsPath, and then
 * through a live InputSystem whose override path points at a temporary file. Reading is expected
 * to be all or nothing: refused text leaves the bindings it was given as they were, and the error
 * names the file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/input/player_input.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

TEST(InputBindings, TheShippedFileMatchesTheBuiltInDefaults) {
  std::ifstream in(std::string(KA_SOURCE_DIR) + "/assets/input_bindings.json");
  // Stops here if the asset is missing, so that the failure is not reported as a JSON error about
  // empty text.
  ASSERT_TRUE(in);
  std::stringstream ss;
  ss << in.rdbuf();
  InputBindings b;
  std::string error;
  ASSERT_TRUE(ParseInputBindings(ss.str(), "input_bindings.json", b, error)) << error;
  // The up, left and mouseLookScale checks compare the file with Defaults(), so both may change
  // together. The checks with literal keys pin the values themselves, so rebinding Dodge in the
  // asset means editing this test too.
  InputBindings d = InputBindings::Defaults();
  EXPECT_EQ(b.up, d.up);
  EXPECT_EQ(b.left, d.left);
  EXPECT_EQ(b.jump, std::vector<Key>{Key::Space});
  EXPECT_EQ(b.sprint, std::vector<Key>{Key::LeftShift});
  EXPECT_FLOAT_EQ(b.mouseLookScale, d.mouseLookScale);
  // at() throws when the name is missing, so the presence of the action is asserted before its
  // lists are read.
  ASSERT_TRUE(b.actions.count("Dodge"));
  EXPECT_EQ(b.actions.at("Dodge").keys, (std::vector<Key>{Key::C, Key::LeftControl}));
  EXPECT_EQ(b.actions.at("Dodge").mouseButtons, std::vector<int>{1});
  EXPECT_EQ(b.actions.at("Grab").keys, std::vector<Key>{Key::E});
  EXPECT_EQ(b.actions.at("Pause").keys, std::vector<Key>{Key::Escape});
  EXPECT_EQ(b.actions.at("Attack").mouseButtons, std::vector<int>{0});
}

TEST(InputBindings, ARebindingIsRead) {
  InputBindings b;
  std::string error;
  ASSERT_TRUE(ParseInputBindings(
      R"({"KeyboardMouse": {"Jump": ["J", "Num0"], "MouseLookScale": 0.5, "InvertY": true},
          "Gamepad": {"Sprint": ["RightShoulder"]},
          "Actions": {"Taunt": {"keys": ["T", "Mouse2"], "gamepad": ["DpadUp", "RightTrigger"]}}})",
      "b.json", b, error))
      << error;
  // The order of the list is part of the result: "J" comes first in the text and first in the
  // vector.
  EXPECT_EQ(b.jump, (std::vector<Key>{Key::J, Key::Num0}));
  EXPECT_FLOAT_EQ(b.mouseLookScale, 0.5f);
  EXPECT_TRUE(b.invertMouseY);
  EXPECT_EQ(b.padSprint, std::vector<GamepadButton>{GamepadButton::RightShoulder});
  // Taunt is not a built-in action, yet a full bindings file may introduce it. The override path
  // is stricter and refuses names it does not know.
  ASSERT_TRUE(b.actions.count("Taunt"));
  // One text list feeds several fields. "Mouse2" in keys becomes 2 in mouseButtons, and
  // "RightTrigger" in gamepad goes to triggers because a trigger is read as an axis, not a button.
  EXPECT_EQ(b.actions.at("Taunt").mouseButtons, std::vector<int>{2});
  EXPECT_EQ(b.actions.at("Taunt").triggers, std::vector<GamepadAxis>{GamepadAxis::RightTrigger});
  EXPECT_TRUE(b.actions.count("Dodge")) << "actions not named keep their defaults";
}

// A text that must be refused and a fragment its error must contain: either the offending value,
// such as "Spacebar", or the field it was given for.
struct BadCase {
  const char* text;
  const char* mentions;
};

class BadBindings : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadBindings, AreRefusedWithTheFileAndFieldNamed) {
  InputBindings b;
  // 123 lies outside the range the parser accepts for this field (above 0, at most 10), so finding
  // it again afterwards shows that neither a default nor a parsed value was written over it.
  b.mouseLookScale = 123;
  std::string error;
  EXPECT_FALSE(ParseInputBindings(GetParam().text, "my_bindings.json", b, error));
  EXPECT_NE(error.find("my_bindings.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
  EXPECT_FLOAT_EQ(b.mouseLookScale, 123) << "a refused file changes nothing";
}

// The cases mix unknown names, wrong JSON types and values out of range. "Jump": "Space" shows
// that a single name is not accepted in place of a list, and "InvertY": 1 that a number is not
// taken for a boolean.
INSTANTIATE_TEST_SUITE_P(
    Files, BadBindings,
    ::testing::Values(BadCase{"not json", "not valid JSON"},
                      BadCase{R"({"KeyboardMouse": {"Jump": ["Spacebar"]}})", "Spacebar"},
                      BadCase{R"({"KeyboardMouse": {"Jump": "Space"}})", "Jump"},
                      BadCase{R"({"KeyboardMouse": {"MouseLookScale": "fast"}})", "MouseLookScale"},
                      BadCase{R"({"Gamepad": {"Jump": ["Triangle"]}})", "Triangle"},
                      BadCase{R"({"Gamepad": {"StickDeadZone": 1.5}})", "StickDeadZone"},
                      BadCase{R"({"Actions": {"Dodge": {"keys": ["Mouse9"]}}})", "Dodge"},
                      BadCase{R"({"Actions": {"Dodge": 3}})", "Dodge"},
                      BadCase{R"({"KeyboardMouse": {"InvertY": 1}})", "InvertY"}));

// --- lines, unknown keys, damage ---

struct LineCase {
  // Lines are counted from 1, and each \n in the text moves to the next one, so adding a line
  // break to a case also changes the number it expects.
  const char* text;
  const char* expected;  // the whole error after "f.json:"
};

class BindingErrorLines : public ::testing::TestWithParam<LineCase> {};

// Compares the whole message, not a fragment. Rewording an error, or adding a field to one of the
// "known" lists, therefore needs a matching edit in the table below.
TEST_P(BindingErrorLines, NameTheLineAndTheField) {
  InputBindings b;
  std::string error;
  EXPECT_FALSE(ParseInputBindings(GetParam().text, "f.json", b, error));
  EXPECT_EQ(error, std::string("f.json:") + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BindingErrorLines,
    ::testing::Values(
        LineCase{"{\n  \"Actions\": {\n    \"Grab\": {\"keys\": [\"E\"]},\n"
                 "    \"Dodge\": {\"keys\": [\"C\",\n                        \"Q2\"]}\n  }\n}",
                 "5: Actions.Dodge.keys[1]: unknown key \"Q2\""},
        LineCase{"{\n  \"KeyboardMouse\": {\"Jump\": [\"Space\"]},\n  \"Actoins\": {}\n}",
                 "3: unknown key \"Actoins\" (known: KeyboardMouse, Gamepad, Actions)"},
        LineCase{"{\n\"Gamepad\": {\n\"Jump\": [\"South\"],\n\"Sprnt\": [\"North\"]}}",
                 "4: Gamepad: unknown key \"Sprnt\" (known: Jump, Sprint, StickDeadZone, "
                 "LookSpeed, InvertY)"},
        LineCase{"{\"Actions\": {\n \"Dodge\": {\"keys\": [], \"pad\": []}}}",
                 "2: Actions.Dodge: unknown key \"pad\" (known: keys, gamepad)"},
        LineCase{"{\n\"KeyboardMouse\": {\n\"MouseLookScale\": -1}}",
                 "3: KeyboardMouse.MouseLookScale: must be above 0 and at most 10"},
        LineCase{"{\n\"Gamepad\": {\"LookSpeed\": 1e400}}",
                 "2: not valid JSON: number overflow parsing '1e400'"},
        LineCase{"{\n  \"KeyboardMouse\": {\n    \"Jump\": [\"Space\"\n  }\n}",
                 "4: not valid JSON: syntax error while parsing array - unexpected '}'; "
                 "expected ']'"},
        LineCase{"[1, 2]", "1: not a JSON object"}));

TEST(InputBindings, DeepNestingIsRefusedBeforeParsing) {
  std::string text = "{\"Actions\": {\"Dodge\": {\"keys\": ";
  text += std::string(100000, '[') + std::string(100000, ']') + "}}}";
  InputBindings b;
  std::string error;
  EXPECT_FALSE(ParseInputBindings(text, "deep.json", b, error));
  EXPECT_EQ(error, "deep.json:1: nested deeper than 32 levels");
}

TEST(InputBindings, ALongOrBinaryNameIsEchoedShortAndEscaped) {
  // The doubled backslashes leave JSON escapes in the text. Decoded, they are the byte 01 and the
  // character U+00FF, which is c3 bf in UTF-8, so the error shows \x01\xc3\xbf before the first K.
  std::string name = "\\u0001\\u00ff" + std::string(100000, 'K');
  std::string text = "{\"KeyboardMouse\": {\"Jump\": [\"" + name + "\"]}}";
  InputBindings b;
  std::string error;
  EXPECT_FALSE(ParseInputBindings(text, "f.json", b, error));
  // The name is over 100000 characters long, so a total below 160 can be reached only if the
  // echoed name is cut; the "..." before the closing quote marks the cut.
  EXPECT_LT(error.size(), 160u) << error;
  EXPECT_NE(error.find("unknown key \"\\x01\\xc3\\xbfKKK"), std::string::npos) << error;
  EXPECT_NE(error.find("...\""), std::string::npos) << error;
}

TEST(InputBindings, TheShippedFileHasACommentAndNoUnknownKeys) {
  std::ifstream in(std::string(KA_SOURCE_DIR) + "/assets/input_bindings.json");
  std::stringstream ss;
  ss << in.rdbuf();
  InputBindings b;
  std::string error;
  EXPECT_TRUE(ParseInputBindings(ss.str(), "input_bindings.json", b, error)) << error;
  // Unknown keys are refused elsewhere, so a file that holds "comment" and still parses shows that
  // this key is let through.
  EXPECT_NE(ss.str().find("\"comment\""), std::string::npos);
}

// --- the user's override file ---

TEST(InputBindingsOverride, ReplacesOnlyTheBindingsItNames) {
  // The override is applied on top of an existing value, so b must start out filled; whatever the
  // text leaves out is compared with a second, untouched set of defaults.
  InputBindings b = InputBindings::Defaults();
  std::string error;
  ASSERT_TRUE(ApplyInputBindingsOverride(
      R"({"Actions": {"Dodge": {"keys": ["Q"]}}, "KeyboardMouse": {"InvertY": true}})", "o.json", b,
      error))
      << error;
  const InputBindings d = InputBindings::Defaults();
  EXPECT_EQ(b.actions.at("Dodge").keys, std::vector<Key>{Key::Q});
  // Mouse buttons are written in the keys list, so replacing that list drops Dodge's mouse button
  // as well. A user who wants to keep it writes ["Q", "Mouse1"].
  EXPECT_TRUE(b.actions.at("Dodge").mouseButtons.empty()) << "the keys list holds the mouse too";
  EXPECT_EQ(b.actions.at("Dodge").buttons, d.actions.at("Dodge").buttons) << "gamepad kept";
  EXPECT_EQ(b.actions.at("Grab").keys, d.actions.at("Grab").keys);
  EXPECT_EQ(b.actions.at("Attack").mouseButtons, d.actions.at("Attack").mouseButtons);
  EXPECT_TRUE(b.invertMouseY);
  EXPECT_EQ(b.jump, d.jump);
  EXPECT_FLOAT_EQ(b.mouseLookScale, d.mouseLookScale);
}

TEST(InputBindingsOverride, AnActionThatDoesNotExistIsRefusedByName) {
  InputBindings b = InputBindings::Defaults();
  std::string error;
  EXPECT_FALSE(ApplyInputBindingsOverride("{\"Actions\": {\n\"Dodg\": {\"keys\": [\"Q\"]}}}",
                                          "o.json", b, error));
  EXPECT_EQ(error,
            "o.json:2: Actions.Dodg: unknown action \"Dodg\" (known: Attack, Dodge, Grab, Pause)");
  EXPECT_EQ(b.actions.at("Dodge").keys, InputBindings::Defaults().actions.at("Dodge").keys);
}

// Sets an environment variable for the length of a scope, or unsets it when value is null, and
// puts the earlier state back at the end. The environment belongs to the whole process, so no
// other thread may use it meanwhile. Two objects for the same name must end in reverse order,
// which nested scopes ensure.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv or unsetenv runs, since either may invalidate the
    // pointer from getenv. had_ tells a variable that was unset from one that was set to an empty
    // string.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Kept as a pointer and used again in the destructor, so the name must outlive the object; the
  // string literals passed here do.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(InputBindingsOverride, LivesInTheUsersConfigFolder) {
  {
    // An absolute XDG_CONFIG_HOME is enough by itself, so HOME is left alone in this block.
    ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(UserBindingsPath(), "/cfg/knockabout/input_bindings.json");
  }
  // Stays in force to the end of the test, because both remaining checks fall back to HOME.
  ScopedEnv home("HOME", "/home/tester");
  {
    // The XDG rules say a relative path is to be ignored, so the result is the same as with the
    // variable unset.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/cfg");
    EXPECT_EQ(UserBindingsPath(), "/home/tester/.config/knockabout/input_bindings.json");
  }
  ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(UserBindingsPath(), "/home/tester/.config/knockabout/input_bindings.json");
}

// A world whose InputSystem reads its override from a real file holding the given text. The folder
// is named after the running test and the random seed, which keeps tests of different names apart.
// The destructor removes the folder; in points into tw and must not be used after it.
struct OverrideWorld {
  testing::TestWorld tw;
  std::filesystem::path dir;
  InputSystem* in;
  explicit OverrideWorld(const std::string& text) {
    dir = std::filesystem::temp_directory_path() /
          ("ka_bindings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the system is told the path.
    std::ofstream(dir / "input_bindings.json") << text;
    // Capture starts before the system exists and gets its path, so messages about loading the
    // file are kept for Log().
    tw->log().SetCapture(true);
    in = &tw->ensureSystem<InputSystem>();
    in->setUserBindingsPath((dir / "input_bindings.json").string());
  }
  ~OverrideWorld() { std::filesystem::remove_all(dir); }
  // Joins the captured lines into one string, which lets a test search it with a single find and
  // print the whole log when that fails.
  std::string Log() {
    std::string all;
    for (auto& l : tw.world().log().captured()) all += l + "\n";
    return all;
  }
};

TEST(InputBindingsOverride, AnOverrideFileChangesOneBindingOfTheGame) {
  OverrideWorld w(R"({"Actions": {"Grab": {"keys": ["F"]}}})");
  // Key events take effect at the next Step, so each check below follows one.
  w.in->OnKey(Key::F, true);
  w.tw.Step();
  EXPECT_TRUE(w.in->GetActionDown("Grab"));
  w.in->OnKey(Key::F, false);
  // F goes up and E goes down before the same Step, so the former Grab key gets a real press edge
  // and must still not trigger the action.
  w.in->OnKey(Key::E, true);
  w.tw.Step();
  EXPECT_FALSE(w.in->GetActionDown("Grab")) << "E is no longer Grab";
  w.in->OnKey(Key::C, true);
  w.tw.Step();
  EXPECT_TRUE(w.in->GetActionDown("Dodge")) << "other bindings keep the shipped ones";
  EXPECT_NE(w.Log().find("overrides from " + (w.dir / "input_bindings.json").string()),
            std::string::npos)
      << w.Log();
}

TEST(InputBindingsOverride, ABrokenOverrideFileIsNamedWithItsLineAndTheDefaultsStay) {
  OverrideWorld w(
      "{\n  \"Actions\": {\n    \"Grab\": {\"keys\": [\"F\"]},\n"
      "    \"Dodge\": {\"keys\": [\"Ctrl\"]}\n  }\n}\n");
  // No Step is needed: the outcome of loading can already be read through bindings().
  const InputBindings& b = w.in->bindings();
  // Grab's entry is valid and comes before the bad Dodge entry, so a loader that applied entries
  // as it read them would leave F here.
  EXPECT_EQ(b.actions.at("Grab").keys, std::vector<Key>{Key::E}) << "nothing of it applies";
  EXPECT_EQ(b.actions.at("Dodge").keys, (std::vector<Key>{Key::C, Key::LeftControl}));
  std::string expected = (w.dir / "input_bindings.json").string() +
                         ":4: Actions.Dodge.keys[0]: unknown key \"Ctrl\"; the default input "
                         "bindings stay";
  EXPECT_NE(w.Log().find(expected), std::string::npos) << w.Log();
}

TEST(InputBindingsOverride, NoOverrideFileIsNoMessage) {
  testing::TestWorld tw;
  tw->log().SetCapture(true);
  auto& in = tw->ensureSystem<InputSystem>();
  // Neither the folder nor the file is there, which is the normal state for a user without
  // overrides.
  in.setUserBindingsPath(
      (std::filesystem::temp_directory_path() / "ka_no_such_dir/x.json").string());
  EXPECT_EQ(in.bindings().actions.at("Grab").keys, std::vector<Key>{Key::E});
  // The log must be completely empty, so any message logged while the system is set up also fails
  // this test.
  EXPECT_TRUE(tw->log().captured().empty());
}

}  // namespace
}  // namespace ka
