// The level "Game" headless: the countdown holds every fighter on its own spawn point, then
// releases them together; a respawned AI fighter is back on the navigation mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/ai_character_control.h"
#include "fighters/player.h"
#include "game_registry.h"
#include "match/game_manager.h"
#include "match/spawner.h"
#include "match/start_countdown.h"
#include "platform/data/scene_manager.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/capsule_mover.h"
#include "platform/ui/text.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Distance on the ground plane only. Height is left out so that a fighter who has dropped below
// its spawn point still counts as standing on it.
float Flat(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

struct GameLevel {
  GameLevel() : tw(RegisterAllTypes) {
    // Paused is static and outlives any world, so a value left by an earlier test has to be
    // cleared before the scene loads.
    GameManager::Paused = false;
    LoadResult r = tw->scenes().LoadNow("Game");
    // The ASSERT macros of gtest cannot be used in a constructor. A failed load therefore goes on,
    // and a component that was not found leaves its pointer null.
    EXPECT_TRUE(r.ok) << r.error;
    spawner = tw->FindComponent<Spawner>(true);
    countdown = tw->FindComponent<StartCountdown>(true);
    manager = tw->FindComponent<GameManager>(true);
  }
  std::vector<Player*> TakingPart() const {
    std::vector<Player*> out;
    for (auto& p : spawner->Characters)
      if (p && p->object().activeSelf()) out.push_back(p.get());
    return out;
  }
  // A held fighter has its mover switched off; an AI fighter must have its brain off as well,
  // which is not asked of a human. A fighter without a mover never counts as frozen.
  static bool Frozen(Player& p) {
    auto* mover = p.object().GetComponent<CapsuleMover>();
    auto* brain = p.object().GetComponent<AICharacterControl>();
    return mover && !mover->enabled() && (p.Controlable || (brain && !brain->enabled()));
  }
  testing::TestWorld tw;
  Spawner* spawner = nullptr;
  StartCountdown* countdown = nullptr;
  GameManager* manager = nullptr;
};

TEST(GameLevel, TheCountdownHoldsTheFightersOnDistinctPointsAndReleasesThemTogether) {
  GameLevel level;
  ASSERT_NE(level.spawner, nullptr);
  ASSERT_NE(level.countdown, nullptr);
  // The label shows the seconds left, rounded up: after 0.5 s of the 3 s it reads "3", and after
  // 2.8 s it reads "1".
  level.tw.StepSeconds(0.5f, kDt);
  // A fresh store: four fighters, the human among them.
  auto fighters = level.TakingPart();
  ASSERT_EQ(fighters.size(), 4u);
  EXPECT_TRUE(fighters.front()->Controlable);
  ASSERT_NE(level.countdown->Label, nullptr);
  EXPECT_EQ(level.countdown->Label->text(), "3");

  auto onItsPoint = [&](Player* p) {
    // A point matches within 0.3 units, and the first match in the list is returned. Two fighters
    // on the same point therefore yield the same pointer, which the loop below rejects.
    for (auto& point : level.spawner->SpawnPoint)
      if (point && Flat(point->position(), p->object().position()) < 0.3f) return point.get();
    return static_cast<SceneObject*>(nullptr);
  };
  level.tw.StepSeconds(2.3f, kDt);  // 2.8 s: still counting down
  EXPECT_EQ(level.countdown->Label->text(), "1");
  std::vector<SceneObject*> points;
  for (Player* p : fighters) {
    SCOPED_TRACE(p->object().name());
    EXPECT_TRUE(GameLevel::Frozen(*p));
    SceneObject* point = onItsPoint(p);
    ASSERT_NE(point, nullptr) << "not on a spawn point";
    for (SceneObject* other : points) EXPECT_NE(other, point) << "two fighters share a point";
    points.push_back(point);
  }
  EXPECT_FALSE(level.countdown->released());

  level.tw.StepSeconds(0.4f, kDt);  // 3.2 s: released
  EXPECT_TRUE(level.countdown->released());
  EXPECT_EQ(level.countdown->Label->text(), level.countdown->StartWord);
  for (Player* p : fighters) {
    SCOPED_TRACE(p->object().name());
    EXPECT_FALSE(GameLevel::Frozen(*p));
    // Only 0.2 s have passed since the release, so a fighter must still be within 0.3 units of its
    // point; a larger offset would mean it was moved when released.
    EXPECT_NE(onItsPoint(p), nullptr) << "released where it was held";
  }
  // Four fighters take part and the human is not an enemy, which leaves three.
  EXPECT_EQ(level.manager->EnemiesCount, 3);
  int playing = 0;
  for (auto& m : level.manager->Music) playing += m && m->activeSelf() ? 1 : 0;
  EXPECT_EQ(playing, 1);
  level.tw.StepSeconds(1.0f, kDt);
  EXPECT_FALSE(level.countdown->object().activeSelf()) << "the countdown screen hides itself";
}

TEST(GameLevel, ARespawnedAiFighterIsBackOnTheNavigationMesh) {
  GameLevel level;
  // Past the release at 3 s, so the respawn is tested in a running match and not under the
  // countdown's hold.
  level.tw.StepSeconds(3.5f, kDt);
  Player* ai = nullptr;
  // The loop keeps the last AI fighter it meets; any of them would do.
  for (Player* p : level.TakingPart())
    if (!p->Controlable) ai = p;
  ASSERT_NE(ai, nullptr);
  auto* agent = ai->object().GetComponent<NavAgent>();
  ASSERT_NE(agent, nullptr);
  level.spawner->Spawn(&ai->object());
  level.tw.StepSeconds(1.3f, kDt);
  EXPECT_TRUE(ai->object().activeSelf());
  ASSERT_TRUE(agent->isActiveAndEnabled());
  EXPECT_TRUE(agent->isOnNavMesh());
  // The agent stands on the ground below the drop, not 3 m up in the air.
  EXPECT_LT(ai->object().position().y, 1.5f);
}

}  // namespace
}  // namespace ka
