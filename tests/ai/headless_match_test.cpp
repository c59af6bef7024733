// Whole matches of the level "Game" played headless by the autopilot against the AI fighters, as
// `knockabout --headless --scene Game --autopilot --seed N` plays them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ai/autopilot.h"
#include "fighters/player.h"
#include "game_registry.h"
#include "match/match_record.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/data/scene_manager.h"
#include "testkit/pc_controls_scope.h"
#include "testkit/test_world.h"

namespace ka::testing {
namespace {

/// The final state of the first 10 s of "Game" with seed 7, played by the autopilot.
constexpr uint64_t kGoldenHash = 0x5dcecad2e8efcf71ull;

/// A level loaded the way the program loads it for `--headless --autopilot`.
struct HeadlessMatch {
  explicit HeadlessMatch(uint64_t seed) : tw(RegisterAllTypes, seed) {
    tw->ensureSystem<MatchRecord>();
    tw->ensureSystem<AutopilotInstaller>();
    tw->ensureSystem<AudioSystem>().setHeadlessClock(false);
    loaded = tw->scenes().LoadNow("Game");
  }
  MatchRecord& record() { return *tw->system<MatchRecord>(); }
  /// Steps frames of 1/60 s until the match has its result or `seconds` of game time passed.
  void Play(float seconds) {
    while (record().result().empty() && tw->time().time < seconds) tw.Step(1, 1.0f / 60.0f);
  }

  PcControlsScope pc{true};
  TestWorld tw;
  LoadResult loaded;
};

std::string Hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%016llxull", static_cast<unsigned long long>(v));
  return buf;
}

TEST(HeadlessMatch, TheAutopilotPlaysGameToAResult) {
  HeadlessMatch m(3);
  ASSERT_TRUE(m.loaded.ok) << m.loaded.error;
  // Every fighter on its last life: the same level and rules, a shorter match.
  int fighters = 0;
  for (Player* p : m.tw->FindComponents<Player>(/*includeInactive=*/true)) {
    p->Lives = 1;
    ++fighters;
  }
  ASSERT_GE(fighters, 4);
  m.Play(300.0f);
  const MatchRecord& r = m.record();
  ASSERT_FALSE(r.result().empty())
      << "no result after 300 s of game time; " << r.knockOuts().size() << " knock-outs";
  int humanOut = 0, aiOut = 0;
  for (const KnockOutEntry& k : r.knockOuts()) {
    EXPECT_EQ(k.livesLeft, 0) << k.victim;
    (k.victimHuman ? humanOut : aiOut) += 1;
  }
  if (r.result() == "lose") {
    EXPECT_EQ(humanOut, 1);
  } else {
    EXPECT_EQ(r.result(), "win");
    EXPECT_EQ(humanOut, 0);
    // Four fighters take part on a first install: the human and three AI fighters.
    EXPECT_EQ(aiOut, 3);
  }
  EXPECT_GT(r.resultTime(), 0.0f);
  for (const MatchAnomaly& a : r.anomalies())
    EXPECT_NE(a.kind, "non-finite") << a.who << " at t=" << a.time;
}

TEST(HeadlessMatch, TheSameSeedPlaysTheSameMatch) {
  HeadlessMatch a(11), b(11), c(12);
  ASSERT_TRUE(a.loaded.ok) << a.loaded.error;
  a.Play(8.0f);
  b.Play(8.0f);
  c.Play(8.0f);
  EXPECT_EQ(MatchRecord::StateHash(a.tw.world()), MatchRecord::StateHash(b.tw.world()));
  EXPECT_EQ(a.record().SummaryJson(), b.record().SummaryJson());
  EXPECT_NE(MatchRecord::StateHash(a.tw.world()), MatchRecord::StateHash(c.tw.world()))
      << "another seed should play another match";
}

TEST(HeadlessMatch, GoldenHashOfAShortSeededMatch) {
  HeadlessMatch m(7);
  ASSERT_TRUE(m.loaded.ok) << m.loaded.error;
  m.Play(10.0f);
  const uint64_t hash = MatchRecord::StateHash(m.tw.world());
  EXPECT_EQ(hash, kGoldenHash)
      << "The final state of the seeded 10 s match of \"Game\" has moved (now " << Hex(hash)
      << "). Something changed what the simulation does: the random draws or their order, "
         "physics, navigation, animation timing, the fighters' rules, the autopilot, or the data "
         "of the level, its templates and characters. Same seed, same match is what the soak "
         "and every replay of a reported seed rely on; if the change is meant to alter play, "
         "re-record kGoldenHash in tests/ai/headless_match_test.cpp with the new value and say "
         "in the commit why the match changed.";
}

}  // namespace
}  // namespace ka::testing
