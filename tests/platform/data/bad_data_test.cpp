// Damaged data files end in one error line that names the file, the object and the field, never
// in a crash: template cycles, deep nesting, numbers out of range, directories in place of files,
// unknown keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/text_file.h"
#include "platform/core/world.h"
#include "platform/data/json_file.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

namespace fs = std::filesystem;

// Has a field for every kind of value the damaged files try to fill: float, vector, rotation,
// narrow and plain integer, object reference. Reflect hands over just a name and a member pointer,
// so the limits the tests expect on Mass and UpForce are not set by this class.
class Crate : public Component {
 public:
  float Mass = 1;
  float UpForce = 0;
  Vec3 Offset;
  Quat Turn;
  // Eight bits wide, so that 300 fits an int but not the field, while -128 is the lowest value
  // that must still load.
  int8_t Small = 0;
  int Count = 0;
  Ref<SceneObject> Effect;
  static void Reflect(TypeBuilder<Crate>& t) {
    t.Field("Mass", &Crate::Mass).Field("UpForce", &Crate::UpForce).Field("Offset", &Crate::Offset);
    t.Field("Turn", &Crate::Turn).Field("Small", &Crate::Small).Field("Count", &Crate::Count);
    t.Field("Effect", &Crate::Effect);
  }
};

/// An assets folder of its own per test, with the files the test writes.
class BadData : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/ka_bad_data_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ + "/templates");
    fs::create_directories(dir_ + "/scenes");
  }
  void TearDown() override {
    // The error_code overload reports a failure through ec instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The temporary stream is closed at the end of the statement, so the whole text is on disk
  // before the caller loads it. The folder in `rel` must exist already; SetUp makes templates and
  // scenes.
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(dir_ + "/" + rel, std::ios::binary) << text;
  }
  // Gives a new world with its own registry at each call. Crate has to be registered before a text
  // that names it is loaded, and capture is switched on so that tests can search the log.
  std::unique_ptr<World> MakeWorld() {
    auto reg = std::make_shared<Registry>();
    RegisterEngineTypes(*reg);
    reg->Add<Crate>("Crate");
    WorldOptions o;
    o.registry = reg;
    o.assetsDir = dir_;
    o.logToStderr = false;
    auto w = std::make_unique<World>(o);
    w->log().SetCapture(true);
    return w;
  }
  /// Loads scene text and expects one error line holding every part of `parts`.
  std::string Refused(const std::string& text, std::vector<std::string> parts) {
    auto w = MakeWorld();
    // The second argument is the file name that the error has to carry; nothing of that name is
    // written to disk.
    LoadResult r = w->scenes().LoadTextNow(text, "broken.json");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    // The failure message prints just the first 300 characters, so an error that echoes a huge
    // input does not flood the test output.
    EXPECT_LT(r.error.size(), 1500u) << r.error.substr(0, 300);
    EXPECT_EQ(w->liveObjectCount(), 0u) << "a refused file loads nothing";
    for (auto& p : parts) EXPECT_NE(r.error.find(p), std::string::npos) << p << " in " << r.error;
    return r.error;
  }
  std::string dir_;
};

TEST_F(BadData, TemplateThatNamesItselfIsACycle) {
  // Through a field: the asset loads while the template itself is still loading.
  Write(
      "templates/footstep.json",
      R"({"name": "Step", "components": [{"type": "Crate", "Effect": {"template": "footstep"}}]})");
  auto w = MakeWorld();
  std::string error;
  // The chain lists the files being loaded and ends with the one met again, so a template that
  // refers to itself appears twice.
  EXPECT_EQ(w->scenes().TemplateAsset("footstep", "", error), nullptr);
  EXPECT_NE(error.find("cycle: templates/footstep.json → templates/footstep.json"),
            std::string::npos)
      << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST_F(BadData, LongerCycleThroughAnInstanceNamesEveryFile) {
  // fighter instances the hit effect, whose field refers back to fighter.
  Write("templates/fighter.json", R"({"name": "Fighter", "children": [{"template": "hit_fx"}]})");
  Write("templates/hit_fx.json",
        R"({"name": "Hit", "components": [{"type": "Crate", "Effect": {"template": "fighter"}}]})");
  auto w = MakeWorld();
  std::string error;
  EXPECT_EQ(w->scenes().TemplateAsset("fighter", "", error), nullptr);
  EXPECT_NE(error.find("templates/fighter.json → templates/hit_fx.json → templates/fighter.json"),
            std::string::npos)
      << error;
  // A scene using the loop fails with the same chain on its one line.
  Refused(R"({"objects": [{"name": "A", "components": [{"type": "Crate",
            "Effect": {"template": "fighter"}}]}]})",
          {"broken.json: A: Crate: Effect:", "templates/hit_fx.json → templates/fighter.json"});
}

