#pragma once
// The record of one match, kept beside the level: every knock-out (who, by whom, how), the result
// and when it came, and what looked wrong on the way (a non-finite position, a fighter stuck while
// its brain wants to walk, one left where no goal can be walked to, a fighter or body outside the
// arena that nothing caught). The headless run prints it as its summary; the match soak reads it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/subsystem.h"

namespace ka {

class World;
class Player;
class PhysicsBody;
class GameManager;
class SceneObject;

/// How a knock-out came about, from the hit kind and the hitter that `Player::Death` receives.
enum class KnockOutHow { Blow, Throw, Blast, KillVolume, Car, Other };
const char* KnockOutHowName(KnockOutHow how);
KnockOutHow KnockOutHowOf(const SceneObject* whoHit, int typeHit);

struct KnockOutEntry {
  float time = 0;  ///< game clock
  std::string victim;
  bool victimHuman = false;
  int livesLeft = 0;
  /// The fighter the knock-out is credited to (the striker, or the thrower of a prop), if any.
  std::string by;
  bool byHuman = false;
  KnockOutHow how = KnockOutHow::Other;
};

struct MatchAnomaly {
  float time = 0;
  std::string kind;  ///< "non-finite", "stuck", "marooned", "escaped", "lost body"
  std::string who;
  Vec3 at;
};

class MatchRecord : public Subsystem {
 public:
  explicit MatchRecord(World& world);

  int Order() const override { return 100; }
  void SceneLoaded(World& world) override;
  void EndFrame(World& world) override;

  /// One knock-out; `Player::Death` calls it once per life taken.
  void KnockOut(const Player& victim, const SceneObject* whoHit, int typeHit);

  const std::vector<KnockOutEntry>& knockOuts() const { return knockOuts_; }
  const std::vector<MatchAnomaly>& anomalies() const { return anomalies_; }
  /// The loaded scene is a level (it has a match manager).
  bool hasMatch() const { return static_cast<bool>(manager_); }
  /// "win", "lose", or "" while the match runs.
  const std::string& result() const { return result_; }
  /// Game clock when the result was given.
  float resultTime() const { return resultTime_; }
  /// Coins added to the saved balance since the level loaded.
  int coinsPaid() const;

  /// The JSON members of the headless summary (without braces).
  std::string SummaryJson() const;

  /// A hash of the world's state: every live object's name, activity and pose, every fighter's
  /// health, stamina, lives and flags, and the random generator's position.
  static uint64_t StateHash(World& world);

 private:
  struct Watch {
    Ref<Player> fighter;
    Vec3 anchor;
    float anchorTime = 0;
    float outsideSince = -1;
    float cutOffSince = -1;
    bool reportedStuck = false;
    bool reportedMarooned = false;
    bool reportedEscape = false;
  };
  struct BodyWatch {
    Ref<PhysicsBody> body;
    float outsideSince = -1;
    bool reported = false;
  };
  void Check(World& world);
  bool Outside(Vec3 p) const;
  void Report(const char* kind, const SceneObject& who, Vec3 at);

  World& world_;
  std::vector<KnockOutEntry> knockOuts_;
  std::vector<MatchAnomaly> anomalies_;
  std::vector<Watch> fighters_;
  std::vector<BodyWatch> bodies_;
  Ref<GameManager> manager_;
  std::string result_;
  float resultTime_ = -1;
  float nextCheck_ = 0;
  int coinsAtLoad_ = 0;
  bool haveBounds_ = false;
  Vec3 boundsMin_, boundsMax_;
};

}  // namespace ka
