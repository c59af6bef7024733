// The match manager: counting, results, payment, the interstitial rhythm, music, pause and the
// ways out of a level.
#include "match/game_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ai/ai_character_control.h"
#include "economy/rewards.h"
#include "fighters/player.h"
#include "game_registry.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"
#include "platform/input/input_system.h"
#include "platform/physics/capsule_mover.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/text.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

constexpr float kDt = 1.0f / 60.0f;

/// The process-wide values start from their launch state in every test and are put back after.
class ProcessState : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::Paused = false;
    GameManager::AdsCounter = 0;
    savedPc_ = Player::PcControls;
    // Keyboard mode hides the pause button and is off by default here, so a test that wants it
    // must set it before the manager starts.
    Player::PcControls = false;
  }
  void TearDown() override {
    GameManager::Paused = false;
    GameManager::AdsCounter = 0;
    Player::PcControls = savedPc_;
  }

 private:
  bool savedPc_ = false;
};

int CountLines(const World& w, const std::string& line) {
  // The cast only serves to reach the log for reading. Whole lines are compared, so "Ad showed"
  // does not match a longer line that contains it.
  const auto& lines = const_cast<World&>(w).log().captured();
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

/// A level's match manager with its result screen, captions and labels, built in code.
struct Level {
  explicit Level(testing::TestWorld& t) : tw(t) {
    SceneObject& root = tw.Make("GameManager");
    screen = &tw.Make("WinLoseScreen");
    pause = &tw.Make("PauseMenu");
    winCaption = &tw.Make("Win", screen);
    loseCaption = &tw.Make("Lose", screen);
    winRow = &tw.Make("WinRow", screen);
    // The manager starts in the first step, not here, so the references below are all in place by
    // then. A test may still change fields between building the level and stepping it.
    gm = root.AddComponent<GameManager>();
    auto label = [&](const char* name) { return tw.Make(name, screen).AddComponent<Text>(); };
    winReward = label("WinReward");
    killed = label("Killed");
    reward = label("Reward");
    killReward = label("KillReward");
    gm->WinRewardText = winReward;
    gm->KilledEnemiesText = killed;
    gm->RewardText = reward;
    gm->KillRewardText = killReward;
    gm->WinLoseScreen = screen;
    gm->PauseMenu = pause;
    // The order matters: entry 0 is shown after a win and entry 1 after a defeat.
    gm->WinLoseText = {winCaption, loseCaption};
    gm->ResultsInWinLoseScr = {winRow};
    // Both panels begin hidden, so finding one active later proves that the manager opened it.
    screen->SetActive(false);
    pause->SetActive(false);
  }
  PrefsStore& prefs() { return tw->ensureSystem<PrefsStore>(); }

  testing::TestWorld& tw;
  GameManager* gm = nullptr;
  SceneObject *screen, *pause, *winCaption, *loseCaption, *winRow;
  Text *winReward, *killed, *reward, *killReward;
};

Player* MakeFighter(testing::TestWorld& tw, const std::string& name, bool human) {
  SceneObject& o = tw.Make(name);
  o.AddComponent<CapsuleMover>();
  auto* p = o.AddComponent<Player>();
  p->Controlable = human;
  // Only an AI fighter gets a brain, and the Player's own reference to it must be set by hand
  // because no scene data fills it in.
  if (!human) p->m_AiCharacterControl = o.AddComponent<AICharacterControl>();
  return p;
}

using GameManagerTest = ProcessState;

TEST_F(GameManagerTest, CountsOnlyLivingAiFightersOnActiveObjects) {
  testing::TestWorld tw(RegisterAllTypes);
  Level level(tw);
  MakeFighter(tw, "Human", true);
  MakeFighter(tw, "Alive", false);
  MakeFighter(tw, "Alive too", false);
  MakeFighter(tw, "Dead", false)->Dead = true;
  MakeFighter(tw, "Inactive", false)->object().SetActive(false);
  SceneObject& group = tw.Make("Characters");
  // This object is active itself but its parent is not, so the count has to respect the whole
  // hierarchy. Of the six fighters only "Alive" and "Alive too" remain.
  tw.Make("Inside an inactive group", &group).AddComponent<Player>();
  group.SetActive(false);
  level.gm->CheckEnemiesCount();
  EXPECT_EQ(level.gm->EnemiesCount, 2);
}

TEST_F(GameManagerTest, WinSetsTheTextsAtOnceAndShowsTheScreenThreeSecondsLater) {
  testing::TestWorld tw(RegisterAllTypes);
  Level level(tw);
  level.gm->KilledEnemies = 3;
  level.gm->Win();
  EXPECT_EQ(level.winReward->text(), std::to_string(rewards::WinReward));
  EXPECT_EQ(level.killed->text(), "3");
  EXPECT_EQ(level.killReward->text(), "x" + std::to_string(rewards::KillReward));
  // The total adds the win and each kill: WinReward + 3 × KillReward. No step has run yet, so the
  // texts are written inside Win and do not wait for the screen.
  EXPECT_EQ(level.reward->text(),
            "+" + std::to_string(rewards::WinReward + 3 * rewards::KillReward));
  // The two waits enclose the delay: still hidden at 2.9 s and visible at 3.1 s.
  tw.StepSeconds(2.9f, kDt);
  EXPECT_FALSE(level.screen->activeSelf());
  tw.StepSeconds(0.2f, kDt);
  EXPECT_TRUE(level.screen->activeSelf());
  EXPECT_TRUE(level.winCaption->activeSelf());
  EXPECT_FALSE(level.loseCaption->activeSelf());
  EXPECT_TRUE(level.winRow->activeSelf());
}

TEST_F(GameManagerTest, LoseHidesTheWinRowAndPaysNothing) {
  testing::TestWorld tw(RegisterAllTypes);
  Level level(tw);
  level.prefs().SetInt("Coins", 250);
  level.gm->KilledEnemies = 2;
  level.gm->Lose();
  EXPECT_EQ(level.winReward->text(), "0");
  EXPECT_EQ(level.killed->text(), "2");
  EXPECT_EQ(level.killReward->text(), "x" + std::to_string(rewards::KillReward));
  // The label lists the kills, yet Lose leaves the stored coins at 250, as checked at the end. A
  // defeat therefore changes what is displayed but not the balance.
  EXPECT_EQ(level.reward->text(), "+" + std::to_string(2 * rewards::KillReward));
  EXPECT_FALSE(level.winRow->activeSelf());
  tw.StepSeconds(3.2f, kDt);
  EXPECT_TRUE(level.screen->activeSelf());
  EXPECT_TRUE(level.loseCaption->activeSelf());
  EXPECT_FALSE(level.winCaption->activeSelf());
  EXPECT_EQ(level.prefs().GetInt("Coins"), 250);
}

TEST_F(GameManagerTest, WinPaysFromTheStoredBalanceOrTheStartingCapital) {
  struct Case {
    bool hasCoins;
    int coins;
    int expected;
  };
  // A missing key and a stored 0 are different cases. Without the key the payment is added to
  // StartCapital; with 0 stored the player really has nothing and ends with WinReward alone.
  for (const Case& c :
       {Case{false, 0, rewards::StartCapital + rewards::WinReward},
        Case{true, 500, 500 + rewards::WinReward}, Case{true, 0, rewards::WinReward}}) {
    SCOPED_TRACE(c.coins);
    testing::TestWorld tw(RegisterAllTypes);
    Level level(tw);
    if (c.hasCoins) level.prefs().SetInt("Coins", c.coins);
    // Flushes the setup's own write, so the check for pending changes below concerns only what Win
    // wrote.
    level.prefs().Save();
    level.gm->Win();
    EXPECT_EQ(level.prefs().GetInt("Coins", -1), c.expected);
    // The payment is flushed at once.
    EXPECT_FALSE(level.prefs().hasPendingChanges());
  }
}

TEST_F(GameManagerTest, TheFirstResultOfAMatchStands) {
  testing::TestWorld tw(RegisterAllTypes);
  Level level(tw);
  level.prefs().SetInt("Coins", 100);
  level.gm->Lose();
  // The last AI falls after the human did: no second caption, no payment, no second routine.
  level.gm->EnemiesCount = 1;
  // This takes the count from 1 to 0, which would be a win if no result had been given yet.
  level.gm->EnemyEliminated();
  level.gm->Win();
  EXPECT_EQ(level.winReward->text(), "0");
  EXPECT_EQ(level.prefs().GetInt("Coins"), 100);
  // Long enough for a whole result routine: the screen after 3 s and the ad step a second later. A
  // second routine would have raised the counter again within this time.
  tw.StepSeconds(4.5f, kDt);
  EXPECT_TRUE(level.loseCaption->activeSelf());
  EXPECT_FALSE(level.winCaption->activeSelf());
  // One result routine: the interstitial counter moved once.
  EXPECT_EQ(GameManager::AdsCounter, 1);
}

TEST_F(GameManagerTest, ACountTakenBelowZeroDoesNotPayTwice) {
  testing::TestWorld tw(RegisterAllTypes);
  Level level(tw);
  level.gm->EnemiesCount = 1;
  level.gm->EnemyEliminated();
  level.gm->EnemyEliminated();
  level.gm->EnemyEliminated();
  // The count is not held at zero: three calls take it from 1 to 0, -1 and -2. Only one payment is
  // made, and resultGiven() stays true from then on.
  EXPECT_EQ(level.gm->EnemiesCount, -2);
  EXPECT_EQ(level.prefs().GetInt("Coins"), rewards::StartCapital + rewards::WinReward);
  EXPECT_TRUE(level.gm->resultGiven());
}

TEST_F(GameManagerTest, LevelProgresIsWrittenOnceAndNeverChanged) {
  {
    testing::TestWorld tw(RegisterAllTypes);
    Level level(tw);
    level.gm->Lose();
    // The default of -1 tells a missing key from a stored value, so reading 1 proves that Lose
    // wrote it.
    EXPECT_EQ(level.prefs().GetInt("LevelProgres", -1), 1);
    EXPECT_FALSE(level.prefs().hasPendingChanges());
  }
  {
    testing::TestWorld tw(RegisterAllTypes);
    Level level(tw);
    // A value already in the store is left alone, whatever it is. The key is spelled here exactly
    // as it is stored.
    level.prefs().SetInt("LevelProgres", 7);
    level.gm->Win();
    EXPECT_EQ(level.prefs().GetInt("LevelProgres"), 7);
  }
}

/// An ad holder and its interstitial placement, standing in for the advertising components.
class AdsController : public Component {};
class AdsInterstitial : public Component {
 public:
  int shown = 0;
  void ShowAd() { ++shown; }
  // This class is local to the test, so the manager cannot name its type. ShowAd is reflected as
  // an operation so that it can be called by name.
  static void Reflect(TypeBuilder<AdsInterstitial>& t) { t.Op("ShowAd", &AdsInterstitial::ShowAd); }
};

// The game's types are registered first and the two local ones on top, so only worlds built with
// this function know an ad holder.
void RegisterWithAds(Registry& r) {
  RegisterAllTypes(r);
  r.Add<AdsController>("AdsController");
  r.Add<AdsInterstitial>("AdsInterstitial");
}

TEST_F(GameManagerTest, EverySecondResultShowsAnInterstitialAcrossLevels) {
  // Each match is a new world (a restart or another level), as a scene load makes a new manager.
  int shown = 0;
  for (int match = 1; match <= 5; ++match) {
    SCOPED_TRACE(match);
    testing::TestWorld tw(RegisterWithAds);
    SceneObject& holder = tw.Make("Ads");
    holder.AddComponent(std::make_unique<AdsController>(), 0, tw->registry().Find<AdsController>());
    auto* placement = static_cast<AdsInterstitial*>(holder.AddComponent(
        std::make_unique<AdsInterstitial>(), 0, tw->registry().Find<AdsInterstitial>()));
    Level level(tw);
    tw.Step(1, kDt);  // the manager starts and finds the holder
    // The counter is static and is reset per test, not per world, so it carries over through the
    // five matches. At the start of each it reads 0, 1, 0, 1, 0.
    EXPECT_EQ(CountLines(tw.world(), "AdsCounter is " + std::to_string((match - 1) % 2)), 1);
    if (match % 2)
      level.gm->Win();
    else
      level.gm->Lose();
    // The screen opens at 3 s and the ad step follows at 4 s. At 3.5 s nothing may have been shown
    // yet, and the further second passes the moment.
    tw.StepSeconds(3.5f, kDt);
    EXPECT_EQ(placement->shown, 0) << "the ad comes a second after the screen";
    tw.StepSeconds(1.0f, kDt);
    const bool expectAd = match % 2 == 0;
    EXPECT_EQ(placement->shown, expectAd ? 1 : 0);
    EXPECT_EQ(CountLines(tw.world(), "Ad showed"), expectAd ? 1 : 0);
    shown += placement->shown;
  }
  // Matches 2 and 4 of the five show one each.
  EXPECT_EQ(shown, 2);
}

TEST_F(GameManagerTest, WithoutAnAdHolderTheCounterStillRunsAndLogs) {
  testing::TestWorld tw(RegisterAllTypes);
  Level level(tw);
  tw.Step(1, kDt);
  // The counter goes from 0 to 1 and back to 0. The log line belongs to the return to 0 and is
  // written even when there is no placement to call.
  level.gm->ShowAd();
  EXPECT_EQ(GameManager::AdsCounter, 1);
  EXPECT_EQ(CountLines(tw.world(), "Ad showed"), 0);
  level.gm->ShowAd();
  EXPECT_EQ(GameManager::AdsCounter, 0);
  EXPECT_EQ(CountLines(tw.world(), "Ad showed"), 1);
}

// Both music objects start active, and MusicIndex 1 is the designer's choice. "@a" and "@b" refer
// to the objects by their id.
constexpr const char* kMusicLevel = R"({"objects": [
  {"name": "Music A", "id": "a", "components": [{"type": "SoundSource", "Group": "Music"}]},
  {"name": "Music B", "id": "b", "components": [{"type": "SoundSource", "Group": "Music"}]},
  {"name": "GameManager", "components": [{"type": "GameManager", "Music": ["@a", "@b"], "MusicIndex": 1}]}]})";

