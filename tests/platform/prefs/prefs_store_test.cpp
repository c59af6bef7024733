/*
 * Tests the preference store from reads and writes in memory to files that outlive a killed
 * process. A written value is visible in the live store at once and reaches the SQLite file at
 * Save or when the store is destroyed; the tests check this by opening another store on the folder
 * once the first is gone. Crash tests write in a forked child that ends by SIGKILL, so no
 * destructor can flush. Others hand over damaged or foreign files and an unusable folder, where
 * the old bytes must survive and the store must still work.
 */
#include "platform/prefs/prefs_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testkit/test_world.h"

namespace ka {
namespace {

namespace fs = std::filesystem;

/// A fresh folder per test, removed afterwards.
class PrefsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X characters in place, which is why this is an array and not a pointer
    // to a literal.
    char tmpl[] = "/tmp/ka_prefs_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // The error code overload does not throw, so a failed clean-up cannot end the run.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string db() const { return dir_ + "/knockabout.db"; }
  std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(prefix, 0) == 0)
        out.push_back(e.path().filename().string());
    // Directory order is unspecified. Sorted, a database comes before its own -wal and -shm files,
    // so callers can take the first entry as the database.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string dir_;
  testing::TestWorld tw_;
};

TEST(PrefsStoreMemory, ReadsDefaultsAndTypedValues) {
  testing::TestWorld tw;
  // Built from the world alone, without a folder, so this store lives in memory.
  PrefsStore s(tw.world());
  EXPECT_EQ(s.GetInt("Coins"), 0);
  EXPECT_EQ(s.GetInt("Coins", 100), 100);
  EXPECT_EQ(s.GetString("GetRewardTime"), "");
  EXPECT_EQ(s.GetString("GetRewardTime", "x"), "x");
  EXPECT_FALSE(s.HasKey("Coins"));

  s.SetInt("Coins", -7);
  s.SetString("Stamp", "1/2/2026 10:00:00 AM");
  EXPECT_TRUE(s.HasKey("Coins"));
  EXPECT_EQ(s.GetInt("Coins", 100), -7);
  EXPECT_EQ(s.GetString("Stamp"), "1/2/2026 10:00:00 AM");
  // A key read as the other type reads as the default rather than a reinterpretation.
  EXPECT_EQ(s.GetInt("Stamp", 5), 5);
  EXPECT_EQ(s.GetString("Coins", "none"), "none");

  // Writing the other type replaces the value and its type: the old -7 must not show through as an
  // integer.
  s.SetString("Coins", "now text");
  EXPECT_EQ(s.GetInt("Coins", 3), 3);
  EXPECT_EQ(s.GetString("Coins"), "now text");

  s.DeleteKey("Coins");
  EXPECT_FALSE(s.HasKey("Coins"));
  EXPECT_EQ(s.GetInt("Coins", 100), 100);
  // Deleting a key that was never set does nothing, and in particular does not create it.
  s.DeleteKey("NeverThere");
  EXPECT_FALSE(s.HasKey("NeverThere"));
}

TEST(PrefsStoreMemory, ExtremeIntegersAndEmptyStringsSurvive) {
  testing::TestWorld tw;
  PrefsStore s(tw.world());
  s.SetInt("min", INT32_MIN);
  s.SetInt("max", INT32_MAX);
  s.SetString("empty", "");
  EXPECT_EQ(s.GetInt("min"), INT32_MIN);
  EXPECT_EQ(s.GetInt("max"), INT32_MAX);
  // An empty string is a stored value and not a missing key, so the default d must not come back.
  EXPECT_TRUE(s.HasKey("empty"));
  EXPECT_EQ(s.GetString("empty", "d"), "");
}

