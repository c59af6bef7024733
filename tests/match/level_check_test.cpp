// The level checker finds what a level scene must hold; the shipped levels pass it.
#include "match/level_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "game_registry.h"
#include "platform/core/text_file.h"
#include "platform/data/scene_manager.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

using Json = nlohmann::json;

// Puts each problem on a line of its own, so a failed expectation prints the full list; the defect
// test also searches this text.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += l + "\n";
  return out;
}

TEST(LevelCheck, EveryShippedLevelPasses) {
  testing::TestWorld tw(RegisterAllTypes);
  int levels = 0;
  for (const std::string& name : tw->scenes().buildOrder()) {
    // The build order may hold scenes that are not levels, so only recognised names are checked
    // and counted.
    if (!IsLevelSceneName(name)) continue;
    ++levels;
    auto problems = CheckLevel(tw.world(), name);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
  }
  // Without this lower bound the test would pass with no level checked at all, for example if no
  // name in the build order were recognised.
  EXPECT_GE(levels, 1);
}

TEST(LevelCheck, LevelNames) {
  for (const char* yes : {"Game", "Game (2)", "Game (4)"})
    EXPECT_TRUE(IsLevelSceneName(yes)) << yes;
  // Several of these are near misses: "Game 2" lacks the parentheses, "Game (x)" has no number in
  // them, and "Games" merely starts with the accepted word.
  for (const char* no : {"Menu", "Startup", "test_arena", "Game 2", "Game (x)", "Games"})
    EXPECT_FALSE(IsLevelSceneName(no)) << no;
}

/// The first object (depth first) named `name`.
Json* Named(Json& objects, const std::string& name) {
  // An object is compared before its children, and its children before its next sibling, so the
  // first match in document order wins. The pointer leads into the caller's JSON, so edits made
  // through it change the scene.
  for (auto& o : objects) {
    if (o.value("name", "") == name) return &o;
    if (o.contains("children"))
      if (Json* f = Named(o["children"], name)) return f;
  }
  // Callers in the table dereference the result at once, so each name they use has to exist in
  // Game.json.
  return nullptr;
}

// Returns a reference into `o`, so an assignment through it edits the scene. An object without
// components runs the loop zero times and ends in the throw.
Json& ComponentOf(Json& o, const std::string& type) {
  for (auto& c : o["components"])
    if (c["type"] == type) return c;
  throw std::runtime_error("no " + type);
}

// One way to break a level: `apply` edits the object array in place.
struct Defect {
  const char* name;
  std::function<void(Json& objects)> apply;
  const char* expected;  // a part of the problem line
};

