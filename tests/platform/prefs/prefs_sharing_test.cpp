// One game per data folder, and the store's edge cases: read-only files, databases of other
// programs, integers that do not fit 32 bits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/prefs_store.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder and a world of its own, so a lock or database left by one test
// cannot reach the next.
class PrefsSharing : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/ka_prefs_share_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // With an error code remove_all reports trouble instead of throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string db() const { return dir_ + "/knockabout.db"; }
  // Goes to the file behind the store's back, to set up contents the store would not write itself.
  // Call it while no store is open. A failed ASSERT here leaves only this helper, not the calling
  // test.
  void Sql(const std::string& file, const char* sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
  }
  std::string dir_;
  testing::TestWorld tw_;
};

TEST_F(PrefsSharing, SecondStoreOnTheFolderIsRefusedUntilTheFirstCloses) {
  auto first = PrefsStore::Open(tw_.world(), dir_);
  ASSERT_FALSE(first->otherGameRunning());
  first->SetInt("Coins", 140);
  first->Save();

  // Both stores live in one process, so a lock owned by the process as a whole would let the
  // second one in. It is also why the message is expected to name this very pid.
  auto second = PrefsStore::Open(tw_.world(), dir_);
  EXPECT_TRUE(second->otherGameRunning());
  EXPECT_TRUE(second->filePath().empty()) << "the second game never touches the file";
  EXPECT_FALSE(second->HasKey("Coins"));
  const std::string& msg = second->otherGameMessage();
  EXPECT_NE(msg.find("already running on the data folder " + dir_), std::string::npos) << msg;
  EXPECT_NE(msg.find("process " + std::to_string(getpid())), std::string::npos) << msg;
  EXPECT_EQ(msg.find('\n'), std::string::npos);
  // A write to the refused store, and its closing, must leave the first one's value alone.
  second->SetInt("Coins", 1);
  second.reset();

  EXPECT_EQ(first->GetInt("Coins"), 140);
  first.reset();
  auto third = PrefsStore::Open(tw_.world(), dir_);
  EXPECT_FALSE(third->otherGameRunning());
  EXPECT_EQ(third->GetInt("Coins"), 140);
}

TEST_F(PrefsSharing, LockOfAKilledGameIsFreeAtOnce) {
  // The child says over ready whether it got the folder. Nothing is ever written to hold, so
  // reading it parks the child with its store open until the kill.
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    testing::TestWorld tw;
    auto s = PrefsStore::Open(tw.world(), dir_);
    char c = s->otherGameRunning() ? 'n' : 'y';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(hold[0], &c, 1) < 0) _exit(2);  // until killed
    _exit(0);
  }
  char c = 0;
  // Waits until the child has opened its store; otherwise the parent could take the folder first.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  auto refused = PrefsStore::Open(tw_.world(), dir_);
  EXPECT_TRUE(refused->otherGameRunning());
  EXPECT_NE(refused->otherGameMessage().find("process " + std::to_string(pid)), std::string::npos)
      << refused->otherGameMessage();
  refused.reset();
  kill(pid, SIGKILL);
  int status = 0;
  // The kill takes effect at its own time. Once waitpid returns the child has ended and its
  // descriptors, with any lock on them, are gone.
  waitpid(pid, &status, 0);
  for (int fd : {ready[0], ready[1], hold[0], hold[1]}) close(fd);
  auto after = PrefsStore::Open(tw_.world(), dir_);
  EXPECT_FALSE(after->otherGameRunning());
  EXPECT_EQ(after->filePath(), db());
}

TEST_F(PrefsSharing, GamesStartedTogetherOnAFreshFolderNeverMeetALockedDatabase) {
  constexpr int kGames = 8;
  // go is a starting gate: the children block on it and are released together when its last write
  // end closes. result collects one letter from each child.
  int go[2], result[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(result), 0);
  std::vector<pid_t> kids;
  for (int i = 0; i < kGames; ++i) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child inherited a copy of the write end. Left open, it would keep the gate shut for
      // good.
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) < 0) _exit(2);  // all start at once when the pipe closes
      testing::TestWorld tw;
      auto s = PrefsStore::Open(tw.world(), dir_);
      // 'f': on the file; 'r': refused (another game); 'm': memory only for any other reason.
      char r = s->otherGameRunning() ? 'r' : s->filePath().empty() ? 'm' : 'f';
      // Counts as a failure even if the store got its file in the end: nobody may have met a
      // locked database.
      if (tw->log().Contains("locked")) r = 'm';
      // _exit runs no destructors, so the store is closed by hand before the child reports.
      s.reset();
      if (write(result[1], &r, 1) != 1) _exit(2);
      _exit(0);
    }
    kids.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  // The parent's own copy has to go too, or the read loop below would never see the end of the
  // pipe.
  close(result[1]);
  std::string seen;
  char r;
  while (read(result[0], &r, 1) == 1) seen += r;
  close(result[0]);
  for (pid_t pid : kids) waitpid(pid, nullptr, 0);
  ASSERT_EQ(seen.size(), static_cast<size_t>(kGames));
  // Being refused is a proper answer for any child that overlaps another; falling back to memory
  // is not.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 'm'), 0) << seen;
  // A game that finished before the next one started leaves the file to it.
  EXPECT_GE(std::count(seen.begin(), seen.end(), 'f'), 1) << seen;
}

