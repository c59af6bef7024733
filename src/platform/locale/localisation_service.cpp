/*
 * Loads one table of texts per language, picks the current language and hands out texts with
 * fallbacks. The constructor fills the tables once, then reads the stored language number, or asks
 * the environment when no listed one is stored. Set is the single path for a later change: it
 * updates the current language, saves it and then runs the subscribers, and both Next and Previous
 * go through it. The tables are indexed by position in kLanguages, not by the enum's number, so
 * lookups convert through IndexOf first.
 */
#include "platform/locale/localisation_service.h"
#include "platform/core/text_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/world.h"
#include "platform/data/json_file.h"
#include "platform/prefs/prefs_store.h"

namespace ka {

namespace {

constexpr const char* kPrefsKey = "LanguageSaveFile";

// Indexed by TextId number, so the order must follow the enum exactly. The same strings are the
// JSON keys of the translation files and the last fallback for a missing text, so renaming one
// means renaming it in each file.
constexpr const char* kTextIdNames[kTextIdCount] = {"Play",
                                                    "Settings",
                                                    "Exit",
                                                    "Back",
                                                    "Buy",
                                                    "Selected",
                                                    "Sound",
                                                    "Music",
                                                    "CameraSens",
                                                    "Get",
                                                    "Thislevelisnotreadyyet",
                                                    "NotenoughCoins",
                                                    "Unlockforcoins",
                                                    "UNLOCK",
                                                    "Getcoinsforad",
                                                    "Availabletoday",
                                                    "WELCOMEBACK",
                                                    "Takeyourdailybonus",
                                                    "TAKE",
                                                    "YOUWIN",
                                                    "Victory",
                                                    "YOULOSE",
                                                    "Knockedout",
                                                    "Reward",
                                                    "MENU",
                                                    "AGAIN",
                                                    "RESUME",
                                                    "TotalReward",
                                                    "NoAvailableToday",
                                                    "AdNotReady",
                                                    "Restart",
                                                    "Buyforcoins",
                                                    "Tap",
                                                    "Hold",
                                                    "WhileMoving",
                                                    "Punch",
                                                    "Uppercut",
                                                    "Kick",
                                                    "OurGames",
                                                    "Attacks",
                                                    "Next"};

struct LanguageInfo {
  Language language;
  const char* name;
  const char* codes;  ///< ISO 639 codes a locale may start with, space separated
};

// Searched from the front, so its order need not match kLanguages, but a language absent here
// would have its file looked up as English.json.
constexpr LanguageInfo kInfo[] = {
    {Language::Chinese, "Chinese", "zh"},       {Language::English, "English", "en"},
    {Language::French, "French", "fr"},         {Language::German, "German", "de"},
    {Language::Japanese, "Japanese", "ja"},     {Language::Norwegian, "Norwegian", "no nb nn"},
    {Language::Portuguese, "Portuguese", "pt"}, {Language::Russian, "Russian", "ru"},
    {Language::Spanish, "Spanish", "es"},       {Language::Turkish, "Turkish", "tr"}};

std::string ReadEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

const char* LanguageName(Language language) {
  for (auto& i : kInfo)
    if (i.language == language) return i.name;
  return "English";
}

const char* TextIdName(TextId id) {
  int n = static_cast<int>(id);
  return n >= 0 && n < kTextIdCount ? kTextIdNames[n] : "";
}

std::optional<Language> LanguageFromNumber(int number) {
  for (auto& i : kInfo)
    if (static_cast<int>(i.language) == number) return i.language;
  return std::nullopt;
}

std::optional<Language> LanguageFromName(std::string_view name) {
  for (auto& i : kInfo)
    if (name == i.name) return i.language;
  return std::nullopt;
}

std::optional<TextId> TextIdFromName(std::string_view name) {
  for (int i = 0; i < kTextIdCount; ++i)
    if (name == kTextIdNames[i]) return static_cast<TextId>(i);
  // Digits only, so "-1" is refused here; "40" gives Next, while "41" is past the last id.
  if (!name.empty() &&
      std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int n = 0;
    for (char c : name) n = n * 10 + (c - '0');
    if (name.size() <= 3 && n < kTextIdCount) return static_cast<TextId>(n);
  }
  return std::nullopt;
}

Language LanguageFromLocale(std::string_view locale) {
  // "ll_CC.charset@modifier": only the language code before '_', '.', '@' or '-' counts.
  size_t end = locale.find_first_of("_.@-");
  // Without a separator `end` is npos and substr keeps the whole text. "pt_BR" gives "pt"; "C"
  // becomes "c", matches no code and ends as English.
  std::string code(locale.substr(0, end));
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (code.empty()) return Language::English;
  for (auto& i : kInfo) {
    // Whole codes are compared, so "nb" finds Norwegian in "no nb nn" but "n" finds nothing.
    std::istringstream codes(i.codes);
    std::string c;
    while (codes >> c)
      if (c == code) return i.language;
  }
  return Language::English;
}

// A bad file or entry only adds a problem and the loop goes on, so one broken language does not
// cost the others. The table of a skipped file stays empty, which Text covers with English.
TranslationLoad LoadTranslations(const std::string& folder) {
  TranslationLoad load;
  for (size_t li = 0; li < kLanguages.size(); ++li) {
    const std::string path = folder + "/" + LanguageName(kLanguages[li]) + ".json";
    auto text = ReadTextFile(path);
    if (!text) {
      load.problems.push_back(path + ": missing");
      continue;
    }
    nlohmann::json doc;
    std::string why;
    if (!json_file::Parse(*text, doc, why)) {
      load.problems.push_back(path + ": " + why);
      continue;
    }
    if (!doc.is_object()) {
      load.problems.push_back(path + ": not a JSON object of texts");
      continue;
    }
    TextTable& table = load.tables[li];
    for (auto& [key, value] : doc.items()) {
      auto id = TextIdFromName(key);
      // TextIdFromName also takes numbers, so the name is compared back: key "0" resolves to Play
      // but is not "Play", and is reported rather than loaded.
      if (!id || key != TextIdName(*id)) {
        load.problems.push_back(path + ": " + json_file::EchoText(key) + ": no such text id");
        continue;
      }
      if (!value.is_string()) {
        load.problems.push_back(path + ": " + json_file::EchoText(key) + ": expected a text");
        continue;
      }
      table[static_cast<size_t>(*id)] = value.get<std::string>();
    }
    // A second pass finds the ids the file did not fill. A key with a value of the wrong type is
    // reported twice, above and here as empty.
    for (int i = 0; i < kTextIdCount; ++i) {
      const std::string& t = table[static_cast<size_t>(i)];
      if (t.empty() ||
          std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c); }))
        load.problems.push_back(path + ": " + kTextIdNames[i] +
                                (doc.contains(kTextIdNames[i]) ? ": empty" : ": missing"));
    }
  }
  return load;
}