TEST_F(PrefsFileTest, SavedValuesComeBackAndUnsavedOnesAreHeldUntilExit) {
  {
    auto s = PrefsStore::Open(tw_.world(), dir_);
    ASSERT_EQ(s->filePath(), db());
    s->SetInt("Coins", 140);
    s->SetString("BuyedCharacters", "{\"CharactersPurchased\":[true]}");
    s->SetString("Unicode", "Привет 日本");
    EXPECT_TRUE(s->hasPendingChanges());
    s->Save();
    EXPECT_FALSE(s->hasPendingChanges());
    // Write-ahead logging: commits go to the -wal file first, so a crash mid-write cannot tear
    // the main file.
    EXPECT_TRUE(fs::exists(db() + "-wal"));
    s->SetInt("Shadows", 1);  // pending, kept by the clean exit below
    // Deletions are held back like writes and reach the file on the same clean exit.
    s->DeleteKey("Unicode");
  }
  // The block above has destroyed the first store, which wrote out its pending changes and freed
  // the folder for this one.
  auto s = PrefsStore::Open(tw_.world(), dir_);
  EXPECT_EQ(s->GetInt("Coins"), 140);
  EXPECT_EQ(s->GetString("BuyedCharacters"), "{\"CharactersPurchased\":[true]}");
  EXPECT_EQ(s->GetInt("Shadows"), 1);
  EXPECT_FALSE(s->HasKey("Unicode"));
  // A file that was closed properly must not be taken for a damaged one.
  EXPECT_TRUE(s->movedAsidePath().empty());
}

// Three levels are absent here, so creating just the last folder would not be enough.
TEST_F(PrefsFileTest, OpenCreatesMissingFolders) {
  std::string nested = dir_ + "/a/b/knockabout";
  {
    auto s = PrefsStore::Open(tw_.world(), nested);
    s->SetInt("x", 1);
    s->Save();
  }
  EXPECT_TRUE(fs::exists(nested + "/knockabout.db"));
  EXPECT_EQ(PrefsStore::Open(tw_.world(), nested)->GetInt("x"), 1);
}

/// Runs `body` in a child process, which must kill itself with SIGKILL before any clean exit.
template <class F>
void RunAndKill(F body) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    body();
    // A backstop for a body that returns. The tests raise the signal inside body, because
    // returning would destroy their local store and flush what they want to see lost.
    raise(SIGKILL);
    _exit(3);  // not reached
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // An ordinary exit means the child never got to the kill, and what the caller checks next would
  // prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
}

TEST_F(PrefsFileTest, WritesWithoutSaveAreLostWhenTheProcessDies) {
  std::string dir = dir_;
  RunAndKill([dir] {
    testing::TestWorld tw;
    auto s = PrefsStore::Open(tw.world(), dir);
    s->SetInt("flushed", 1);
    s->Save();
    s->SetInt("held", 2);
    // Overwrites a value that is already on disk: after the kill the saved 1 must come back, not
    // 99.
    s->SetInt("flushed", 99);
    raise(SIGKILL);  // while the store is alive: no clean exit
  });
  auto s = PrefsStore::Open(tw_.world(), dir_);
  EXPECT_EQ(s->GetInt("flushed"), 1);
  EXPECT_FALSE(s->HasKey("held"));
}

TEST_F(PrefsFileTest, OneSaveCommitsAllPendingChangesTogether) {
  std::string dir = dir_;
  RunAndKill([dir] {
    testing::TestWorld tw;
    auto s = PrefsStore::Open(tw.world(), dir);
    s->SetInt("a", 1);
    s->SetInt("b", 1);
    s->Save();
    // The second save mixes an update, a deletion and a new key. After the kill all three must be
    // there: a is 2, b is gone and c is three.
    s->SetInt("a", 2);
    s->DeleteKey("b");
    s->SetString("c", "three");
    s->Save();
    s->SetString("c", "four");  // not saved: must not appear
    raise(SIGKILL);
  });
  auto s = PrefsStore::Open(tw_.world(), dir_);
  EXPECT_EQ(s->GetInt("a"), 2);
  EXPECT_FALSE(s->HasKey("b"));
  EXPECT_EQ(s->GetString("c"), "three");
}

