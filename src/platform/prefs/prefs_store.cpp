/*
 * Serves game settings from a map in memory that is filled from one SQLite table at open and
 * written back on request. Open takes the folder lock, then OpenFile checks, prepares and loads
 * the database; a failure whose text starts with "damaged:" leads to MoveAside and one more try,
 * and other failures leave a store with a null db_ that works in memory. Setters and DeleteKey
 * change values_ and note the key in dirty_, and Save turns those notes into rows. The destructor
 * saves, closes the database and only then gives up the lock.
 */
#include "platform/prefs/prefs_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/user_dirs.h"
#include "platform/core/world.h"
#include "platform/data/json_file.h"

namespace ka {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "knockabout.db";
constexpr const char* kLockName = "knockabout.lock";

/// A prepared statement that finalises itself.
class Statement {
 public:
  // On failure SQLite leaves stmt_ null and the code stays in rc_, so callers must test ok()
  // before stepping.
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  // Finalising a null statement does nothing, so a failed prepare needs no special case.
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK && stmt_; }
  int rc() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

/// Errors that mean the file is not a healthy store of ours, as opposed to a file we may not
/// touch (permissions, a full disk), which must never be moved aside.
bool IsDamage(int rc) {
  // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and
  // 267 & 0xff gives 11, which is SQLITE_CORRUPT.
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// The stamp resolves to one second, so two calls may return the same text; MoveAside handles such
// clashes itself.
std::string LocalStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// The error_code overload does not throw for a path that cannot be examined; such a path counts as
// absent.
bool Exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

}  // namespace

std::string DefaultDataDir() {
  std::string dir = UserDir("XDG_DATA_HOME", ".local/share");
  return dir.empty() ? (fs::current_path() / "knockabout-data").string() : dir;
}

PrefsStore::PrefsStore(World& world) : world_(world) {}

PrefsStore::PrefsStore(World& world, std::string path) : world_(world), path_(std::move(path)) {}

std::unique_ptr<PrefsStore> PrefsStore::Open(World& world, const std::string& dataDir) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  std::string path = (fs::path(dataDir) / kFileName).string();
  // The constructor is private, which std::make_unique could not reach.
  std::unique_ptr<PrefsStore> store(new PrefsStore(world, path));
  std::string holder;
  // The lock comes before any access to the database, so a second game neither checks nor moves a
  // file that is in use.
  if (!store->Lock(dataDir, holder)) {
    // With path_ empty and db_ still null this store behaves as a memory-only one, and lockFd_
    // stays -1, so its destructor releases nothing.
    store->path_.clear();
    store->otherGame_ = true;
    store->otherGameMessage_ = "Another Knockabout (" + holder +
                               ") is already running on the data folder " + dataDir +
                               "; quitting so that the two do not overwrite each other's progress "
                               "(use --data-dir to run a second game)";
    return store;
  }
  std::string why;
  if (store->OpenFile(&why)) return store;
  // Only damage justifies moving the file. The prefix is 8 characters long, hence substr(8) below
  // for the bare reason.
  if (store->db_ == nullptr && !why.empty() && why.rfind("damaged:", 0) == 0) {
    store->MoveAside(why.substr(8));
    std::string why2;
    // One retry only: a second failure, damage included, falls through to the memory-only store.
    if (store->OpenFile(&why2)) return store;
    why = why2;
  }
  world.log().Write("Preferences: cannot use " + path + " (" + why +
                    "); settings and progress of this run are kept in memory only");
  // The folder lock is still held here, so the data folder counts as taken even while nothing is
  // written to it.
  store->path_.clear();
  store->values_.clear();
  return store;
}

PrefsStore::~PrefsStore() {
  // A destructor must not throw; Save reports its own failures in the log.
  try {
    Save();
  } catch (...) {
  }
  CloseDb();
  // Only after the last write: the next game may open the file once the lock is free.
  if (lockFd_ >= 0) close(lockFd_);
}

bool PrefsStore::Lock(const std::string& dataDir, std::string& holder) {
  std::string lockPath = (fs::path(dataDir) / kLockName).string();
  // No O_TRUNC: opening happens before the lock is won, and truncating would wipe the process id
  // of the game that holds it.
  int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A folder we cannot write in cannot be shared either: the store itself will say what it
    // can do there.
    return true;
  }
  // LOCK_NB makes a taken lock fail at once with EWOULDBLOCK instead of blocking the start of the
  // game.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool busy = errno == EWOULDBLOCK;
    if (busy) {
      // The buffer is zeroed and one byte is held back from the read, so strtol finds a terminator
      // whatever the file contains.
      char buf[32] = {};
      ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
      long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
      holder = pid > 0 ? "process " + std::to_string(pid) : "another process";
    }
    close(fd);
    // A file system without flock cannot tell us anything; go on as before locks existed.
    return !busy;
  }
  // The holder's process id, for the message of a second game.
  std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // Only the message of a second game loses its process id.
  }
  // The lock lasts as long as this descriptor stays open; the kernel also drops it when the
  // process dies, so a crash leaves no stale lock behind.
  lockFd_ = fd;
  return true;
}