/// Runs `body` in a child process as an unprivileged user (root ignores file permissions).
template <class F>
int AsUnprivileged(F body) {
  pid_t pid = fork();
  if (pid == 0) {
    // The group goes first, because after setuid the process may no longer change it. 77 is the
    // code the caller turns into a skipped test.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal is mapped above 100, apart from the codes that body returns: signal 11 gives
  // 111.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(PrefsSharing, ReadOnlyFileLoadsAndSaysOnceThatProgressIsNotKept) {
  {
    auto s = PrefsStore::Open(tw_.world(), dir_);
    s->SetInt("Coins", 160);
    s->Save();
  }
  // The folder stays writable (the -wal and -shm companions live there); the file does not.
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(db(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The lock file belongs to the user running the test. With it removed, the child can create its
  // own in the open folder.
  fs::remove(dir_ + "/knockabout.lock");
  std::string dir = dir_;
  int rc = AsUnprivileged([dir] {
    testing::TestWorld tw;
    auto s = PrefsStore::Open(tw.world(), dir);
    // A failed expectation in the child would not reach the parent, so each check has its own exit
    // code, 1 to 5, and 0 means that all held.
    if (!s->readOnly() || s->filePath().empty()) return 1;
    if (s->GetInt("Coins") != 160) return 2;
    s->SetInt("Coins", 200);
    s->Save();
    // Saved a second time so that a notice repeated on every save would show up in the count
    // below.
    s->Save();
    int says = 0;
    for (auto& l : tw->log().captured()) {
      if (l.find("will not be kept") != std::string::npos) ++says;
      if (l.find("failed") != std::string::npos) return 3;
    }
    if (says != 1) return 4;
    return s->GetInt("Coins") == 200 ? 0 : 5;  // the run itself still sees its changes
  });
  if (rc == 77) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(rc, 0);
}

TEST_F(PrefsSharing, DatabaseOfAnotherProgramIsSetAsideUntouched) {
  // A sound SQLite file without a prefs table, which is how the store can tell that it is not its
  // own.
  Sql(db(), "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('keep me')");
  auto s = PrefsStore::Open(tw_.world(), dir_);
  ASSERT_FALSE(s->movedAsidePath().empty());
  EXPECT_TRUE(tw_->log().Contains("another program"));
  s->SetInt("Coins", 5);
  s->Save();

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(s->movedAsidePath().c_str(), &raw), SQLITE_OK);
  // Starts at -1, so that a query that fails is not mistaken for a count of zero.
  int prefsTables = -1;
  std::string text;
  sqlite3_exec(
      raw, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'",
      [](void* out, int, char** v, char**) {
        *static_cast<int*>(out) = std::atoi(v[0]);
        return 0;
      },
      &prefsTables, nullptr);
  sqlite3_exec(
      raw, "SELECT text FROM notes",
      [](void* out, int, char** v, char**) {
        *static_cast<std::string*>(out) = v[0];
        return 0;
      },
      &text, nullptr);
  sqlite3_close(raw);
  EXPECT_EQ(prefsTables, 0) << "our table was added to someone else's database";
  EXPECT_EQ(text, "keep me");
}

TEST_F(PrefsSharing, IntegersOutside32BitsReadAsTheDefaultAndAreLogged) {
  { auto s = PrefsStore::Open(tw_.world(), dir_); }
  // Cut to 32 bits, 4294967301 (2^32 + 5) would read as a believable 5, and -2147483649, one below
  // the minimum, as 2147483647. Max is the largest value that fits and must come through.
  Sql(db(),
      "INSERT INTO prefs VALUES('Coins', 4294967301), ('Low', -2147483649), ('Max', 2147483647)");
  auto s = PrefsStore::Open(tw_.world(), dir_);
  EXPECT_EQ(s->GetInt("Coins", 100), 100);
  // A value out of range counts as absent, not merely as unreadable.
  EXPECT_FALSE(s->HasKey("Coins"));
  EXPECT_EQ(s->GetInt("Low", 7), 7);
  EXPECT_EQ(s->GetInt("Max"), 2147483647);
  EXPECT_TRUE(tw_->log().Contains("\"Coins\""));
  EXPECT_TRUE(tw_->log().Contains("4294967301, which is not a 32-bit integer"));
}

}  // namespace
}  // namespace ka
