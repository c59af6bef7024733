#pragma once
// The display language and the translated texts of the game's menus and HUD. Labels subscribe to
// the change list and fetch Text(id) again whenever the language is set.
//
//   auto& loc = world.ensureSystem<LocalisationService>();
//   auto sub = loc.Subscribe([this] { text = loc.Text(TextId::Play); });
//   loc.Next();                       // stores "LanguageSaveFile" and calls every subscriber
//   loc.Unsubscribe(sub);
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/subsystem.h"

namespace ka {

class World;

/// The display languages; the number is what "LanguageSaveFile" stores.
enum class Language : int {
  Chinese = 6,
  English = 10,
  French = 14,
  German = 15,
  Japanese = 22,
  Norwegian = 26,
  Portuguese = 28,
  Russian = 30,
  Spanish = 34,
  Turkish = 37,
};

/// Every language in ascending number order (the order Next and Previous walk).
inline constexpr std::array<Language, 10> kLanguages = {
    Language::Chinese,  Language::English,   Language::French,     Language::German,
    Language::Japanese, Language::Norwegian, Language::Portuguese, Language::Russian,
    Language::Spanish,  Language::Turkish};

/// Identifiers of every translated text; a label carries one of these.
enum class TextId : int {
  Play = 0,
  Settings = 1,
  Exit = 2,
  Back = 3,
  Buy = 4,
  Selected = 5,
  Sound = 6,
  Music = 7,
  CameraSens = 8,
  Get = 9,
  Thislevelisnotreadyyet = 10,
  NotenoughCoins = 11,
  Unlockforcoins = 12,
  UNLOCK = 13,
  Getcoinsforad = 14,
  Availabletoday = 15,
  WELCOMEBACK = 16,
  Takeyourdailybonus = 17,
  TAKE = 18,
  YOUWIN = 19,
  Victory = 20,
  YOULOSE = 21,
  Knockedout = 22,
  Reward = 23,
  MENU = 24,
  AGAIN = 25,
  RESUME = 26,
  TotalReward = 27,
  NoAvailableToday = 28,
  AdNotReady = 29,
  Restart = 30,
  Buyforcoins = 31,
  Tap = 32,
  Hold = 33,
  WhileMoving = 34,
  Punch = 35,
  Uppercut = 36,
  Kick = 37,
  OurGames = 38,
  Attacks = 39,
  Next = 40,
};
inline constexpr int kTextIdCount = 41;

/// "English", "Russian", ...: the name the language picker shows.
const char* LanguageName(Language language);
/// The identifier as written in scene data ("Play", "Thislevelisnotreadyyet", ...).
const char* TextIdName(TextId id);
std::optional<Language> LanguageFromNumber(int number);
std::optional<Language> LanguageFromName(std::string_view name);
/// Accepts the identifier name or its decimal number.
std::optional<TextId> TextIdFromName(std::string_view name);
/// The language of a POSIX locale string ("ru_RU.UTF-8", "pt_BR", "nb_NO", "zh_CN.GB18030");
/// English for "C", "POSIX", empty text and every language outside the list.
Language LanguageFromLocale(std::string_view locale);

/// Every text of one language, indexed by TextId number.
using TextTable = std::array<std::string, kTextIdCount>;

/// What a translation folder holds, with every defect found (missing file, missing or empty text,
/// unknown id), each naming the file and the id.
struct TranslationLoad {
  std::array<TextTable, kLanguages.size()> tables;  ///< in kLanguages order
  std::vector<std::string> problems;
  bool ok() const { return problems.empty(); }
};

/// Reads `<folder>/<Language name>.json` for every language: { "Play": "Play", ... }.
[[nodiscard]] TranslationLoad LoadTranslations(const std::string& folder);

class LocalisationService : public Subsystem {
 public:
  /// Reads the environment variable of that name; empty when unset.
  using EnvLookup = std::function<std::string(const char* name)>;

  /// Loads assets/locale and starts from "LanguageSaveFile" in the world's PrefsStore, or from the
  /// device language (LC_ALL, LC_MESSAGES, LANG) when that key is missing or -1.
  explicit LocalisationService(World& world);
  /// The same with the environment read through `env` (tests).
  LocalisationService(World& world, const EnvLookup& env);

  Language current() const { return current_; }
  /// Makes `language` current, stores its number under "LanguageSaveFile" (flushed) and calls
  /// every subscriber, also when it was current already.
  void Set(Language language);
  /// The next language in ascending number order, wrapping from the last to the first; then Set.
  void Next();
  void Previous();

  /// The text of `id` in the current language. A text the files lack falls back to English and
  /// then to the identifier's name, so a label never shows nothing.
  const std::string& Text(TextId id) const;
  const std::string& Text(TextId id, Language language) const;

  using SubscriptionId = uint64_t;
  /// `onChange` runs after every Set until Unsubscribe. Subscribing or unsubscribing from inside
  /// a callback is allowed; a new subscriber is first called at the next change.
  SubscriptionId Subscribe(std::function<void()> onChange);
  void Unsubscribe(SubscriptionId id);

  /// Defects found in the translation files at start (also written to the log).
  const std::vector<std::string>& problems() const { return problems_; }

  /// The device language from the environment: the first of LC_ALL, LC_MESSAGES, LANG that is
  /// set and not empty.
  static Language DeviceLanguage(const EnvLookup& env);

 private:
  static size_t IndexOf(Language language);

  World& world_;
  Language current_ = Language::English;
  std::array<TextTable, kLanguages.size()> tables_;
  std::vector<std::string> problems_;
  std::string fallback_[kTextIdCount];
  struct Subscriber {
    SubscriptionId id;
    std::function<void()> onChange;
  };
  std::vector<Subscriber> subscribers_;
  SubscriptionId nextId_ = 1;
};

}  // namespace ka