TEST_F(GameManagerTest, TheFirstLevelAlternatesItsMusicOnEveryVisit) {
  testing::TestWorld tw(RegisterAllTypes);
  PrefsStore& prefs = tw->ensureSystem<PrefsStore>();
  for (int visit = 0; visit < 3; ++visit) {
    SCOPED_TRACE(visit);
    ASSERT_TRUE(tw->scenes().LoadTextNow(kMusicLevel, "Game").ok);
    tw.Step(1, kDt);
    auto* gm = tw->FindComponent<GameManager>();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->MusicIndex, visit % 2);
    // The store holds the index for the next visit, and a missing key counts as 0. Visit 0 plays 0
    // and stores 1, visit 1 plays 1 and stores 0, and visit 2 plays 0 again. The index 1 in the
    // scene text is overridden.
    EXPECT_EQ(prefs.GetInt("MusicLvl", -1), visit % 2 == 0 ? 1 : 0);
    // The music starts only at the release.
    EXPECT_TRUE(tw->FindByName("Music A", true)->activeSelf());
    gm->StartCharacter();
    // At the release the chosen music stays active and the other is switched off, so exactly one
    // of the two is left.
    EXPECT_EQ(tw->FindByName("Music A", true)->activeSelf(), visit % 2 == 0);
    EXPECT_EQ(tw->FindByName("Music B", true)->activeSelf(), visit % 2 == 1);
  }
  EXPECT_FALSE(prefs.HasKey("MusicLvl1"));
}