TEST(LevelCheck, FindsEachDefectOfALevel) {
  auto text = ReadTextFile(std::string(KA_SOURCE_DIR) + "/assets/scenes/Game.json");
  ASSERT_TRUE(text);
  const Json level = Json::parse(*text);
  // The explicit `Json&` return type matters here: without it the lambda would return a copy and
  // the edits would be lost.
  auto spawner = [](Json& objs) -> Json& {
    return ComponentOf(*Named(objs, "Spawner"), "Spawner");
  };
  auto manager = [](Json& objs) -> Json& {
    return ComponentOf(*Named(objs, "GameManager"), "GameManager");
  };
  // The expected counts depend on the contents of Game.json, such as five fighters taking part, so
  // a change to that scene can require changes here. The lambdas capture the two helpers by
  // reference and must not outlive this test.
  const Defect defects[] = {
      {"few points",
       [&](Json& o) {
         spawner(o)["SpawnPoint"] = Json::array({"@sp0", "@sp1", "@sp2"});
       },
       "Spawner.SpawnPoint: 3 points for 5 fighters taking part"},
      {"few fighters",
       [&](Json& o) {
         spawner(o)["Characters"] = Json::array({"@human", "@ai0", "@ai1"});
       },
       "Spawner.Characters: 3 fighters listed, 5 take part"},
      {"points below the fresh-install four",
       [&](Json& o) {
         // The level asks for 2, but the checker counts the larger of that and the fresh-install
         // 4, so three points are still one short.
         spawner(o)["CharactersOnlevel"] = 2;
         spawner(o)["SpawnPoint"] = Json::array({"@sp0", "@sp1", "@sp2"});
       },
       "3 points for 4 fighters taking part"},
      {"human last",
       [&](Json& o) {
         auto& list = spawner(o)["Characters"];
         // Relies on the human being the first entry: erasing it and appending it again moves it
         // to the end without listing it twice.
         list.erase(list.begin());
         list.push_back("@human");
       },
       "the human is not among the first 4 fighters"},
      {"no human", [&](Json& o) { spawner(o)["Player"] = "@ai0"; },
       "Spawner.Player: must name the human fighter"},
      {"shared point",
       [&](Json& o) {
         (*Named(o, "SpawnPoint2"))["position"] = (*Named(o, "SpawnPoint1"))["position"];
       },
       "Spawner.SpawnPoint[1]: at the same place"},
      {"no portal", [&](Json& o) { spawner(o).erase("PortalEffect"); },
       "Spawner.PortalEffect: missing"},
      {"no Characters group", [&](Json& o) { (*Named(o, "Characters"))["name"] = "Enemies"; },
       "no object named \"Characters\""},
      {"no slow-motion sound", [&](Json& o) { (*Named(o, "SlowMoSnd")).erase("tag"); },
       "no object tagged \"SlowMoSnd\""},
      {"follow camera renamed", [&](Json& o) { (*Named(o, "PlayerFollowCamera"))["name"] = "Cam"; },
       "no object \"PlayerFollowCamera\""},
      {"two follow cameras",
       [&](Json& o) {
         // A copy rather than a reference, because push_back may move the array's elements.
         Json extra = *Named(o, "PlayerFollowCamera");
         extra["name"] = "Second";
         o.push_back(extra);
       },
       "2 follow cameras"},
      {"no main camera", [&](Json& o) { (*Named(o, "Main Camera")).erase("tag"); },
       "no Camera on an object tagged \"MainCamera\""},
      {"no post effects",
       [&](Json& o) { (*Named(o, "PostEffects"))["components"] = Json::array(); },
       "no PostEffectVolume"},
      {"two managers",
       [&](Json& o) {
         // The type pair needs one brace level to become an object and another to become the array
         // of components.
         o.push_back({{"name", "GM2"}, {"components", {{{"type", "GameManager"}}}}});
       },
       "2 GameManager components"},
      {"no start timer",
       [&](Json& o) {
         (*Named(o, "StartTimer"))["components"] = Json::array();
         ComponentOf(*Named(o, "Countdown"), "StartCountdown").erase("Timer");
       },
       "0 StartTimer components"},
      {"countdown releases nothing",
       [&](Json& o) { ComponentOf(*Named(o, "Countdown"), "StartCountdown").erase("Timer"); },
       "the fighters are never released"},
      {"result screen shown", [&](Json& o) { (*Named(o, "WinLoseScreen"))["active"] = true; },
       "GameManager.WinLoseScreen: must be inactive during play"},
      {"one caption", [&](Json& o) { manager(o)["WinLoseText"] = Json::array({"@win_caption"}); },
       "GameManager.WinLoseText"},
      {"no label", [&](Json& o) { manager(o).erase("RewardText"); },
       "GameManager.RewardText: missing"},
      {"one music", [&](Json& o) { manager(o)["Music"] = Json::array({"@music1"}); },
       "GameManager.Music"},
      {"music index", [&](Json& o) { manager(o)["MusicIndex"] = 2; },
       "GameManager.MusicIndex: 2 is outside the music list"},
      {"unresolved reference", [&](Json& o) { manager(o)["PauseMenu"] = "@nothing"; },
       "does not load"},
      {"button calls nothing",
       [&](Json& o) {
         // The component type exists but the operation does not, and the message has to name both.
         ComponentOf(*Named(o, "Resume"), "Button")["OnClickCalls"] =
             Json::array({"GameManager.Resum"});
       },
       "Button.OnClickCalls[0]: component type \"GameManager\" has no operation \"Resum\""},
  };
  for (const Defect& d : defects) {
    SCOPED_TRACE(d.name);
    // Each row starts from its own copy of the intact level, so defects never add up.
    Json broken = level;
    d.apply(broken["objects"]);
    testing::TestWorld tw(RegisterAllTypes);
    auto problems = CheckLevelText(tw.world(), broken.dump(), "Game");
    const std::string all = Joined(problems);
    // One defect may cause several problem lines, so the expected text only has to occur somewhere
    // among them.
    EXPECT_NE(all.find(d.expected), std::string::npos) << all;
    // Every line names the scene first.
    for (auto& p : problems) EXPECT_EQ(p.rfind("Game: ", 0), 0u) << p;
  }
}

}  // namespace
}  // namespace ka
