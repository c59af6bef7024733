/*
 * Turns sound recipes into clips and checks both the samples and the messages for faulty input.
 * Recipes come from the shipped folder or from JSON written in the test; parsing yields usable
 * recipes next to a list of problems, and Synthesize makes one clip per variant of a recipe. The
 * shipped sounds are held to broad limits on length and level, while a plain sine layer is
 * measured against exact figures.
 */
#include "platform/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace ka {
namespace {

std::string SoundsDir() {
  return std::string(KA_SOURCE_DIR) + "/assets/sounds";
}

// Loads and synthesizes the whole folder again on each call, keyed by clip name.
std::map<std::string, ClipPtr> ShippedClips() {
  RecipeLoad load = LoadRecipeFolder(SoundsDir());
  // EXPECT is used because ASSERT needs a function returning void. The streamed text is evaluated
  // only on failure, so front() is never called on an empty list.
  EXPECT_TRUE(load.problems.empty()) << load.problems.front();
  std::map<std::string, ClipPtr> out;
  for (auto& r : load.recipes)
    for (auto& c : Synthesize(r)) out[c->name] = c;
  return out;
}

TEST(Recipes, ShippedEffectsExistWithSensibleShape) {
  struct Case {
    const char* name;
    float minSeconds, maxSeconds;
  } cases[] = {
      {"punch", 0.08f, 0.5f},  {"kick", 0.1f, 0.6f},   {"uppercut", 0.1f, 0.6f},
      {"whoosh", 0.1f, 0.6f},  {"dodge", 0.1f, 0.8f},  {"grab", 0.05f, 0.5f},
      {"throw", 0.1f, 0.8f},   {"blast", 0.8f, 3.0f},  {"footstep", 0.03f, 0.3f},
      {"landing", 0.1f, 0.6f}, {"splash", 0.3f, 1.5f}, {"coin", 0.2f, 1.0f},
      {"coins", 0.3f, 1.2f},   {"portal", 0.5f, 2.5f}, {"heal", 0.5f, 2.0f},
      {"slowmo", 0.8f, 3.0f},
  };
  auto clips = ShippedClips();
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(clips.count(c.name));
    const AudioClip& clip = *clips[c.name];
    EXPECT_GE(clip.length(), c.minSeconds);
    EXPECT_LE(clip.length(), c.maxSeconds);
    float peak = 0;
    double sum = 0;
    for (float s : clip.samples) {
      // Checked before the peak because std::max(peak, NaN) keeps the old peak and would hide the
      // bad sample.
      ASSERT_TRUE(std::isfinite(s));
      peak = std::max(peak, std::abs(s));
      sum += double(s) * s;
    }
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(std::sqrt(sum / clip.samples.size()), 0.02);
    // Clips end in silence, so stopping one at its end never clicks.
    EXPECT_LT(std::abs(clip.samples.back()), 1e-3f);
  }
}

TEST(Recipes, VariantsDifferAndTheBaseNameIsTheFirst) {
  auto clips = ShippedClips();
  for (const char* base : {"punch", "footstep", "kick"}) {
    SCOPED_TRACE(base);
    ASSERT_TRUE(clips.count(std::string(base) + "_1"));
    ASSERT_TRUE(clips.count(std::string(base) + "_2"));
    // The base name must hold the same samples as variant 1, while variant 2 must differ from it.
    EXPECT_EQ(clips[base]->samples, clips[std::string(base) + "_1"]->samples);
    EXPECT_NE(clips[std::string(base) + "_1"]->samples, clips[std::string(base) + "_2"]->samples);
  }
}