// Spark is needed three times, twice as a child instance and once as the asset behind a field. A
// cycle check that remembered every file seen, and not just those still being loaded, would refuse
// this. The pair has two children because the field reference adds none.
TEST_F(BadData, TemplatesUsedTwiceSideBySideAreNoCycle) {
  Write("templates/spark.json", R"({"name": "Spark"})");
  Write("templates/pair.json",
        R"({"name": "Pair", "children": [{"template": "spark"}, {"template": "spark"}],
            "components": [{"type": "Crate", "Effect": {"template": "spark"}}]})");
  auto w = MakeWorld();
  std::string error;
  SceneObject* pair = w->scenes().TemplateAsset("pair", "", error);
  ASSERT_NE(pair, nullptr) << error;
  EXPECT_EQ(pair->children().size(), 2u);
}

TEST_F(BadData, DeepNestingIsRefusedBeforeAnythingRecursesIntoIt) {
  // Each round opens an object and an array, so the text nests about 20000 levels deep and must be
  // stopped by a depth limit, not by the call stack running out.
  std::string children;
  for (int i = 0; i < 10000; ++i) children += R"({"name": "n", "children": [)";
  children += "{}";
  for (int i = 0; i < 10000; ++i) children += "]}";
  Refused(R"({"objects": [)" + children + "]}", {"broken.json", "nest deeper than"});

  // Each file within the JSON limit, but a tree of 80 objects once the template is in place.
  auto tower = [](const std::string& top) {
    // One round costs two JSON levels but one object level. Forty rounds plus the scene's own
    // object and array and the innermost object make 83 JSON levels, under the limit of 100. With
    // the template put in place of the innermost object, the two towers pass the limit of 64
    // objects, which neither file does alone.
    std::string t;
    for (int i = 0; i < 40; ++i) t += R"({"name": "n", "children": [)";
    t += top;
    for (int i = 0; i < 40; ++i) t += "]}";
    return t;
  };
  Write("templates/tower.json", tower("{}"));
  Refused(R"({"objects": [)" + tower(R"({"template": "tower"})") + "]}",
          {"templates/tower.json", "objects nest deeper than 64 levels"});

  // Here the depth sits inside a field value, so the limit has to cover plain arrays as well as
  // the tree of objects.
  std::string array(100000, '[');
  array += std::string(100000, ']');
  Refused(
      R"({"objects": [{"name": "A", "components": [{"type": "Crate", "Count": )" + array + "}]}]}",
      {"broken.json", "nest deeper than 100 levels"});

  // The same in a template file, read through a scene.
  Write("templates/deep.json",
        R"({"name": "D", "components": [{"type": "Crate", "Count": )" + array + "}]}");
  // The error must name the template file that holds the deep value, not the scene that asked for
  // it.
  Refused(R"({"objects": [{"template": "deep"}]})", {"templates/deep.json", "nest deeper"});
}

