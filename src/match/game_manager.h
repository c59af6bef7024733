#pragma once
// The match manager of a level: counts the AI fighters still in play, ends the match as a win or a
// loss, shows the result screen with the match's coin figures, pays the win reward, decides which
// result screens show an interstitial, pauses and resumes the game, picks the level's music, and
// leaves the level for the next one, the same one again or the menu. It also freezes and releases
// every fighter around the start countdown (through StartTimer).
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ka {

template <class T>
class TypeBuilder;
class Player;
class Text;

class GameManager : public Component {
 public:
  /// AI fighters still in play.
  int EnemiesCount = 0;
  /// Knock-outs of AI fighters scored by the human in this match, one per life taken.
  int KilledEnemies = 0;
  Ref<Text> WinRewardText;
  Ref<Text> KilledEnemiesText;
  /// The total coins of the match.
  Ref<Text> RewardText;
  /// The reward per kill.
  Ref<Text> KillRewardText;
  /// The fighters found by the last freeze or release (a record only).
  std::vector<Ref<Player>> Characters;
  /// The result screen; inactive during play.
  Ref<SceneObject> WinLoseScreen;
  Ref<SceneObject> PauseMenu;
  /// Result captions: [0] win, [1] lose.
  std::vector<Ref<SceneObject>> WinLoseText;
  /// True while the pause screen is up; one value for the whole process, kept across scene loads.
  static inline bool Paused = false;
  /// The on-screen pause button (hidden in keyboard-and-mouse mode).
  Ref<SceneObject> PauseBtn;
  /// The level's music objects; only `Music[MusicIndex]` is active once the match runs.
  std::vector<Ref<SceneObject>> Music;
  int MusicIndex = 0;
  /// Parts of the result screen; [0] is the win-reward row, hidden on a loss.
  std::vector<Ref<SceneObject>> ResultsInWinLoseScr;
  /// The group named "Characters" holding the AI fighters, looked up at start.
  Ref<SceneObject> EnemiesRoot;
  float timerForCheckEnemy = 0;
  /// Result screens seen since the last interstitial; one value for the whole process.
  static inline int AdsCounter = 0;

  void Start() override;
  void Update() override;

  /// Recounts the AI fighters on active objects that are not dead.
  void CheckEnemiesCount();
  /// One step of the periodic re-check (every 5 s of game time).
  void CheckEnemiesConstantly();
  void EnemyEliminated();
  /// The first result of a match stands: a later Win or Lose in the same match does nothing.
  void Win();
  void Lose();
  /// Counts result screens; every second one shows an interstitial.
  void ShowAd();
  void MusicSelect();
  void MusicPlay();
  /// Freezes every fighter on an active object (mover off, AI off).
  void StopCharacters();
  /// Recounts enemies, releases every fighter and starts the music.
  void StartCharacter();
  void PauseGame();
  void ResumeGame();
  void NextLvl();
  void Restart();
  void ToMenu();

  /// Whether Win or Lose already decided this match.
  bool resultGiven() const { return resultGiven_; }

  static void Reflect(TypeBuilder<GameManager>& t);

 private:
  /// Shows the result screen with caption `WLText` after 3 s, then counts the ad.
  Routine WinLoseDelay(Ref<SceneObject> WLText);
  void SetText(const Ref<Text>& label, const std::string& text);
  /// Gathers the active fighters into `Characters` and switches their movers (and the AI's
  /// brains) on or off.
  void SwitchCharacters(bool on);

  /// The ad holder and its interstitial placement, when the loaded scenes have one.
  Ref<Component> AdController;
  Ref<Component> AdsInterstitial;
  bool resultGiven_ = false;
};

}  // namespace ka