TEST(Recipes, SineLayerHasItsPitchAndDecaysToMinusSixtyDecibels) {
  // With peak at 0 the layer's own gain of 0.5 is what reaches the output, as the level check
  // below expects.
  RecipeLoad load = ParseRecipes(
      R"({"clips":[{"name":"tone","peak":0,"layers":[{"wave":"sine","freq":1000,"attack":0,
          "hold":0.1,"decay":0.2,"gain":0.5}]}]})",
      "tone.json");
  ASSERT_TRUE(load.problems.empty());
  auto clips = Synthesize(load.recipes[0]);
  ASSERT_EQ(clips.size(), 1u);
  const auto& s = clips[0]->samples;
  int crossings = 0;
  // 4800 samples are 0.1 s at 48000 per second. That is 100 periods of the tone, and a sine
  // changes sign twice in each.
  for (size_t i = 1; i < 4800; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  EXPECT_NEAR(crossings, 200, 2);  // 1000 Hz over 0.1 s
  auto peakAround = [&](float t) {
    size_t c = static_cast<size_t>(t * kAudioSampleRate);
    float p = 0;
    // The 96 samples span two 48-sample periods, so a crest falls inside wherever the window
    // lands. The time must be at least 1 ms from either end of the clip.
    for (size_t i = c - 48; i < c + 48; ++i) p = std::max(p, std::abs(s[i]));
    return p;
  };
  EXPECT_NEAR(peakAround(0.05f), 0.5f, 0.01f);
  // The decay starts at 0.1 s and lasts 0.2 s, so 0.2 s is its midpoint: half of -60 dB, or an
  // amplitude of about 0.016.
  EXPECT_NEAR(20 * std::log10(peakAround(0.2f) / 0.5f), -30, 1.5);
  // The length is attack, hold and decay added up: 0 + 0.1 + 0.2.
  EXPECT_NEAR(clips[0]->length(), 0.3f, 0.002f);
}

// Messages count clips and layers from 1, and a clip without a name is given by its number. An
// empty layer {} is valid, so the cases that use it fail only for the fault they are meant to
// show.
TEST(Recipes, BrokenRecipesNameFileClipAndField) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"{", "bad.json: not valid JSON"},
      {R"({"sounds":[]})", "bad.json: clips: expected a list"},
      {R"({"clips":[{"layers":[{"wave":"sine"}]}]})", "bad.json: clip #1: name: missing"},
      {R"({"clips":[{"name":"x","layers":[{"wave":"sqare"}]}]})",
       "bad.json: clip 'x': layer 1: wave: expected sine"},
      {R"({"clips":[{"name":"x","layers":[{"wave":"sine"},{"freq":-5}]}]})",
       "bad.json: clip 'x': layer 2: freq: -5 is outside"},
      {R"({"clips":[{"name":"x","layers":[{"decay":"long"}]}]})",
       "bad.json: clip 'x': layer 1: decay: expected a number"},
      {R"({"clips":[{"name":"x","layers":[{"cutoff":[100]}]}]})",
       "bad.json: clip 'x': layer 1: cutoff: expected a number or [start, end]"},
      {R"({"clips":[{"name":"x","layers":[{"gian":1}]}]})",
       "bad.json: clip 'x': layer 1: gian: unknown key"},
      {R"({"clips":[{"name":"x","layers":[]}]})", "bad.json: clip 'x': layers: expected a list"},
      {R"({"clips":[{"name":"x"}]})", "bad.json: clip 'x': layers: missing"},
      {R"({"clips":[{"name":"x","variants":40,"layers":[{}]}]})",
       "bad.json: clip 'x': variants: 40 is outside"},
      {R"({"clips":[{"name":"x","layers":[{}]},{"name":"x","layers":[{}]}]})",
       "bad.json: clip 'x': name: used twice"},
  };
  for (auto c : cases) {
    RecipeLoad load = ParseRecipes(c.text, "bad.json");
    ASSERT_EQ(load.problems.size(), 1u) << c.text;
    // Finding the message at position 0 makes this a prefix match, so the rest of the line may
    // vary.
    EXPECT_EQ(load.problems[0].rfind(c.message, 0), 0u) << load.problems[0];
  }
}

TEST(Recipes, ABrokenClipLeavesTheOthersLoaded) {
  RecipeLoad load = ParseRecipes(
      R"({"clips":[{"name":"a","layers":[{}]},{"name":"b","layers":[{"wave":7}]},
                   {"name":"c","layers":[{"wave":"noise"}]}]})",
      "mixed.json");
  // The faulty clip is dropped whole, and the ones before and after it keep their order.
  ASSERT_EQ(load.recipes.size(), 2u);
  EXPECT_EQ(load.recipes[0].name, "a");
  EXPECT_EQ(load.recipes[1].name, "c");
  ASSERT_EQ(load.problems.size(), 1u);
  EXPECT_NE(load.problems[0].find("clip 'b'"), std::string::npos);
}

}  // namespace
}  // namespace ka
