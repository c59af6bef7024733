#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/input/player_input.h"

namespace ka {
namespace {

TEST(InputBindings, TheShippedFileMatchesTheBuiltInDefaults) {
  std::ifstream in(std::string(KA_SOURCE_DIR) + "/assets/input_bindings.json");
  ASSERT_TRUE(in);
  std::stringstream ss;
  ss << in.rdbuf();
  InputBindings b;
  std::string error;
  ASSERT_TRUE(ParseInputBindings(ss.str(), "input_bindings.json", b, error)) << error;
  InputBindings d = InputBindings::Defaults();
  EXPECT_EQ(b.up, d.up);
  EXPECT_EQ(b.left, d.left);
  EXPECT_EQ(b.jump, std::vector<Key>{Key::Space});
  EXPECT_EQ(b.sprint, std::vector<Key>{Key::LeftShift});
  EXPECT_FLOAT_EQ(b.mouseLookScale, d.mouseLookScale);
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
  EXPECT_EQ(b.jump, (std::vector<Key>{Key::J, Key::Num0}));
  EXPECT_FLOAT_EQ(b.mouseLookScale, 0.5f);
  EXPECT_TRUE(b.invertMouseY);
  EXPECT_EQ(b.padSprint, std::vector<GamepadButton>{GamepadButton::RightShoulder});
  ASSERT_TRUE(b.actions.count("Taunt"));
  EXPECT_EQ(b.actions.at("Taunt").mouseButtons, std::vector<int>{2});
  EXPECT_EQ(b.actions.at("Taunt").triggers, std::vector<GamepadAxis>{GamepadAxis::RightTrigger});
  EXPECT_TRUE(b.actions.count("Dodge")) << "actions not named keep their defaults";
}

struct BadCase {
  const char* text;
  const char* mentions;
};

class BadBindings : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadBindings, AreRefusedWithTheFileAndFieldNamed) {
  InputBindings b;
  b.mouseLookScale = 123;
  std::string error;
  EXPECT_FALSE(ParseInputBindings(GetParam().text, "my_bindings.json", b, error));
  EXPECT_NE(error.find("my_bindings.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
  EXPECT_FLOAT_EQ(b.mouseLookScale, 123) << "a refused file changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadBindings,
    ::testing::Values(BadCase{"not json", "not a JSON object"},
                      BadCase{R"({"KeyboardMouse": {"Jump": ["Spacebar"]}})", "Spacebar"},
                      BadCase{R"({"KeyboardMouse": {"Jump": "Space"}})", "Jump"},
                      BadCase{R"({"KeyboardMouse": {"MouseLookScale": "fast"}})", "MouseLookScale"},
                      BadCase{R"({"Gamepad": {"Jump": ["Triangle"]}})", "Triangle"},
                      BadCase{R"({"Gamepad": {"StickDeadZone": 1.5}})", "StickDeadZone"},
                      BadCase{R"({"Actions": {"Dodge": {"keys": ["Mouse9"]}}})", "Dodge"},
                      BadCase{R"({"Actions": {"Dodge": 3}})", "Dodge"},
                      BadCase{R"({"KeyboardMouse": {"InvertY": 1}})", "InvertY"}));

}  // namespace
}  // namespace ka
