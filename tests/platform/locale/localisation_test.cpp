/*
 * Tests the translation files, the language and text id lookups, and the service that picks,
 * stores and announces the current language. The loader is run on the shipped files and on damaged
 * copies in a temporary directory, and its findings are compared as text. The service tests build
 * a world, pass in a fake environment instead of the machine's own, and then check the language,
 * the stored number or the returned text. A stored language has to be in the prefs before the
 * service is constructed, because the constructor is what reads it.
 */
#include "platform/locale/localisation_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/core/world.h"
#include "platform/prefs/prefs_store.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

using testing::TestWorld;

// The map is captured by value, so the lookup stays valid after the caller's map is gone. A name
// not in the map gives an empty string, so an unset variable and an empty one look alike.
LocalisationService::EnvLookup Env(std::map<std::string, std::string> vars) {
  return [vars](const char* name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
}

std::string LocaleDir() {
  return std::string(KA_SOURCE_DIR) + "/assets/locale";
}

TEST(Translations, EveryTextExistsInEveryLanguage) {
  TranslationLoad load = LoadTranslations(LocaleDir());
  // Reports each problem as its own failure and carries on, so one run lists them all.
  for (auto& p : load.problems) ADD_FAILURE() << p;
  // Tables are indexed by position in kLanguages, not by the language's number, and then by text
  // id.
  for (size_t l = 0; l < kLanguages.size(); ++l)
    for (int i = 0; i < kTextIdCount; ++i)
      EXPECT_FALSE(load.tables[l][static_cast<size_t>(i)].empty())
          << LanguageName(kLanguages[l]) << " " << TextIdName(static_cast<TextId>(i));
  // Each language is its own translation, not a copy of another.
  for (size_t a = 0; a < kLanguages.size(); ++a)
    for (size_t b = a + 1; b < kLanguages.size(); ++b)
      EXPECT_NE(load.tables[a], load.tables[b]) << a << " " << b;
}

// Gives each test its own directory of translation files to damage, so the shipped ones are only
// ever read.
class BrokenTranslations : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  /// A fresh copy of the shipped translations.
  void Reset() {
    // The test name keeps tests of this fixture out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("ka_locale_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Must come before the copying: copy_file throws if the target exists, and an earlier case may
    // have rewritten or deleted a file here.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    for (Language l : kLanguages)
      std::filesystem::copy_file(LocaleDir() + "/" + LanguageName(l) + ".json",
                                 dir_ / (std::string(LanguageName(l)) + ".json"));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loader reads it. An existing file is replaced, not appended to.
    std::ofstream(dir_ / file) << text;
  }
  std::filesystem::path dir_;
};