TEST_F(PrefsFileTest, KillDuringAFlushLoopKeepsEveryFlushedWrite) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    testing::TestWorld tw;
    auto s = PrefsStore::Open(tw.world(), dir_);
    // Has no exit of its own; the parent's kill ends it, at whatever point the loop has reached.
    for (int i = 1;; ++i) {
      s->SetInt("counter", i);
      s->SetString("text", "value " + std::to_string(i));
      s->SetInt("pending-only", i);  // overwritten below before the next save
      s->Save();
      // Left pending on purpose. Saved values are positive, so a negative one in the file would
      // betray a write that was never saved.
      s->SetInt("pending-only", -i);
      // Reported only after the save returned: the parent may count on it.
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(2);
    }
  }
  // With the parent's copy closed, the child's is the last write end, and its death ends the reads
  // below.
  close(fds[1]);
  int last = 0, got = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  // Reading during the 400 ms also keeps the pipe from filling up, which would stall the child in
  // its write.
  while (std::chrono::steady_clock::now() < until && read(fds[0], &got, sizeof got) == sizeof got)
    last = got;
  // Reports sent before the kill may still sit in the pipe. They are drained next, so that last is
  // the highest number the child managed to send.
  kill(pid, SIGKILL);
  while (read(fds[0], &got, sizeof got) == sizeof got) last = got;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // Without a single reported save the checks below would hold for an empty store too.
  ASSERT_GT(last, 0);

  auto s = PrefsStore::Open(tw_.world(), dir_);
  EXPECT_TRUE(s->movedAsidePath().empty()) << "a killed writer must not leave a damaged file";
  int counter = s->GetInt("counter");
  // The child may have finished one more save than it could report.
  EXPECT_GE(counter, last);
  // If the kill falls between save 57 and its report, last is 56 and the file holds 57. It cannot
  // be further ahead, because each report precedes the next save.
  EXPECT_LE(counter, last + 1);
  // The keys of one save travel together.
  EXPECT_EQ(s->GetString("text"), "value " + std::to_string(counter));
  EXPECT_EQ(s->GetInt("pending-only"), counter);
}

