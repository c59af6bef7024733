/*
 * Checks how knock-outs are classified and credited, and how fighters in impossible places are
 * reported. One test calls KnockOutHowOf directly, another goes through Player::Death and reads
 * the entries the world's MatchRecord then holds, and the last steps time until bad positions
 * become anomalies. The latter two finish by searching the text of SummaryJson, so they also
 * depend on its key names and spacing. Each test builds its own world, so no entry carries over.
 */
#include "match/match_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fighters/player.h"
#include "game_registry.h"
#include "hazards/hit_physic.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

TEST(MatchRecord, TellsHowAKnockOutCameAbout) {
  testing::TestWorld tw(RegisterAllTypes);
  SceneObject& fighter = tw.Make("Fighter");
  fighter.AddComponent<Player>();
  SceneObject& prop = tw.Make("Crate");
  prop.AddComponent<PhysicsBody>();
  prop.AddComponent<HitPhysic>();
  SceneObject& car = tw.Make("Car");
  SceneObject& volume = tw.Make("KillVolume");
  struct Case {
    const SceneObject* whoHit;
    int typeHit;
    KnockOutHow how;
  };
  // Types 0 to 3 from a fighter are blows. Type 4 depends on the hitter: the crate with its
  // HitPhysic gives Throw, while the bare car object or no hitter gives Car. Type -1 is a blast
  // without a hitter and a kill volume with one, and the unlisted 7 falls through to Other.
  const Case cases[] = {
      {&fighter, 0, KnockOutHow::Blow},  {&fighter, 1, KnockOutHow::Blow},
      {&fighter, 2, KnockOutHow::Blow},  {&fighter, 3, KnockOutHow::Blow},
      {&prop, 4, KnockOutHow::Throw},    {&car, 4, KnockOutHow::Car},
      {nullptr, -1, KnockOutHow::Blast}, {&volume, -1, KnockOutHow::KillVolume},
      {&fighter, 7, KnockOutHow::Other}, {nullptr, 4, KnockOutHow::Car},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.typeHit) + " by " + (c.whoHit ? c.whoHit->name() : "nobody"));
    EXPECT_EQ(KnockOutHowOf(c.whoHit, c.typeHit), c.how);
  }
}

TEST(MatchRecord, EachDeathIsRecordedOnceAndCreditedToItsFighter) {
  testing::TestWorld tw(RegisterAllTypes);
  SceneObject& human = tw.Make("Human");
  auto* h = human.AddComponent<Player>();
  h->Controlable = true;
  SceneObject& ai = tw.Make("Bot");
  auto* victim = ai.AddComponent<Player>();
  SceneObject& crate = tw.Make("Crate");
  crate.AddComponent<PhysicsBody>();
  auto* hit = crate.AddComponent<HitPhysic>();
  // The crate carries the fighter to be credited, so a death caused by it can be traced back to
  // the human.
  hit->HittedCharacter = &human;
  tw.Step(2);
  MatchRecord& record = tw->ensureSystem<MatchRecord>();

  victim->Death(&human, 0);
  victim->Death(&human, 0);  // already knocked out: no second life, no second entry
  ASSERT_EQ(record.knockOuts().size(), 1u);
  EXPECT_EQ(record.knockOuts()[0].victim, "Bot");
  EXPECT_EQ(record.knockOuts()[0].by, "Human");
  EXPECT_TRUE(record.knockOuts()[0].byHuman);
  EXPECT_EQ(record.knockOuts()[0].livesLeft, 4);

  // Cleared by hand because Death ignores a fighter that is already dead.
  victim->Dead = false;
  victim->Death(&crate, 4);
  ASSERT_EQ(record.knockOuts().size(), 2u);
  EXPECT_EQ(record.knockOuts()[1].how, KnockOutHow::Throw);
  EXPECT_EQ(record.knockOuts()[1].by, "Human") << "a thrown prop credits its thrower";

  victim->Dead = false;
  victim->Death(nullptr, -1);
  EXPECT_EQ(record.knockOuts()[2].how, KnockOutHow::Blast);
  EXPECT_EQ(record.knockOuts()[2].by, "");
  const std::string json = record.SummaryJson();
  EXPECT_NE(json.find("\"knockouts_total\": 3"), std::string::npos) << json;
  // Two of three: the blow and the thrown crate count for the human, the blast for nobody.
  EXPECT_NE(json.find("\"knockouts_by_human\": 2"), std::string::npos) << json;
  // The test never ends the match, and the summary gives this result in that state.
  EXPECT_NE(json.find("\"result\": \"time limit\""), std::string::npos) << json;
}

TEST(MatchRecord, ReportsAFighterOutsideTheArenaAndANonFinitePosition) {
  testing::TestWorld tw(RegisterAllTypes);
  SceneObject& floor = tw.Make("Floor");
  floor.setPosition({0, -0.5f, 0});
  // Centred at y -0.5 and 1 high, the floor has its top at y 0 and reaches 10 units from the
  // origin along x and z; the runaway at x 40 is 30 units past its edge.
  floor.AddComponent<BoxCollider>()->Size = {20, 1, 20};
  SceneObject& runaway = tw.Make("Runaway");
  runaway.AddComponent<Player>();
  SceneObject& lost = tw.Make("Lost");
  lost.AddComponent<Player>();
  SceneObject& home = tw.Make("Home");
  home.AddComponent<Player>();
  MatchRecord& record = tw->ensureSystem<MatchRecord>();
  // Called by hand because the objects are built in code; it comes after the floor exists and
  // before any fighter is moved away.
  record.SceneLoaded(tw.world());
  runaway.setPosition({40, 0, 0});
  tw.StepSeconds(2.0f);
  EXPECT_TRUE(record.anomalies().empty()) << "a moment outside is not yet an escape";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  lost.setPosition({nan, 0, 0});
  tw.StepSeconds(2.5f);
  // The runaway has now been outside for 4.5 s, so the report must come between 2.0 s and that
  // time. Exactly two entries also means that neither fighter is reported again on every step.
  ASSERT_EQ(record.anomalies().size(), 2u);
  bool escaped = false, nonFinite = false;
  for (const MatchAnomaly& a : record.anomalies()) {
    escaped = escaped || (a.kind == "escaped" && a.who == "Runaway");
    nonFinite = nonFinite || (a.kind == "non-finite" && a.who == "Lost");
    EXPECT_NE(a.who, "Home");
  }
  EXPECT_TRUE(escaped);
  EXPECT_TRUE(nonFinite);
  EXPECT_NE(record.SummaryJson().find("null"), std::string::npos) << "NaN is written as null";
}

}  // namespace
}  // namespace ka