// Numbers fail at different stages. 1e400 does not fit a double, so parsing itself fails and no
// field is named; 1e39 fits a double but not a float, whose largest value is about 3.4e38; 2e6
// fits a float but lies outside the range allowed for a position.
TEST_F(BadData, NumbersOutsideTheirRangeAreNamedErrors) {
  // The integers are chosen so that a silent narrowing would give a believable value: 4294967296
  // is 2^32 and would wrap to layer 0, 4294967301 would wrap to 5, and 18446744073709551615 is
  // 2^64 - 1, which reads as -1 when taken as signed 64-bit.
  struct Case {
    const char* json;  // the object
    const char* expected;
  } cases[] = {
      {R"({"name": "A", "position": [1e400, 0, 0]})", "number out of range"},
      {R"({"name": "A", "position": [1e39, 0, 0]})", "A: -: position: must be [x, y, z]"},
      {R"({"name": "A", "position": [2e6, 0, 0]})", "A: -: position: 2e+06 is outside"},
      {R"({"name": "A", "scale": 1e5})", "A: -: scale: 100000 is outside"},
      {R"({"name": "A", "rotation": [0, 1e39, 0]})", "A: -: rotation:"},
      {R"({"name": "A", "layer": 4294967296})", "A: -: layer: unknown layer"},
      {R"({"name": "A", "components": [{"type": "Crate", "Mass": 1e30}]})",
       "A: Crate: Mass: 1e+30 is outside the sane range 0 to 100000 kg"},
      {R"({"name": "A", "components": [{"type": "Crate", "UpForce": -1e9}]})",
       "A: Crate: UpForce: -1e+09 is outside"},
      {R"({"name": "A", "components": [{"type": "Crate", "Mass": 1e39}]})",
       "A: Crate: Mass: expected a number"},
      {R"({"name": "A", "components": [{"type": "Crate", "Offset": [0, 1e39, 0]}]})",
       "A: Crate: Offset: expected a 3D vector"},
      {R"({"name": "A", "components": [{"type": "Crate", "Turn": [0, 0, 0, 0]}]})",
       "A: Crate: Turn: expected a rotation"},
      {R"({"name": "A", "components": [{"type": "Crate", "Count": 4294967301}]})",
       "A: Crate: Count: expected an integer that fits the field"},
      {R"({"name": "A", "components": [{"type": "Crate", "Count": 18446744073709551615}]})",
       "A: Crate: Count: the integer 18446744073709551615 is too large"},
      {R"({"name": "A", "components": [{"type": "Crate", "Small": 300}]})",
       "A: Crate: Small: expected an integer that fits the field"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.json);
    Refused(std::string(R"({"objects": [)") + c.json + "]}", {"broken.json: ", c.expected});
  }
}

// Counterpart of the refusals above, with values at or near the edges. Mass 1e5 is exactly the
// upper limit, so that bound is inclusive; Small and Count hold the lowest 8-bit and the highest
// 32-bit integer; a negative scale is allowed.
TEST_F(BadData, ValuesInsideTheRangesStillLoad) {
  auto w = MakeWorld();
  LoadResult r = w->scenes().LoadTextNow(
      R"({"objects": [{"name": "A", "position": [-999999, 0, 3.4e2], "scale": -2,
          "components": [{"type": "Crate", "Mass": 1e5, "UpForce": -1e7, "Small": -128,
                          "Count": 2147483647, "Turn": [0, 0, 0, 2]}]}]})",
      "ok.json");
  ASSERT_TRUE(r.ok) << r.error;
  auto* crate = w->FindByName("A")->GetComponent<Crate>();
  EXPECT_EQ(crate->Small, -128);
  EXPECT_EQ(crate->Count, 2147483647);
  // The file gives [0, 0, 0, 2], a quaternion of length 2, which is normalized on loading: 2 / 2 =
  // 1. All zeros cannot be normalized, which is why that case is refused.
  EXPECT_FLOAT_EQ(crate->Turn.w, 1.0f);
}

TEST_F(BadData, EchoedNamesAreCutAndEscaped) {
  // A key of 1 MiB. The error must show its start, so that the author can find it, and still stay
  // under 600 characters.
  std::string huge(1 << 20, 'K');
  std::string error = Refused(R"({"objects": [{"name": "A", ")" + huge + R"(": 1}]})",
                              {"broken.json: A: -: KKKK", "unknown object key"});
  EXPECT_LT(error.size(), 600u);
  error =
      Refused(R"({"objects": [{"name": "A", "components": [{"type": "Crate", "Count": "\u0001)" +
                  std::string(5000, 'x') + R"("}]}]})",
              {"broken.json: A: Crate: Count: expected an integer, got \"\\x01xxx"});
  EXPECT_LT(error.size(), 600u);
}