TEST_F(BrokenTranslations, EachDefectIsNamedWithFileAndId) {
  // The intact German file, taken from the shipped directory, is the base for the cases that
  // change a single entry.
  std::string full;
  {
    std::ifstream in(LocaleDir() + "/German.json");
    full.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The edits are made on the raw text. Cutting at the last '}' reopens the object so that one
  // more entry can be appended. The 9 characters replaced are the 7 letters of Spielen plus its
  // two quotes, which leaves the key and the comma intact. If the shipped file no longer contains
  // "Spielen", find gives npos and replace throws.
  struct Case {
    const char* file;
    std::string text;  ///< empty: the file is removed
    const char* problem;
  } cases[] = {
      {"German.json", "{\"Play\": \"Spielen\"}", "German.json: Settings: missing"},
      {"German.json", full.substr(0, full.rfind('}')) + ", \"Bogus\": \"x\"}",
       "German.json: Bogus: no such text id"},
      {"German.json", std::string(full).replace(full.find("\"Spielen\""), 9, "\"  \""),
       "German.json: Play: empty"},
      {"German.json", std::string(full).replace(full.find("\"Spielen\""), 9, "7"),
       "German.json: Play: expected a text"},
      {"German.json", "[1, 2]", "German.json: not a JSON object"},
      {"German.json", "", "German.json: missing"},
  };
  for (auto& c : cases) {
    // Undoes the previous case, so each one starts with a single defect.
    Reset();
    if (c.text.empty())
      std::filesystem::remove(dir_ / c.file);
    else
      Write(c.file, c.text);
    TranslationLoad load = LoadTranslations(dir_.string());
    // Has to be an ASSERT: the failure message further down reads problems.front(), which needs at
    // least one entry.
    ASSERT_FALSE(load.ok()) << c.problem;
    bool found = false;
    // Searches the whole list, since one file can cause several problems: with only Play present,
    // other ids are missing besides Settings.
    for (auto& p : load.problems) found |= p.find(c.problem) != std::string::npos;
    EXPECT_TRUE(found) << c.problem << " not among " << load.problems.front();
  }
}

TEST(Languages, NumbersNamesAndOrder) {
  struct Case {
    Language language;
    int number;
    const char* name;
  } cases[] = {{Language::Chinese, 6, "Chinese"},        {Language::English, 10, "English"},
               {Language::French, 14, "French"},         {Language::German, 15, "German"},
               {Language::Japanese, 22, "Japanese"},     {Language::Norwegian, 26, "Norwegian"},
               {Language::Portuguese, 28, "Portuguese"}, {Language::Russian, 30, "Russian"},
               {Language::Spanish, 34, "Spanish"},       {Language::Turkish, 37, "Turkish"}};
  // Walks kLanguages alongside the cases, which fixes its order as ascending language number.
  size_t i = 0;
  for (auto c : cases) {
    EXPECT_EQ(static_cast<int>(c.language), c.number);
    EXPECT_STREQ(LanguageName(c.language), c.name);
    EXPECT_EQ(LanguageFromNumber(c.number), c.language);
    EXPECT_EQ(LanguageFromName(c.name), c.language);
    EXPECT_EQ(kLanguages[i++], c.language);
  }
  EXPECT_FALSE(LanguageFromNumber(-1));
  // The numbers have gaps: 11 lies between English (10) and French (14) and belongs to no
  // language.
  EXPECT_FALSE(LanguageFromNumber(11));
  // Names are matched with case.
  EXPECT_FALSE(LanguageFromName("english"));
}

TEST(TextIds, NamesAndNumbersRoundTrip) {
  EXPECT_STREQ(TextIdName(TextId::Play), "Play");
  EXPECT_STREQ(TextIdName(TextId::Thislevelisnotreadyyet), "Thislevelisnotreadyyet");
  EXPECT_STREQ(TextIdName(TextId::Next), "Next");
  EXPECT_EQ(static_cast<int>(TextId::Knockedout), 22);
  // An id can be looked up by name or by its number written as text, and both must lead back to
  // the same id.
  for (int i = 0; i < kTextIdCount; ++i) {
    auto id = static_cast<TextId>(i);
    EXPECT_EQ(TextIdFromName(TextIdName(id)), id);
    EXPECT_EQ(TextIdFromName(std::to_string(i)), id);
  }
  // Numbers below kTextIdCount all resolve in the loop above, so 41 is refused as lying outside
  // that range.
  EXPECT_FALSE(TextIdFromName("41"));
  EXPECT_FALSE(TextIdFromName("play"));
  EXPECT_FALSE(TextIdFromName(""));
}

TEST(DeviceLanguage, LocaleStrings) {
  // Only the language part decides. Region, encoding and modifier are ignored, '-' separates as
  // well as '_', and case does not matter. Norwegian is reached from nb, nn and no. Languages
  // without a translation, such as it, and the C and POSIX locales give English.
  struct Case {
    const char* locale;
    Language language;
  } cases[] = {{"ru_RU.UTF-8", Language::Russian},
               {"pt_BR", Language::Portuguese},
               {"pt_PT.UTF-8", Language::Portuguese},
               {"nb_NO.UTF-8", Language::Norwegian},
               {"nn_NO", Language::Norwegian},
               {"no", Language::Norwegian},
               {"zh_CN.GB18030", Language::Chinese},
               {"zh_TW.UTF-8", Language::Chinese},
               {"ja_JP.eucJP", Language::Japanese},
               {"JA_jp", Language::Japanese},
               {"de-AT", Language::German},
               {"fr_CA@euro", Language::French},
               {"es", Language::Spanish},
               {"tr_TR.UTF-8", Language::Turkish},
               {"en_GB.UTF-8", Language::English},
               {"it_IT.UTF-8", Language::English},
               {"C", Language::English},
               {"C.UTF-8", Language::English},
               {"POSIX", Language::English},
               {"", Language::English}};
  for (auto c : cases) EXPECT_EQ(LanguageFromLocale(c.locale), c.language) << c.locale;
}

TEST(DeviceLanguage, FirstSetVariableWins) {
  // The order is LC_ALL, LC_MESSAGES, LANG, and an empty value counts as unset. The first set
  // variable decides even when its language has no translation: sv_SE in LC_ALL gives English, and
  // ru_RU in LANG is not consulted.
  struct Case {
    std::map<std::string, std::string> env;
    Language language;
  } cases[] = {
      {{{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "ru_RU"}}, Language::French},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE"}, {"LANG", "ru_RU"}}, Language::German},
      {{{"LANG", "ru_RU.UTF-8"}}, Language::Russian},
      {{{"LC_ALL", "sv_SE"}, {"LANG", "ru_RU"}}, Language::English},
      {{}, Language::English},
  };
  for (auto& c : cases) EXPECT_EQ(LocalisationService::DeviceLanguage(Env(c.env)), c.language);
}

TEST(LocalisationService, StartsFromTheStoredLanguageElseTheDevice) {
  // With stored false the key is never written and value only labels the trace. A stored -1 or an
  // unknown number such as 99 falls back to the device language, while 30 gives Russian despite a
  // Japanese device.
  struct Case {
    bool stored;
    int value;
    const char* lang;
    Language expected;
  } cases[] = {
      {false, 0, "ja_JP.UTF-8", Language::Japanese}, {true, -1, "tr_TR.UTF-8", Language::Turkish},
      {true, 30, "ja_JP.UTF-8", Language::Russian},  {true, 6, "", Language::Chinese},
      {true, 99, "es_ES", Language::Spanish},        {false, 0, "el_GR.UTF-8", Language::English}};
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + c.lang);
    TestWorld tw;
    auto& prefs = tw->ensureSystem<PrefsStore>();
    if (c.stored) prefs.SetInt("LanguageSaveFile", c.value);
    LocalisationService loc(tw.world(), Env({{"LANG", c.lang}}));
    EXPECT_EQ(loc.current(), c.expected);
    // A missing key is created as -1, "not chosen yet".
    EXPECT_TRUE(prefs.HasKey("LanguageSaveFile"));
    // The default of 1000 tells a key that really holds -1 from one that is absent. A stored value
    // stays as it was, even the unusable 99: starting up does not save the device's choice.
    EXPECT_EQ(prefs.GetInt("LanguageSaveFile", 1000), c.stored ? c.value : -1);
  }
}