void PrefsStore::CloseDb() {
  // The v2 close tolerates statements that are still alive: the connection goes away when the last
  // one is finalised. OpenFile and LoadAll rely on this when they fail inside a Statement's scope.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// On failure db_ is null again and whyNot holds the reason, with "damaged:" in front when the file
// may be moved aside. Open depends on both.
bool PrefsStore::OpenFile(std::string* whyNot) {
  values_.clear();
  dirty_.clear();
  int rc =
      sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // The message is built before CloseDb because sqlite3_errmsg needs the open handle, which SQLite
  // usually provides even when opening failed.
  auto fail = [&](int code, const std::string& what) {
    std::string msg = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
    *whyNot = (IsDamage(code) ? "damaged:" : "") + msg;
    CloseDb();
    return false;
  };
  if (rc != SQLITE_OK) return fail(rc, "open");
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 2000);
  // SQLite falls back to read-only access when a file is write-protected, even though read and
  // write were requested, so the mode has to be asked for.
  readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
  // Until the file has proven healthy, closing must not delete its -wal and -shm companions:
  // a damaged store is moved aside whole.
  int persistWal = 1;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);

  {
    // Opening barely looks at the contents, so a file that is no database usually shows up here
    // first.
    Statement check(db_, "PRAGMA quick_check");
    if (!check.ok()) return fail(check.rc(), "quick_check");
    int step = sqlite3_step(check.get());
    if (step != SQLITE_ROW) return fail(step, "quick_check");
    const unsigned char* text = sqlite3_column_text(check.get(), 0);
    std::string result = text ? reinterpret_cast<const char*>(text) : "";
    // A healthy file yields the single row "ok"; otherwise the first row already names a problem,
    // and one is enough.
    if (result != "ok") {
      *whyNot = "damaged:quick_check reports " + result;
      CloseDb();
      return false;
    }
  }
  {
    // A database with tables of its own but none of ours belongs to another program: never
    // add our table to it.
    Statement tables(db_,
                     "SELECT count(*), coalesce(sum(name = 'prefs'), 0) FROM sqlite_master "
                     "WHERE type = 'table'");
    if (!tables.ok()) return fail(tables.rc(), "schema");
    int step = sqlite3_step(tables.get());
    if (step != SQLITE_ROW) return fail(step, "schema");
    // A new file counts 0 and 0 and passes, as does a store of ours with 1 and 1; two foreign
    // tables give 2 and 0 and are refused. The coalesce is there because sum over no rows is NULL.
    if (sqlite3_column_int64(tables.get(), 0) > 0 && sqlite3_column_int64(tables.get(), 1) == 0) {
      *whyNot = "damaged:a SQLite database of another program (it has no prefs table)";
      CloseDb();
      return false;
    }
  }
  if (!readOnly_) {
    // The journal switch takes a lock that the busy timeout does not cover; a store opened by
    // a process that is just closing may hold it for a moment.
    int step = SQLITE_BUSY;
    // At most 100 tries with 20 ms pauses, about 2 seconds; any result other than busy or locked
    // ends the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
      Statement wal(db_, "PRAGMA journal_mode=WAL");
      step = wal.ok() ? sqlite3_step(wal.get()) : wal.rc();
      if ((step & 0xff) != SQLITE_BUSY && (step & 0xff) != SQLITE_LOCKED) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (step != SQLITE_ROW) return fail(step, "journal_mode");
    char* err = nullptr;
    // The synchronous setting belongs to the connection, so it is repeated at each open. The value
    // column has no declared type and thus no affinity: a string "5" stays text and does not come
    // back as an integer.
    rc = sqlite3_exec(db_,
                      "PRAGMA synchronous=FULL;"
                      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value)",
                      nullptr, nullptr, &err);
    if (err) sqlite3_free(err);
    if (rc != SQLITE_OK) return fail(rc, "schema");
  }
  // LoadAll closes the database itself when it fails.
  if (!LoadAll(whyNot)) return false;
  if (readOnly_)
    world_.log().Write("Preferences: " + path_ +
                       " can only be read; settings and progress of this run will not be kept");
  // The file has proven healthy, so the last close may remove the -wal and -shm files again.
  persistWal = 0;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
  return true;
}

