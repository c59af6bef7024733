#pragma once
// The persistent key/value store of the game: named 32-bit integers and strings in one SQLite
// file. Reads see every write at once; writes reach the disk only at Save (one transaction for
// everything pending) or when the store is destroyed on a clean exit.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/subsystem.h"

struct sqlite3;

namespace ka {

class World;

/// Folder of the game's saved data: $XDG_DATA_HOME/knockabout/, else ~/.local/share/knockabout/.
std::string DefaultDataDir();

class PrefsStore : public Subsystem {
 public:
  /// A store that lives in memory only (tests, and runs without a data folder).
  explicit PrefsStore(World& world);
  /// The store in `dataDir`/knockabout.db. A damaged file, or a SQLite database of another
  /// program, is moved aside (with its -wal and -shm) under a timestamped name, reported in the
  /// log, and a fresh store starts. When even a fresh file cannot be made the store works in
  /// memory and says so; it never returns null.
  ///
  /// The store holds an advisory lock on the folder (`dataDir`/knockabout.lock) for its whole
  /// life, so two games never share one save. When another process holds it, the returned store
  /// is an untouched in-memory one, nothing is logged and `otherGameRunning()` is true: the
  /// caller decides (the game quits with `otherGameMessage()`).
  static std::unique_ptr<PrefsStore> Open(World& world, const std::string& dataDir);
  ~PrefsStore() override;
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  /// The integer under `key`; `def` when the key is absent or holds a string.
  int GetInt(std::string_view key, int def = 0) const;
  /// The string under `key`; `def` when the key is absent or holds an integer.
  std::string GetString(std::string_view key, std::string_view def = "") const;
  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  /// Commits every pending change in one transaction. A failed commit keeps the changes pending
  /// (retried at the next Save) and is reported in the log.
  void Save();

  /// Whether changes are waiting for a Save.
  bool hasPendingChanges() const { return !dirty_.empty(); }
  /// The database file, or "" for an in-memory store.
  const std::string& filePath() const { return path_; }
  /// Where a damaged file was moved at open ("" when nothing was moved).
  const std::string& movedAsidePath() const { return movedAside_; }
  /// Whether another process holds the data folder's lock (this store then runs in memory).
  bool otherGameRunning() const { return otherGame_; }
  /// One line for the player: that another game runs on which folder.
  const std::string& otherGameMessage() const { return otherGameMessage_; }
  /// Whether the file could only be opened for reading: values load, saves keep nothing (said
  /// once in the log at open).
  bool readOnly() const { return readOnly_; }

 private:
  using Value = std::variant<int32_t, std::string>;
  PrefsStore(World& world, std::string path);
  bool OpenFile(std::string* whyNot);
  void CloseDb();
  bool LoadAll(std::string* whyNot);
  void MoveAside(const std::string& reason);
  /// Takes the folder's lock; false when another process holds it (`holder` says who).
  bool Lock(const std::string& dataDir, std::string& holder);

  World& world_;
  std::string path_;
  std::string movedAside_;
  sqlite3* db_ = nullptr;
  int lockFd_ = -1;
  bool otherGame_ = false;
  bool readOnly_ = false;
  std::string otherGameMessage_;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;  ///< keys written or deleted since the last Save
};

}  // namespace ka