TEST_F(GameManagerTest, OtherLevelsKeepTheDesignerMusicAndABadIndexPlaysNothing) {
  testing::TestWorld tw(RegisterAllTypes);
  ASSERT_TRUE(tw->scenes().LoadTextNow(kMusicLevel, "Game (3)").ok);
  tw.Step(1, kDt);
  auto* gm = tw->FindComponent<GameManager>();
  EXPECT_EQ(gm->MusicIndex, 1);
  EXPECT_FALSE(tw->ensureSystem<PrefsStore>().HasKey("MusicLvl"));
  // With two entries, 2 is just past the end and -1 lies before the start. MusicPlay must not
  // index the list with either, but it still switches every entry off.
  for (int bad : {2, -1}) {
    gm->MusicIndex = bad;
    gm->MusicPlay();
    EXPECT_FALSE(tw->FindByName("Music A", true)->activeSelf());
    EXPECT_FALSE(tw->FindByName("Music B", true)->activeSelf());
  }
}

TEST_F(GameManagerTest, FreezeAndReleaseSwitchMoversAndBrains) {
  testing::TestWorld tw(RegisterAllTypes);
  Level level(tw);
  Player* human = MakeFighter(tw, "Human", true);
  Player* ai = MakeFighter(tw, "AI", false);
  Player* dead = MakeFighter(tw, "Dead AI", false);
  dead->Dead = true;
  tw.Step(1, kDt);
  auto* humanMover = human->object().GetComponent<CapsuleMover>();
  auto* aiMover = ai->object().GetComponent<CapsuleMover>();
  level.gm->StopCharacters();
  // The list takes in all three fighters, the dead one included. The enemy count after the release
  // leaves out the dead one and the human, hence 1.
  EXPECT_EQ(level.gm->Characters.size(), 3u);
  EXPECT_FALSE(humanMover->enabled());
  EXPECT_FALSE(aiMover->enabled());
  EXPECT_FALSE(ai->m_AiCharacterControl->enabled());
  level.gm->StartCharacter();
  EXPECT_TRUE(humanMover->enabled());
  EXPECT_TRUE(aiMover->enabled());
  EXPECT_TRUE(ai->m_AiCharacterControl->enabled());
  EXPECT_EQ(level.gm->EnemiesCount, 1);
}