bool PrefsStore::LoadAll(std::string* whyNot) {
  Statement select(db_, "SELECT key, value FROM prefs ORDER BY key");
  if (!select.ok()) {
    // A table named prefs that lacks our columns belongs to something else: not ours to reuse.
    *whyNot = std::string("damaged:unexpected layout: ") + sqlite3_errmsg(db_);
    CloseDb();
    return false;
  }
  int step;
  while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(select.get(), 0);
    if (!k) continue;
    std::string key(reinterpret_cast<const char*>(k));
    switch (sqlite3_column_type(select.get(), 1)) {
      case SQLITE_INTEGER: {
        const int64_t v = sqlite3_column_int64(select.get(), 1);
        // An out-of-range number is left out of values_ instead of being cut to 32 bits;
        // 4294967297, for instance, would otherwise turn into 1.
        if (v < INT32_MIN || v > INT32_MAX) {
          world_.log().Write("Preferences: key \"" + json_file::EchoText(key) + "\" in " + path_ +
                             " holds " + std::to_string(v) +
                             ", which is not a 32-bit integer; it reads as its default");
          break;
        }
        values_[key] = static_cast<int32_t>(v);
        break;
      }
      case SQLITE_TEXT: {
        const unsigned char* s = sqlite3_column_text(select.get(), 1);
        // Asked after the text call, so the count is in bytes of that UTF-8 text; using it keeps
        // embedded zero bytes.
        int n = sqlite3_column_bytes(select.get(), 1);
        values_[key] = std::string(reinterpret_cast<const char*>(s), static_cast<size_t>(n));
        break;
      }
      default:
        world_.log().Write("Preferences: key \"" + json_file::EchoText(key) + "\" in " + path_ +
                           " holds neither an integer nor a text; it reads as absent");
        break;
    }
  }
  // The loop also ends on an error, so rows read until then are dropped rather than passed off as
  // the whole store.
  if (step != SQLITE_DONE) {
    std::string msg = sqlite3_errmsg(db_);
    *whyNot = (IsDamage(step) ? "damaged:read: " : "read: ") + msg;
    CloseDb();
    values_.clear();
    return false;
  }
  return true;
}

void PrefsStore::MoveAside(const std::string& reason) {
  std::string base = path_ + ".damaged-" + LocalStamp();
  std::string target = base;
  // Companion names are tested too, so no earlier rescue is overwritten; a second file in the same
  // second gets "-2".
  for (int n = 2; Exists(target) || Exists(target + "-wal") || Exists(target + "-shm"); ++n)
    target = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path_, target, ec);
  if (ec) {
    world_.log().Write("Preferences: " + path_ + " is damaged (" + reason +
                       ") and could not be moved aside: " + ec.message());
    return;
  }
  // SQLite finds a -wal file by the database's name, so the companions must follow the file and
  // not stay beside the fresh store.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ec2;
    if (Exists(path_ + suffix)) fs::rename(path_ + suffix, target + suffix, ec2);
  }
  movedAside_ = target;
  world_.log().Write("Preferences: " + path_ + " is damaged (" + reason + "); moved aside to " +
                     target + " and starting a fresh store");
}

int PrefsStore::GetInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  // Types are not converted: a stored string "12" yields def here.
  if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
  return def;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(def);
}

void PrefsStore::SetInt(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it == values_.end()) it = values_.emplace(std::string(key), Value{}).first;
  it->second = static_cast<int32_t>(value);
  // Only the key is noted; Save looks up the value, so several writes to one key cost one row.
  dirty_.emplace(key);
}

void PrefsStore::SetString(std::string_view key, std::string value) {
  auto it = values_.find(key);
  if (it == values_.end()) it = values_.emplace(std::string(key), Value{}).first;
  it->second = std::move(value);
  dirty_.emplace(key);
}

bool PrefsStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void PrefsStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  // A key in dirty_ but missing from values_ is what Save reads as a deletion.
  dirty_.emplace(key);
}

void PrefsStore::Save() {
  if (dirty_.empty()) return;
  // A read-only file was reported once at open; every save would only fail again.
  if (!db_ || readOnly_) {
    // Dropping the notes leaves values_ intact, so reads in this run still see the changes.
    dirty_.clear();
    return;
  }
  auto report = [&](const char* what) {
    world_.log().Write(std::string("Preferences: saving to ") + path_ + " failed (" + what + ": " +
                       sqlite3_errmsg(db_) + "); the changes stay pending");
  };
  // IMMEDIATE takes the write lock up front, so a conflict with another connection appears before
  // any row is touched.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    report("begin");
    return;
  }
  bool ok = true;
  {
    // This inner scope finalises both statements before the transaction is ended below.
    Statement upsert(db_,
                     "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    Statement erase(db_, "DELETE FROM prefs WHERE key = ?1");
    ok = upsert.ok() && erase.ok();
    for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
      const std::string& key = *it;
      auto v = values_.find(key);
      sqlite3_stmt* s = v == values_.end() ? erase.get() : upsert.get();
      // A statement has to be reset before it can be bound again for the next key.
      sqlite3_reset(s);
      // SQLITE_STATIC makes SQLite use the bytes in place; they belong to dirty_ and values_,
      // which must not change during this loop.
      sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (v != values_.end()) {
        if (auto* i = std::get_if<int32_t>(&v->second))
          sqlite3_bind_int64(s, 2, *i);
        else {
          const std::string& str = std::get<std::string>(v->second);
          sqlite3_bind_text(s, 2, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
        }
      }
      ok = sqlite3_step(s) == SQLITE_DONE;
    }
  }
  if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
    dirty_.clear();
    return;
  }
  // Reported before the rollback, which would replace SQLite's last error message. dirty_ is kept,
  // so the next Save tries everything again.
  report(ok ? "commit" : "write");
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace ka