TEST_F(PrefsFileTest, DamagedFileIsMovedAsideWithCompanionsAndAFreshStoreStarts) {
  const std::string garbage(8192, 'Z');
  {
    // Each stream is a temporary, so its file is written and closed at the end of the statement,
    // before the store opens it.
    std::ofstream(db(), std::ios::binary) << garbage;
    std::ofstream(db() + "-wal", std::ios::binary) << "wal bytes";
    std::ofstream(db() + "-shm", std::ios::binary) << "shm bytes";
  }
  auto s = PrefsStore::Open(tw_.world(), dir_);
  ASSERT_FALSE(s->movedAsidePath().empty());
  EXPECT_EQ(s->filePath(), db()) << "the fresh store must still be on disk";
  EXPECT_FALSE(s->HasKey("Coins"));
  EXPECT_TRUE(tw_->log().Contains("damaged"));
  // The log must name the new path, as that is how a user can find the old data again.
  EXPECT_TRUE(tw_->log().Contains(s->movedAsidePath()));

  // Nothing of the damaged file was overwritten: its bytes are all in the moved copy.
  std::ifstream moved(s->movedAsidePath(), std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(moved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, garbage);
  // The companions have to go along: a -wal left behind would lie next to a fresh database it does
  // not belong to.
  EXPECT_TRUE(fs::exists(s->movedAsidePath() + "-wal"));
  EXPECT_TRUE(fs::exists(s->movedAsidePath() + "-shm"));
  // rfind with position 0 looks at the start only, so this is a test for the prefix; what follows
  // it is left open.
  EXPECT_EQ(fs::path(s->movedAsidePath()).filename().string().rfind("knockabout.db.damaged-", 0),
            0u);

  s->SetInt("Coins", 5);
  s->Save();
  s.reset();
  EXPECT_EQ(PrefsStore::Open(tw_.world(), dir_)->GetInt("Coins"), 5);
}

TEST_F(PrefsFileTest, SecondDamageInTheSameSecondGetsItsOwnName) {
  for (int round = 0; round < 2; ++round) {
    // Round 0 writes a file of A, round 1 one of B over the fresh database the first round left.
    // If both were moved to the same name, one would be lost and the count below would be 1.
    std::ofstream(db(), std::ios::binary | std::ios::trunc) << std::string(4096, char('A' + round));
    auto s = PrefsStore::Open(tw_.world(), dir_);
    ASSERT_FALSE(s->movedAsidePath().empty());
  }
  auto moved = FilesStartingWith("knockabout.db.damaged-");
  EXPECT_EQ(moved.size(), 2u);
}

TEST_F(PrefsFileTest, ForeignTableLayoutCountsAsDamage) {
  // A healthy SQLite file whose table named like ours has another layout.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &raw), SQLITE_OK);
  // The table has the expected name but a single column called other, so looking for the name
  // alone would accept it.
  ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE prefs(other TEXT); INSERT INTO prefs VALUES('keep')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closed before the store opens the folder, so the insert is complete and no foreign connection
  // stays on the file.
  sqlite3_close(raw);

  auto s = PrefsStore::Open(tw_.world(), dir_);
  ASSERT_FALSE(s->movedAsidePath().empty());
  s->SetInt("k", 1);
  s->Save();
  s.reset();
  EXPECT_EQ(PrefsStore::Open(tw_.world(), dir_)->GetInt("k"), 1);

  // The foreign data is intact in the moved file.
  auto moved = FilesStartingWith("knockabout.db.damaged-");
  ASSERT_FALSE(moved.empty());
  ASSERT_EQ(sqlite3_open((dir_ + "/" + moved[0]).c_str(), &raw), SQLITE_OK);
  std::string other;
  // SQLite calls the function once for each row and passes &other as its first argument; returning
  // 0 tells it to carry on.
  sqlite3_exec(
      raw, "SELECT other FROM prefs",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0];
        return 0;
      },
      &other, nullptr);
  sqlite3_close(raw);
  EXPECT_EQ(other, "keep");
}

TEST_F(PrefsFileTest, UnusableFolderFallsBackToMemoryWithoutTouchingAnything) {
  // A plain file at this path keeps the folder from being created even for root, whom permissions
  // would not stop.
  std::string blocker = dir_ + "/not-a-folder";
  std::ofstream(blocker) << "a file where the data folder should be";
  auto s = PrefsStore::Open(tw_.world(), blocker);
  EXPECT_TRUE(s->filePath().empty());
  EXPECT_TRUE(tw_->log().Contains("memory"));
  s->SetInt("x", 3);
  // With no file behind the store, Save has nowhere to write; it must neither fail the run nor
  // drop the value.
  s->Save();
  EXPECT_EQ(s->GetInt("x"), 3);
  std::ifstream in(blocker);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "a file where the data folder should be");
}

TEST(DefaultDataDir, FollowsXdgThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied before the first setenv, which may invalidate the pointers that getenv returned.
  std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* expected;
  };
  // Only an absolute XDG_DATA_HOME is used. Unset, empty and relative values all fall back to
  // .local/share below HOME.
  const Case cases[] = {
      {"/x/data", "/home/p", "/x/data/knockabout"},
      {nullptr, "/home/p", "/home/p/.local/share/knockabout"},
      {"", "/home/p", "/home/p/.local/share/knockabout"},
      {"relative/dir", "/home/p", "/home/p/.local/share/knockabout"},
  };
  for (const Case& c : cases) {
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    setenv("HOME", c.home, 1);
    // The null case gets a text of its own, as a null char pointer must not be streamed.
    EXPECT_EQ(DefaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  // Put back for the tests that run later in this process. A variable that was unset is removed
  // again, not left as an empty string.
  if (oldXdg)
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace ka