TEST_F(GameManagerTest, PauseStopsGameTimeAndTheResultRoutine) {
  testing::TestWorld tw(RegisterAllTypes);
  Level level(tw);
  auto& input = tw->ensureSystem<InputSystem>();
  // The cursor is put into its playing state first, so that the change made by PauseGame can be
  // seen.
  input.setCursorLocked(true);
  input.setCursorVisible(false);
  tw.Step(1, kDt);
  level.gm->Win();
  tw.StepSeconds(1.0f, kDt);
  level.gm->PauseGame();
  EXPECT_TRUE(GameManager::Paused);
  EXPECT_EQ(tw->time().timeScale, 0.0f);
  EXPECT_TRUE(level.pause->activeSelf());
  EXPECT_FALSE(input.cursorLocked());
  EXPECT_TRUE(input.cursorVisible());
  // The result routine runs on game time. One second had passed before the pause, these five add
  // nothing, and the 2.1 s after resuming bring the total to 3.1 s, just past the delay of 3 s.
  tw.StepSeconds(5.0f, kDt);
  EXPECT_FALSE(level.screen->activeSelf()) << "the result waits while the game is paused";
  level.gm->ResumeGame();
  EXPECT_FALSE(GameManager::Paused);
  EXPECT_EQ(tw->time().timeScale, 1.0f);
  EXPECT_FALSE(level.pause->activeSelf());
  tw.StepSeconds(2.1f, kDt);
  EXPECT_TRUE(level.screen->activeSelf());
}