LocalisationService::LocalisationService(World& world) : LocalisationService(world, ReadEnv) {}

LocalisationService::LocalisationService(World& world, const EnvLookup& env) : world_(world) {
  TranslationLoad load = LoadTranslations(world.assetsDir() + "/locale");
  tables_ = std::move(load.tables);
  problems_ = std::move(load.problems);
  for (auto& p : problems_) world.log().Write("Localisation: " + p);
  // Stored as std::string because Text returns references to strings, which a const char* could
  // not supply without a temporary.
  for (int i = 0; i < kTextIdCount; ++i) fallback_[i] = kTextIdNames[i];

  PrefsStore& prefs = world.ensureSystem<PrefsStore>();
  // Writes the default once so the key exists; -1 is no language's number, so the lookup below
  // yields nothing.
  if (!prefs.HasKey(kPrefsKey)) prefs.SetInt(kPrefsKey, -1);
  std::optional<Language> stored = LanguageFromNumber(prefs.GetInt(kPrefsKey, -1));
  // -1 (or a number no language has) means the player has not chosen: follow the device, and
  // keep following it until a language is set.
  current_ = stored ? *stored : DeviceLanguage(env ? env : EnvLookup(ReadEnv));
}

// The first non-empty variable decides even if its language is not listed: LC_ALL "C" with LANG
// "ru_RU.UTF-8" gives English.
Language LocalisationService::DeviceLanguage(const EnvLookup& env) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string v = env(name);
    if (!v.empty()) return LanguageFromLocale(v);
  }
  return Language::English;
}

// The fallback index relies on English being second in kLanguages.
size_t LocalisationService::IndexOf(Language language) {
  for (size_t i = 0; i < kLanguages.size(); ++i)
    if (kLanguages[i] == language) return i;
  return 1;  // English
}

void LocalisationService::Set(Language language) {
  // Going through the list turns an unlisted value into English, so the number stored below is one
  // LanguageFromNumber accepts.
  current_ = kLanguages[IndexOf(language)];
  PrefsStore& prefs = world_.ensureSystem<PrefsStore>();
  prefs.SetInt(kPrefsKey, static_cast<int>(current_));
  // Saved before the callbacks run, so the save does not depend on each of them returning
  // normally.
  prefs.Save();
  // Callbacks may subscribe or unsubscribe: walk the ids present now and look each one up.
  std::vector<SubscriptionId> ids;
  ids.reserve(subscribers_.size());
  for (auto& s : subscribers_) ids.push_back(s.id);
  for (SubscriptionId id : ids) {
    // An earlier callback may have removed this subscriber; its id is then not found and it is
    // skipped.
    auto it = std::find_if(subscribers_.begin(), subscribers_.end(),
                           [id](const Subscriber& s) { return s.id == id; });
    if (it == subscribers_.end()) continue;
    auto callback = it->onChange;  // the vector may grow while it runs
    if (callback) callback();
  }
}

void LocalisationService::Next() {
  Set(kLanguages[(IndexOf(current_) + 1) % kLanguages.size()]);
}

// The size is added before subtracting because size_t has no negative values: from Chinese, 0 + 10
// - 1 = 9 gives Turkish.
void LocalisationService::Previous() {
  Set(kLanguages[(IndexOf(current_) + kLanguages.size() - 1) % kLanguages.size()]);
}

const std::string& LocalisationService::Text(TextId id) const {
  return Text(id, current_);
}

// Returns a reference into the service, or to a static empty string for an id out of range, so no
// temporary is ever referred to.
const std::string& LocalisationService::Text(TextId id, Language language) const {
  int n = static_cast<int>(id);
  if (n < 0 || n >= kTextIdCount) {
    static const std::string kNone;
    return kNone;
  }
  const std::string& t = tables_[IndexOf(language)][static_cast<size_t>(n)];
  if (!t.empty()) return t;
  const std::string& english = tables_[IndexOf(Language::English)][static_cast<size_t>(n)];
  return english.empty() ? fallback_[n] : english;
}

LocalisationService::SubscriptionId LocalisationService::Subscribe(std::function<void()> onChange) {
  // Ids count up from 1 and are not reused, so an old id cannot remove a later subscriber.
  SubscriptionId id = nextId_++;
  subscribers_.push_back({id, std::move(onChange)});
  return id;
}

void LocalisationService::Unsubscribe(SubscriptionId id) {
  subscribers_.erase(std::remove_if(subscribers_.begin(), subscribers_.end(),
                                    [id](const Subscriber& s) { return s.id == id; }),
                     subscribers_.end());
}

}  // namespace ka
