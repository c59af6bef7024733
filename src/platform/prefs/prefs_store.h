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
  /// The store in `dataDir`/knockabout.db. A damaged file is moved aside (with its -wal and -shm)
  /// under a timestamped name, reported in the log, and a fresh store starts. When even a fresh
  /// file cannot be made the store works in memory and says so; it never returns null.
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

 private:
  using Value = std::variant<int32_t, std::string>;
  PrefsStore(World& world, std::string path);
  bool OpenFile(std::string* whyNot);
  void CloseDb();
  bool LoadAll(std::string* whyNot);
  void MoveAside(const std::string& reason);

  World& world_;
  std::string path_;
  std::string movedAside_;
  sqlite3* db_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;  ///< keys written or deleted since the last Save
};

}  // namespace ka