TEST_F(GameManagerTest, EscapeTogglesThePauseAlsoOnTheResultScreen) {
  testing::TestWorld tw(RegisterAllTypes);
  Level level(tw);
  auto& input = tw->ensureSystem<InputSystem>();
  tw.Step(1, kDt);
  level.gm->Lose();
  tw.StepSeconds(3.2f, kDt);
  ASSERT_TRUE(level.screen->activeSelf());
  // One frame with the key down and one with it up make each call a separate press, so each call
  // toggles the pause once.
  auto press = [&] {
    input.OnKey(Key::Escape, true);
    tw.Step(1, kDt);
    input.OnKey(Key::Escape, false);
    tw.Step(1, kDt);
  };
  press();
  EXPECT_TRUE(GameManager::Paused);
  EXPECT_TRUE(level.pause->activeSelf());
  // The ad step of the result routine is still pending and stays so while paused.
  tw.StepSeconds(3.0f, kDt);
  EXPECT_EQ(GameManager::AdsCounter, 0);
  press();
  EXPECT_FALSE(GameManager::Paused);
  // Game time stood at about 3.2 s when the pause began. One more second carries it past the ad
  // step at 4 s, which moves the counter from 0 to 1.
  tw.StepSeconds(1.0f, kDt);
  EXPECT_EQ(GameManager::AdsCounter, 1);
}

TEST_F(GameManagerTest, KeyboardModeHidesThePauseButtonAndFreesTheCursorForTheResult) {
  // Set before the first step, because the manager hides the pause button when it starts.
  Player::PcControls = true;
  testing::TestWorld tw(RegisterAllTypes);
  Level level(tw);
  SceneObject& button = tw.Make("PauseBtn");
  level.gm->PauseBtn = &button;
  auto& input = tw->ensureSystem<InputSystem>();
  input.setCursorLocked(true);
  input.setCursorVisible(false);
  tw.Step(1, kDt);
  EXPECT_FALSE(button.activeSelf());
  level.gm->Win();
  tw.StepSeconds(3.2f, kDt);
  EXPECT_FALSE(input.cursorLocked());
  EXPECT_TRUE(input.cursorVisible());
}

