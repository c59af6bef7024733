// materials.json that is damaged or misspelt: one named error, the library unchanged.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/material.h"

namespace ka {
namespace {

TEST(MaterialBadData, RefusedFilesNameTheFileAndTheKey) {
  // 1e39 fits a double but not a float, 4294967297 is 2^32 + 1 and would turn into a plausible 1
  // if cut to 32 bits, and 1e400 is too large even for a double.
  struct Case {
    // Owns its text because the nesting case is concatenated at run time; a pointer into that
    // temporary would dangle.
    std::string text;
    const char* expected;
  } cases[] = {
      {R"({"materials": {"Wall": {"Color": [1, 1, 1]}}, "Materials": {}})",
       "m.json: Materials: unknown key"},
      {R"({"materials": {"Wall": {"Color": [1e39, 1, 1]}}})", "m.json: Wall: Color: expected"},
      {R"({"materials": {"Wall": {"Smoothness": 5}}})", "m.json: Wall: Smoothness: expected"},
      {R"({"materials": {"Wall": {"SrcBlend": 4294967297}}})", "m.json: Wall: SrcBlend:"},
      {R"({"materials": {"Wall": {"Mode": 1e400}}})", "m.json: -: not valid JSON: number"},
      {R"({"materials": )" + std::string(5000, '[') + std::string(5000, ']') + "}",
       "m.json: -: arrays and objects nest deeper than 100 levels"},
  };
  for (auto& c : cases) {
    // Shortened because the nesting case alone holds ten thousand brackets.
    SCOPED_TRACE(c.text.substr(0, 80));
    MaterialLibrary lib;
    const size_t before = lib.Names().size();
    std::string error;
    EXPECT_FALSE(lib.LoadText(c.text, "m.json", error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(lib.Names().size(), before);
  }
}

}  // namespace
}  // namespace ka
