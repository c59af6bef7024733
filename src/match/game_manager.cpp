/*
 * Runs a match from the release of the fighters to the scene change that leaves it. StartCharacter
 * counts the enemies and enables the fighters; eliminations and the periodic re-check then bring
 * the count to zero and call Win. Win and Lose share the resultGiven_ latch, fill the labels and
 * start WinLoseDelay, which ends in the ad counter. Pausing acts on the world's time scale, so
 * each way out of the level goes through ResumeGame first. Paused and AdsCounter are static and
 * outlive a scene load, while the choice of music is carried over in the preferences.
 */
#include "match/game_manager.h"

#include <string>

#include "ai/ai_character_control.h"
#include "economy/rewards.h"
#include "economy/saved_keys.h"
#include "economy/saved_progress.h"
#include "fighters/player.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"
#include "platform/input/input_system.h"
#include "platform/physics/capsule_mover.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/text.h"

namespace ka {

namespace {

PrefsStore& Prefs(World& w) {
  return w.ensureSystem<PrefsStore>();
}

// An empty reference is skipped, so callers can pass unassigned scene fields without testing them.
void SetActive(const Ref<SceneObject>& o, bool active) {
  if (o) o->SetActive(active);
}

/// The first component registered as `typeName` in the loaded scenes (inactive objects too).
Component* FindByTypeName(const World& world, std::string_view typeName) {
  Component* found = nullptr;
  world.ForEachObject(
      [&](SceneObject& o) {
        // The walk goes on after a match, so later objects must return at once; that keeps the
        // first match.
        if (found) return;
        for (auto& c : o.components())
          if (c->typeName() == typeName) {
            found = c.get();
            return;
          }
      },
      true);
  return found;
}

// Uses the player's own reference when it is set and searches the object otherwise. The result may
// still be null, so callers test it.
CapsuleMover* MoverOf(Player& p) {
  if (p.m_controller) return p.m_controller.get();
  return p.object().GetComponent<CapsuleMover>();
}

AICharacterControl* BrainOf(Player& p) {
  if (p.m_AiCharacterControl) return p.m_AiCharacterControl.get();
  return p.object().GetComponent<AICharacterControl>();
}

}  // namespace

void GameManager::Start() {
  if (Component* ads = FindByTypeName(world(), "AdsController")) {
    AdController = ads;
    // The interstitial is looked for only on the object that holds the AdsController. Without one,
    // AdsInterstitial stays empty and ShowAd just keeps its count.
    for (auto& c : ads->object().components())
      if (c->typeName() == "AdsInterstitial") {
        AdsInterstitial = c.get();
        break;
      }
  }
  EnemiesRoot = world().FindByName("Characters", true);
  CheckEnemiesCount();
  MusicSelect();
  if (Player::PcControls) SetActive(PauseBtn, false);
  Log("AdsCounter is " + std::to_string(AdsCounter));
}

void GameManager::Update() {
  auto* input = world().system<InputSystem>();
  if (input && input->GetKeyDown(Key::Escape)) {
    if (Paused)
      ResumeGame();
    else
      PauseGame();
  }
}

void GameManager::CheckEnemiesCount() {
  int count = 0;
  for (const Player* p : world().FindComponents<Player>())
    if (!p->Controlable && !p->Dead) ++count;
  EnemiesCount = count;
}

void GameManager::CheckEnemiesConstantly() {
  // While the group is missing or switched off the timer stands still, keeping the time gathered
  // so far.
  if (!EnemiesRoot || !EnemiesRoot->activeSelf()) return;
  timerForCheckEnemy += world().time().deltaTime;
  if (timerForCheckEnemy < 5.0f) return;
  // Restarting from zero drops the overshoot: 4.99 s plus a frame of 0.02 s gives 5.01, and the
  // next interval starts at 0, not 0.01.
  timerForCheckEnemy = 0;
  // Replaces the running count with a real one, which corrects any drift left by the decrements in
  // EnemyEliminated.
  CheckEnemiesCount();
  Log("EnemiesCount is " + std::to_string(EnemiesCount));
  if (EnemiesCount <= 0) Win();
}

void GameManager::EnemyEliminated() {
  // Call once per fighter that is out: the count drops without looking at the fighters, so from 2
  // the second call wins the match.
  EnemiesCount -= 1;
  if (EnemiesCount <= 0) Win();
}

void GameManager::SetText(const Ref<Text>& label, const std::string& text) {
  if (label) label->SetText(text);
}

void GameManager::Win() {
  // A loss followed by the last AI's elimination, a count taken below zero or a re-check after
  // the win would otherwise show a second caption and pay again.
  if (resultGiven_) return;
  resultGiven_ = true;
  // A missing caption entry becomes an empty reference, and the result screen then appears without
  // a caption.
  StartRoutine(WinLoseDelay(WinLoseText.size() > 0 ? WinLoseText[0] : Ref<SceneObject>()));
  SetText(WinRewardText, std::to_string(rewards::WinReward));
  SetText(KilledEnemiesText, std::to_string(KilledEnemies));
  SetText(KillRewardText, "x" + std::to_string(rewards::KillReward));
  SetText(RewardText,
          "+" + std::to_string(rewards::WinReward + KilledEnemies * rewards::KillReward));
  // Credits the win part only. The label above also includes the knock-out part, which is not paid
  // here.
  AddCoins(Prefs(world()), rewards::WinReward);
}

void GameManager::Lose() {
  if (resultGiven_) return;
  resultGiven_ = true;
  if (!ResultsInWinLoseScr.empty()) SetActive(ResultsInWinLoseScr[0], false);
  SetText(WinRewardText, "0");
  SetText(KilledEnemiesText, std::to_string(KilledEnemies));
  SetText(KillRewardText, "x" + std::to_string(rewards::KillReward));
  // With 2 knock-outs this shows twice KillReward; no coins are credited on this path.
  SetText(RewardText, "+" + std::to_string(KilledEnemies * rewards::KillReward));
  StartRoutine(WinLoseDelay(WinLoseText.size() > 1 ? WinLoseText[1] : Ref<SceneObject>()));
}

// The caption is taken by value because the routine outlives the call that starts it; a reference
// to the caller's temporary would dangle after the first wait.
Routine GameManager::WinLoseDelay(Ref<SceneObject> WLText) {
  PrefsStore& prefs = Prefs(world());
  // Written once, by the first match to end, won or lost; an existing value is left as it is.
  if (!prefs.HasKey(keys::kLevelProgres)) {
    prefs.SetInt(keys::kLevelProgres, 1);
    prefs.Save();
  }
  co_await Wait(3.0f);
  SetActive(WinLoseScreen, true);
  // All captions go off before the chosen one goes on. The other order would hide the chosen one
  // again.
  for (auto& caption : WinLoseText) SetActive(caption, false);
  SetActive(WLText, true);
  if (Player::PcControls) {
    auto& input = world().ensureSystem<InputSystem>();
    input.setCursorLocked(false);
    input.setCursorVisible(true);
  }
  co_await Wait(1.0f);
  ShowAd();
}

void GameManager::ShowAd() {
  // From 0, the first result only raises the counter to 1; the second finds 1, resets it and shows
  // the ad.
  if (AdsCounter >= 1) {
    AdsCounter = 0;
    if (AdsInterstitial) world().registry().Invoke(*AdsInterstitial, "ShowAd");
    Log("Ad showed");
  } else {
    AdsCounter += 1;
  }
}

void GameManager::MusicSelect() {
  std::string_view key;
  const std::string& scene = world().scenes().activeName();
  if (scene == "Game")
    key = keys::kMusicLvl;
  else if (scene == "Game (1)")
    key = keys::kMusicLvl1;
  else
    return;
  PrefsStore& prefs = Prefs(world());
  // Read before the toggle, so this match uses the stored value and the change concerns the next
  // load. A missing key gives entry 0. Scenes without a key returned earlier and keep the index
  // from their data.
  MusicIndex = prefs.GetInt(key, 0) != 0 ? 1 : 0;
  ToggleKey(prefs, key);
}

void GameManager::MusicPlay() {
  for (auto& m : Music) SetActive(m, false);
  // A designer index past the list plays nothing rather than reading outside it.
  if (MusicIndex >= 0 && MusicIndex < static_cast<int>(Music.size()))
    SetActive(Music[static_cast<size_t>(MusicIndex)], true);
}

void GameManager::SwitchCharacters(bool on) {
  const std::vector<Player*> found = world().FindComponents<Player>();
  Characters.assign(found.begin(), found.end());
  for (auto& ref : Characters) {
    Player& p = *ref;
    if (auto* mover = MoverOf(p)) mover->setEnabled(on);
    // For the human only the mover is switched; a brain on that object is left alone.
    if (!p.Controlable)
      if (auto* brain = BrainOf(p)) brain->setEnabled(on);
  }
}

void GameManager::StopCharacters() {
  SwitchCharacters(false);
}

void GameManager::StartCharacter() {
  // Only sets the number. A count of zero does not win here; that is left to the re-check or an
  // elimination.
  CheckEnemiesCount();
  SwitchCharacters(true);
  MusicPlay();
}

void GameManager::PauseGame() {
  Paused = true;
  SetActive(PauseMenu, true);
  world().time().timeScale = 0;
  auto& input = world().ensureSystem<InputSystem>();
  input.setCursorLocked(false);
  input.setCursorVisible(true);
}

void GameManager::ResumeGame() {
  Paused = false;
  // Sets 1 rather than restoring an earlier scale, so any other scale in force is replaced too.
  world().time().timeScale = 1;
  SetActive(PauseMenu, false);
}

void GameManager::NextLvl() {
  // The result screen can be paused (Escape, or the pause button before it appeared); loading
  // the next level frozen at time scale 0, with its own pause screen hidden, would leave a touch
  // player no way out.
  ResumeGame();
  PrefsStore& prefs = Prefs(world());
  const std::string scene = world().scenes().activeName();
  // Level 2 opens without a condition. After that the key for level n guards "Game (n+1)":
  // LevelUnlocked(2) must be 1 to enter "Game (3)", otherwise the menu loads.
  if (scene == "Game") {
    world().scenes().Load("Game (2)");
  } else if (scene == "Game (2)") {
    if (prefs.GetInt(keys::LevelUnlocked(2), 0) == 1)
      world().scenes().Load("Game (3)");
    else
      ToMenu();
  } else if (scene == "Game (3)") {
    if (prefs.GetInt(keys::LevelUnlocked(3), 0) == 1)
      world().scenes().Load("Game (4)");
    else
      ToMenu();
  } else if (scene == "Game (4)") {
    ToMenu();
  }
}

void GameManager::ToMenu() {
  ResumeGame();
  // Set before the load is requested, so the flag is in place when the menu scene starts.
  Prefs(world()).SetInt(keys::kToMenu, 1);
  world().scenes().Load("Menu");
}

void GameManager::Restart() {
  ResumeGame();
  world().scenes().Load(world().scenes().activeIndex());
}

void GameManager::Reflect(TypeBuilder<GameManager>& t) {
  using G = GameManager;
  t.Field("EnemiesCount", &G::EnemiesCount)
      .Field("KilledEnemies", &G::KilledEnemies)
      .Field("WinRewardText", &G::WinRewardText)
      .Field("KilledEnemiesText", &G::KilledEnemiesText)
      .Field("RewardText", &G::RewardText)
      .Field("KillRewardText", &G::KillRewardText)
      .Field("WinLoseScreen", &G::WinLoseScreen)
      .Field("PauseMenu", &G::PauseMenu)
      .Field("WinLoseText", &G::WinLoseText)
      .Field("PauseBtn", &G::PauseBtn)
      .Field("Music", &G::Music)
      .Field("MusicIndex", &G::MusicIndex)
      .Field("ResultsInWinLoseScr", &G::ResultsInWinLoseScr)
      // Found or kept by the manager itself; listed for debug printing and tools.
      .Field("Characters", &G::Characters)
      .Field("EnemiesRoot", &G::EnemiesRoot)
      .Field("timerForCheckEnemy", &G::timerForCheckEnemy);
  // Operations are found by these strings, as UI bindings do, so renaming one breaks the scene
  // data that names it.
  t.Op("CheckEnemiesCount", &G::CheckEnemiesCount)
      .Op("CheckEnemiesConstantly", &G::CheckEnemiesConstantly)
      .Op("EnemyEliminated", &G::EnemyEliminated)
      .Op("Win", &G::Win)
      .Op("Lose", &G::Lose)
      .Op("ShowAd", &G::ShowAd)
      .Op("MusicSelect", &G::MusicSelect)
      .Op("MusicPlay", &G::MusicPlay)
      .Op("StopCharacters", &G::StopCharacters)
      .Op("StartCharacter", &G::StartCharacter)
      .Op("PauseGame", &G::PauseGame)
      .Op("ResumeGame", &G::ResumeGame)
      .Op("NextLvl", &G::NextLvl)
      .Op("Restart", &G::Restart)
      .Op("ToMenu", &G::ToMenu);
}

}  // namespace ka