TEST(LocalisationService, NextAndPreviousWrapAroundAndStore) {
  struct Case {
    Language from, next, previous;
  } cases[] = {{Language::Turkish, Language::Chinese, Language::Spanish},
               {Language::Chinese, Language::English, Language::Turkish},
               {Language::English, Language::French, Language::Chinese},
               {Language::German, Language::Japanese, Language::French},
               {Language::Norwegian, Language::Portuguese, Language::Japanese},
               {Language::Russian, Language::Spanish, Language::Portuguese}};
  for (auto c : cases) {
    TestWorld tw;
    auto& prefs = tw->ensureSystem<PrefsStore>();
    LocalisationService loc(tw.world(), Env({}));
    loc.Set(c.from);
    loc.Next();
    EXPECT_EQ(loc.current(), c.next) << LanguageName(c.from);
    EXPECT_EQ(prefs.GetInt("LanguageSaveFile"), static_cast<int>(c.next));
    // The first step back undoes Next and the second reaches the language before the start. From
    // Chinese: Next gives English, then back to Chinese, then round to Turkish.
    loc.Previous();
    loc.Previous();
    EXPECT_EQ(loc.current(), c.previous) << LanguageName(c.from);
    EXPECT_EQ(prefs.GetInt("LanguageSaveFile"), static_cast<int>(c.previous));
    // Each change is already saved, with nothing left waiting for a later flush.
    EXPECT_FALSE(prefs.hasPendingChanges());
  }
}

