// Skeleton descriptors and controllers that are damaged: one named error, nothing loaded.
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/anim_data.h"
#include "platform/data/registry.h"

namespace ka {
namespace {

// Each text is damaged in one way: an unknown top-level key, a misspelt bone key, a number too
// large for a float (1e39), a value of the wrong type, and 100,000 nested arrays, which must end
// in a depth error. No avatar may come back, even a partial one.
TEST(AvatarBadData, RefusedFilesNameTheFileAndTheKey) {
  struct Case {
    std::string text;
    const char* expected;
  } cases[] = {
      {R"({"bones": [], "bone": []})", "a.json: bone: unknown key of a skeleton descriptor"},
      {R"({"bones": [{"bone": "Hips", "positon": [0, 1, 0]}]})",
       "a.json: bones[0]: positon: unknown key of a bone"},
      {R"({"bones": [{"bone": "Hips", "position": [0, 1e39, 0], "rotation": [0, 0, 0]}]})",
       "a.json: bones[0]: position:"},
      {R"({"bones": [{"bone": "Hips", "object": 7}]})", "a.json: bones[0]: object:"},
      {R"({"bones": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
       "a.json: -: arrays and objects nest deeper"},
  };
  for (auto& c : cases) {
    // Cut to 80 characters because the nested case is over 200,000 long.
    SCOPED_TRACE(c.text.substr(0, 80));
    AvatarLoad load = ParseAvatar(c.text, "a.json", "a");
    EXPECT_EQ(load.avatar, nullptr);
    EXPECT_NE(load.error.find(c.expected), std::string::npos) << load.error;
  }
}

TEST(ControllerBadData, WrongTypesAndHugeNamesEndInOneShortLine) {
  // An empty registry will do, since neither text names an event operation.
  Registry registry;
  // A parameter type that is no string used to escape as a library exception.
  ControllerLoad c =
      ParseController(R"({"parameters": [{"name": "Speed", "type": 3}]})", "c.json", "c", registry);
  EXPECT_EQ(c.controller, nullptr);
  EXPECT_NE(c.error.find("c.json: parameter \"Speed\": type must be"), std::string::npos)
      << c.error;
  // The layer's name is 1,048,576 characters long and its states value has the wrong type. The
  // message must quote only part of the name to stay under 700.
  c = ParseController(
      R"({"clips": {}, "layers": [{"name": ")" + std::string(1 << 20, 'L') + R"(", "states": 1}]})",
      "c.json", "c", registry);
  EXPECT_EQ(c.controller, nullptr);
  EXPECT_LT(c.error.size(), 700u);
  EXPECT_EQ(c.error.rfind("c.json: layer \"LLL", 0), 0u) << c.error.substr(0, 100);
}

}  // namespace
}  // namespace ka