TEST_F(BadData, UnknownTopLevelKeyOfASceneIsNamed) {
  // The empty object list is valid, so the misspelled key alone causes the refusal. The dashes
  // stand for the object and the component, since the key belongs to neither.
  Refused(R"({"objects": [], "objetcs": []})", {"broken.json: -: -: objetcs: unknown key"});
}

TEST_F(BadData, DirectoryInPlaceOfADataFileIsAnErrorLine) {
  // Directories carry the names of the scene list and of a scene. The first must leave an empty
  // build order and a world that still works, the second a failed load.
  fs::create_directories(dir_ + "/scenes/index.json");
  fs::create_directories(dir_ + "/scenes/Level.json");
  auto w = MakeWorld();
  EXPECT_TRUE(w->scenes().buildOrder().empty());
  EXPECT_TRUE(
      w->log().Contains("scenes/index.json: -: -: -: cannot read the list of scenes (it "
                        "is a directory, not a file)"));
  LoadResult r = w->scenes().LoadNow("Level");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("scenes/Level.json: -: -: -: cannot read the file (it is a directory"),
            std::string::npos)
      << r.error;
  std::string why;
  // /dev/zero never reaches an end of file, so the kind of file has to be checked before reading
  // starts.
  EXPECT_FALSE(ReadTextFile("/dev/zero", why));
  EXPECT_EQ(why, "is not a regular file");
}

TEST_F(BadData, BuildOrderRefusesNamesThatAreNoScenes) {
  Write("scenes/index.json", R"({"scenes": ["Menu", "../../etc/passwd"]})");
  auto w = MakeWorld();
  // One bad entry discards the whole list, the valid "Menu" included. The error counts entries
  // from zero, hence scenes[1].
  EXPECT_TRUE(w->scenes().buildOrder().empty());
  EXPECT_TRUE(w->log().Contains("index.json: -: -: scenes[1]: expected a scene name"));
}

TEST(JsonFile, ParseRefusesDepthAndOverflowWithoutThrowing) {
  nlohmann::json j;
  std::string why;
  // The limit is inclusive: 100 nested arrays parse, 101 do not.
  EXPECT_TRUE(json_file::Parse(std::string(100, '[') + std::string(100, ']'), j, why)) << why;
  EXPECT_FALSE(json_file::Parse(std::string(101, '[') + std::string(101, ']'), j, why));
  EXPECT_NE(why.find("deeper than 100"), std::string::npos);
  EXPECT_FALSE(json_file::Parse("[1e400]", j, why));
  EXPECT_NE(why.find("number out of range"), std::string::npos) << why;
  // The first call filled j with arrays, so null here shows that a failed parse does not leave an
  // earlier value behind.
  EXPECT_TRUE(j.is_null());
  EXPECT_FALSE(json_file::Parse("{\"a\": }", j, why));
  // rfind with position 0 can match just at the start, which makes this a test for a prefix.
  EXPECT_EQ(why.rfind("not valid JSON: syntax error", 0), 0u) << why;
}

TEST(JsonFile, EchoKeepsUtf8AndEscapesBytes) {
  EXPECT_EQ(json_file::EchoText("Привет"), "Привет");
  // The byte 0xff occurs in no valid UTF-8 text, so it is escaped like the control characters,
  // while the Cyrillic letters above pass unchanged.
  EXPECT_EQ(json_file::EchoText(std::string("a\x01\xff\n", 4)), "a\\x01\\xff\\n");
  // The cut keeps 10 characters and then gives the full length, so the reader can tell how much
  // was left out.
  EXPECT_EQ(json_file::EchoText(std::string(100, 'a'), 10), "aaaaaaaaaa... (100 bytes)");
}

}  // namespace
}  // namespace ka