TEST(LocalisationService, TenStepsVisitEveryLanguageOnce) {
  TestWorld tw;
  LocalisationService loc(tw.world(), Env({{"LANG", "de_DE"}}));
  std::vector<Language> seen;
  for (int i = 0; i < 10; ++i) {
    loc.Next();
    seen.push_back(loc.current());
  }
  EXPECT_EQ(loc.current(), Language::German);
  // Begins after German, wraps from Turkish to Chinese, and ends on German again at the tenth
  // step.
  std::vector<Language> expected = {Language::Japanese, Language::Norwegian, Language::Portuguese,
                                    Language::Russian,  Language::Spanish,   Language::Turkish,
                                    Language::Chinese,  Language::English,   Language::French,
                                    Language::German};
  EXPECT_EQ(seen, expected);
}

TEST(LocalisationService, TextFollowsTheCurrentLanguage) {
  TestWorld tw;
  LocalisationService loc(tw.world(), Env({}));
  EXPECT_TRUE(loc.problems().empty());
  loc.Set(Language::English);
  EXPECT_EQ(loc.Text(TextId::Play), "Play");
  EXPECT_EQ(loc.Text(TextId::Thislevelisnotreadyyet), "This level is not ready yet");
  loc.Set(Language::Russian);
  EXPECT_EQ(loc.Text(TextId::Play), "Играть");
  loc.Set(Language::German);
  EXPECT_EQ(loc.Text(TextId::Settings), "Einstellungen");
  // Asks for a language by argument while German is the current one.
  EXPECT_EQ(loc.Text(TextId::Play, Language::Japanese), "プレイ");
}

TEST(LocalisationService, MissingTextsFallBackToEnglishThenTheId) {
  auto dir = std::filesystem::temp_directory_path() / "ka_locale_fallback";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // English has only Play and French only Back, so TotalReward is in neither file and comes back
  // as its own id name.
  std::ofstream(dir / "English.json") << R"({"Play": "Play"})";
  std::ofstream(dir / "French.json") << R"({"Back": "Retour"})";
  WorldOptions o;
  // A sibling of dir in the same temporary directory, so the rename below stays on one file
  // system. It is cleared first in case an earlier run left it behind.
  o.assetsDir = dir.parent_path().string() + "/" + dir.filename().string() + "_assets";
  std::filesystem::remove_all(o.assetsDir);
  std::filesystem::create_directories(o.assetsDir);
  std::filesystem::rename(dir, o.assetsDir + "/locale");
  o.logToStderr = false;
  {
    World world(o);
    // Capture must be on before the service is constructed, as that is when the missing texts are
    // logged.
    world.log().SetCapture(true);
    LocalisationService loc(world, Env({{"LANG", "fr_FR"}}));
    EXPECT_EQ(loc.current(), Language::French);
    EXPECT_EQ(loc.Text(TextId::Back), "Retour");
    EXPECT_EQ(loc.Text(TextId::Play), "Play");
    EXPECT_EQ(loc.Text(TextId::TotalReward), "TotalReward");
    EXPECT_FALSE(loc.problems().empty());
    EXPECT_TRUE(world.log().Contains("French.json: Play: missing"));
  }
  // Runs after the inner scope has destroyed the world and the service that used these assets.
  std::filesystem::remove_all(o.assetsDir);
}

TEST(LocalisationService, SubscribersHearEverySetAndMayChangeTheList) {
  TestWorld tw;
  LocalisationService loc(tw.world(), Env({}));
  int a = 0, b = 0, late = 0;
  // Declared ahead of the callback so that it can be captured by reference; it holds the real id
  // by the time the callback first runs.
  LocalisationService::SubscriptionId idB = 0;
  auto idA = loc.Subscribe([&] {
    ++a;
    // Adds a subscriber in the middle of a round, on the first call only. The newcomer is not
    // called in that round (late stays 0) but hears the next one.
    if (a == 1) loc.Subscribe([&] { ++late; });
  });
  idB = loc.Subscribe([&] {
    ++b;
    loc.Unsubscribe(idB);  // a label that goes away while refreshing
  });
  loc.Set(loc.current());  // setting the same language still refreshes labels
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(late, 0);
  loc.Next();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(late, 1);
  loc.Unsubscribe(idA);
  // With the first subscriber removed, only the one added during the first round still hears this
  // change.
  loc.Previous();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(late, 2);
}

}  // namespace
}  // namespace ka