/// A world whose scenes are the fixture levels, to follow the ways out of a level.
struct Levels {
  // The world is built by hand so that its assets folder can point at the fixture scenes. Engine
  // and game types both have to be registered before the World is created from the options.
  Levels() {
    auto registry = std::make_shared<Registry>();
    RegisterEngineTypes(*registry);
    RegisterAllTypes(*registry);
    WorldOptions o;
    o.registry = registry;
    o.assetsDir = testing::TestWorld::Fixture("match_assets");
    o.logToStderr = false;
    world = std::make_unique<World>(o);
    world->log().SetCapture(true);
  }
  GameManager* Open(const std::string& name) {
    EXPECT_TRUE(world->scenes().LoadNow(name).ok);
    world->Step(kDt);
    return world->FindComponent<GameManager>();
  }
  // Calls one of the manager's ways out and returns the scene that is active afterwards. The
  // manager is looked up anew on each call, since a scene load replaces it.
  std::string After(void (GameManager::*op)()) {
    GameManager* gm = world->FindComponent<GameManager>();
    (gm->*op)();
    // The scene change requested by the call is carried out during this step, so the active name
    // is read only after it.
    world->Step(kDt);
    return world->scenes().activeName();
  }
  PrefsStore& prefs() { return world->ensureSystem<PrefsStore>(); }
  std::unique_ptr<World> world;
};

TEST_F(GameManagerTest, NextLevelFollowsTheTableAndTheUnlocks) {
  struct Case {
    const char* from;
    const char* key;
    int value;  // -1: the key is missing
    const char* to;
  };
  // A stored value of exactly 1 unlocks the next level; 0, 2 and a missing key all lead to the
  // menu. "Game" needs no unlock, "Game (4)" has no successor, and a scene outside the table stays
  // where it is.
  const Case cases[] = {
      {"Game", nullptr, -1, "Game (2)"},
      {"Game (2)", "LevelUnlocked2", 1, "Game (3)"},
      {"Game (2)", "LevelUnlocked2", -1, "Menu"},
      {"Game (2)", "LevelUnlocked2", 2, "Menu"},
      {"Game (3)", "LevelUnlocked3", 1, "Game (4)"},
      {"Game (3)", "LevelUnlocked3", 0, "Menu"},
      {"Game (4)", nullptr, -1, "Menu"},
      {"Other", nullptr, -1, "Other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + (c.key ? c.key : "") + "=" + std::to_string(c.value));
    Levels levels;
    if (c.key && c.value >= 0) levels.prefs().SetInt(c.key, c.value);
    ASSERT_NE(levels.Open(c.from), nullptr);
    EXPECT_EQ(levels.After(&GameManager::NextLvl), c.to);
    // The marker is written only on the way to the menu, so moving on to another level must leave
    // the key absent.
    EXPECT_EQ(levels.prefs().HasKey("ToMenu"), std::string(c.to) == "Menu");
  }
}

TEST_F(GameManagerTest, NextLevelFromAPausedResultScreenResumes) {
  Levels levels;
  GameManager* gm = levels.Open("Game");
  gm->PauseGame();
  EXPECT_EQ(levels.After(&GameManager::NextLvl), "Game (2)");
  EXPECT_FALSE(GameManager::Paused);
  // The time scale belongs to the world, which lives on through the load. Unless NextLvl restores
  // it, the new level would start with time standing still.
  EXPECT_EQ(levels.world->time().timeScale, 1.0f);
}

TEST_F(GameManagerTest, RestartReloadsTheLevelAndMenuLeavesItsMarker) {
  Levels levels;
  GameManager* first = levels.Open("Game (3)");
  first->PauseGame();
  EXPECT_EQ(levels.After(&GameManager::Restart), "Game (3)");
  EXPECT_NE(levels.world->FindComponent<GameManager>(), nullptr);
  EXPECT_FALSE(GameManager::Paused);
  EXPECT_EQ(levels.world->time().timeScale, 1.0f);
  // `first` went away with the reloaded scene, so the new manager has to be fetched before it can
  // be paused.
  levels.world->FindComponent<GameManager>()->PauseGame();
  EXPECT_EQ(levels.After(&GameManager::ToMenu), "Menu");
  EXPECT_EQ(levels.prefs().GetInt("ToMenu"), 1);
  EXPECT_FALSE(GameManager::Paused);
}

TEST_F(GameManagerTest, PausedAndTheAdCounterSurviveASceneLoad) {
  Levels levels;
  GameManager* gm = levels.Open("Game");
  gm->ShowAd();
  gm->PauseGame();
  ASSERT_TRUE(levels.world->scenes().LoadNow("Game (2)").ok);
  // Both values are static, and a bare load does not touch them. Clearing Paused is the work of
  // Restart, NextLvl and ToMenu, not of the scene change itself.
  EXPECT_TRUE(GameManager::Paused);
  EXPECT_EQ(GameManager::AdsCounter, 1);
}

}  // namespace
}  // namespace ka
