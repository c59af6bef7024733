// The spawner: shuffled distinct spawn points, how many fighters take part, the respawn timeline
// with the camera's damping, and the respawn key.
#include "match/spawner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "camera/for_cam_rotate.h"
#include "fighters/player.h"
#include "fighters/ragdoll.h"
#include "game_registry.h"
#include "locomotion/third_person_controller.h"
#include "match/game_manager.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/follow_camera_rig.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// The ordinary frame step; tests of the respawn's short phases use a much finer one.
constexpr float kDt = 1.0f / 60.0f;

// Compares each axis on its own with a strict limit; a NaN in either vector gives false.
bool Near(Vec3 a, Vec3 b, float eps = 1e-4f) {
  return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

/// A level with `points` spawn points and `fighters` fighters (the first one human), a follow
/// camera and a spawner, not started yet.
struct SpawnLevel {
  SpawnLevel(int points, int fighters, bool finishedAMatch, uint64_t seed = 1)
      : tw(RegisterAllTypes, seed) {
    // The stored key stands for a finished match, and leaving it out gives a fresh store. It is
    // written before the spawner starts, and its spelling has to stay as it is.
    if (finishedAMatch) tw->ensureSystem<PrefsStore>().SetInt("LevelProgres", 1);
    SceneObject& cam = tw.Make("PlayerFollowCamera");
    rig = cam.AddComponent<FollowCameraRig>();
    // Three different non-zero values, so a partial or swapped restore after a respawn would show.
    rig->BodyDamping = Vec3{0.1f, 0.3f, 0.2f};
    for (int i = 0; i < points; ++i) {
      SceneObject& p = tw.Make("SpawnPoint" + std::to_string(i));
      // Points lie 10 units apart and each is turned 20 degrees further than the last, so both
      // position and rotation tell them apart.
      p.setPosition(Vec3{10.0f * static_cast<float>(i), 0.5f, -3.0f});
      p.setEulerAngles(Vec3{0, 20.0f * static_cast<float>(i), 0});
      pointObjects.push_back(&p);
    }
    for (int i = 0; i < fighters; ++i) {
      SceneObject& f = tw.Make("Fighter" + std::to_string(i));
      // Fighters wait at z 50 and beyond, far from the points at z -3, so PointIndexOf gives -1
      // for one that was not moved.
      f.setPosition(Vec3{0, 0, 50.0f + static_cast<float>(i)});
      f.AddComponent<ThirdPersonController>();
      f.AddComponent<ForCamRotate>();
      auto* p = f.AddComponent<Player>();
      p->Controlable = i == 0;
      players.push_back(p);
    }
    spawnerObject = &tw.Make("Spawner");
    // Deactivated before the component is added, so that the spawner does not start until Start()
    // and a test can still change its fields.
    spawnerObject->SetActive(false);
    spawner = spawnerObject->AddComponent<Spawner>();
    for (auto* p : pointObjects) spawner->SpawnPoint.push_back(p);
    for (auto* p : players) spawner->Characters.push_back(p);
    if (!players.empty()) spawner->Player = &players[0]->object();
  }
  /// Activates the spawner and runs its start and the activation routine.
  void Start() {
    spawnerObject->SetActive(true);
    // Fighters are activated later than the first step, as the test without SpawnOnStart shows, so
    // a single step would not be enough.
    tw.Step(3, kDt);
  }
  std::vector<Player*> Active() const {
    std::vector<Player*> out;
    for (auto* p : players)
      if (p->object().activeSelf()) out.push_back(p);
    return out;
  }
  /// The spawn point `o` stands on, raised by `above`; -1 when none.
  int PointIndexOf(const SceneObject& o, float above = 0) const {
    // Returns the first match, which is unambiguous because no two points share a position.
    for (size_t i = 0; i < pointObjects.size(); ++i)
      if (Near(pointObjects[i]->position() + Vec3{0, above, 0}, o.position()))
        return static_cast<int>(i);
    return -1;
  }

  // The pointers below lead to objects living in this world and are valid only as long as it is.
  testing::TestWorld tw;
  FollowCameraRig* rig = nullptr;
  std::vector<SceneObject*> pointObjects;
  std::vector<Player*> players;
  SceneObject* spawnerObject = nullptr;
  Spawner* spawner = nullptr;
};

TEST(Spawner, TakingPartFightersGetDistinctShuffledPoints) {
  // Holds one list of point indices per seed, in fighter order; equal lists collapse into one
  // entry.
  std::set<std::vector<int>> arrangements;
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    SpawnLevel level(8, 6, /*finishedAMatch=*/true, seed);
    // Six fighters on eight points, so distinct places are possible with two left over.
    level.spawner->CharactersOnlevel = 6;
    level.Start();
    ASSERT_EQ(level.Active().size(), 6u);
    std::vector<int> used;
    for (auto* p : level.players) {
      const int i = level.PointIndexOf(p->object());
      ASSERT_GE(i, 0) << p->object().name() << " is not on a spawn point";
      // Equal quaternions pass at once; otherwise the angles may differ by less than 0.01 degrees,
      // which allows for rounding in the conversion.
      EXPECT_TRUE(level.pointObjects[static_cast<size_t>(i)]->rotation() ==
                      p->object().rotation() ||
                  Near(level.pointObjects[static_cast<size_t>(i)]->eulerAngles(),
                       p->object().eulerAngles(), 1e-2f));
      used.push_back(i);
    }
    // A set drops repeats: indices 3, 3, 5 would give a size of 2 against 3.
    EXPECT_EQ(std::set<int>(used.begin(), used.end()).size(), used.size())
        << "two fighters share a point";
    arrangements.insert(used);
  }
  // One arrangement for all six seeds would mean that the seed has no effect on the order.
  EXPECT_GT(arrangements.size(), 1u) << "the points are never shuffled";
}

TEST(Spawner, FourFightersTakePartUntilAMatchHasBeenFinished) {
  struct Case {
    bool finished;
    size_t active;
  };
  // The test leaves CharactersOnlevel at its default of 3. A fresh store raises it to 4, while a
  // finished match leaves it alone.
  for (const Case& c : {Case{false, 4}, Case{true, 3}}) {
    SCOPED_TRACE(c.finished);
    SpawnLevel level(6, 6, c.finished);
    level.Start();
    EXPECT_EQ(level.spawner->CharactersOnlevel, c.finished ? 3 : 4);
    auto active = level.Active();
    ASSERT_EQ(active.size(), c.active);
    // The first entries of the list take part; the rest stay out for the whole match.
    for (size_t i = 0; i < level.players.size(); ++i)
      EXPECT_EQ(level.players[i]->object().activeSelf(), i < c.active) << i;
    // A further second catches anything that would activate the remaining fighters late.
    level.tw.StepSeconds(1.0f, kDt);
    EXPECT_EQ(level.Active().size(), c.active);
  }
}

TEST(Spawner, WithoutSpawnOnStartNothingMovesButTheFightersAreActivated) {
  SpawnLevel level(6, 5, true);
  level.spawner->SpawnOnStart = false;
  // Switched off by hand so that the later activation can be seen.
  level.players[1]->object().SetActive(false);
  const Vec3 before = level.players[0]->object().position();
  level.spawnerObject->SetActive(true);
  level.tw.Step(1, kDt);
  EXPECT_FALSE(level.players[1]->object().activeSelf());
  // Index 4 lies beyond the default three taking part, so a normal start would have switched this
  // fighter off.
  EXPECT_TRUE(level.players[4]->object().activeSelf()) << "nothing is deactivated";
  // Together with the step above this makes the three steps that Start() uses.
  level.tw.Step(2, kDt);
  EXPECT_TRUE(level.players[1]->object().activeSelf());
  EXPECT_TRUE(Near(level.players[0]->object().position(), before));
}

TEST(Spawner, MoreTakingPartThanFightersOrPointsStaysInRange) {
  {
    // A fresh store asks for four; the list holds two.
    SpawnLevel level(6, 2, false);
    level.Start();
    EXPECT_EQ(level.Active().size(), 2u);
    // The count is limited by the list: four wanted, two available.
    EXPECT_EQ(level.spawner->TakingPart(), 2);
  }
  {
    // Five fighters, two points: everyone is placed, the extra ones on points already in use.
    SpawnLevel level(2, 5, true);
    level.spawner->CharactersOnlevel = 5;
    level.Start();
    ASSERT_EQ(level.Active().size(), 5u);
    for (auto* p : level.players)
      EXPECT_GE(level.PointIndexOf(p->object()), 0) << p->object().name();
    // Both points have to be used before either is used twice, so the first two fighters must
    // stand apart.
    EXPECT_NE(level.PointIndexOf(level.players[0]->object()),
              level.PointIndexOf(level.players[1]->object()));
  }
  {
    // No points at all: nobody is moved, the level says so once, a respawn still runs.
    SpawnLevel level(0, 3, true);
    level.Start();
    EXPECT_EQ(level.Active().size(), 3u);
    // Fighter 2 is still where the constructor put it, at z 50 + 2.
    EXPECT_TRUE(Near(level.players[2]->object().position(), Vec3{0, 0, 52}));
    // The respawn has to hide the fighter and bring it back even with nowhere to move it; 1.5 s is
    // longer than the whole timeline.
    level.spawner->Spawn(&level.players[1]->object());
    level.tw.StepSeconds(1.5f, kDt);
    EXPECT_TRUE(level.players[1]->object().activeSelf());
    const auto& lines = level.tw->log().captured();
    // Both the start and the respawn find no points, yet the message may appear only once.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                              return l.find("no spawn points") != std::string::npos;
                            }),
              1);
  }
}

TEST(Spawner, RespawnTimelineAndCameraDamping) {
  SpawnLevel level(4, 2, true);
  level.Start();
  SceneObject& fighter = level.players[1]->object();  // an AI fighter: the same timeline
  SceneObject& portal = level.tw.Make("Portal");
  portal.SetActive(false);
  level.spawner->PortalEffect = &portal;
  const int children = fighter.childCount();
  auto* controller = fighter.GetComponent<ThirdPersonController>();
  fighter.setEulerAngles(Vec3{0, 70, 0});
  const Quat rotation = fighter.rotation();

  // The fighter blinks in for just 0.001 s, so steps of 0.0005 s are needed to see it; a 1/60 s
  // step would pass over it.
  constexpr float kStep = 0.0005f;
  const float t0 = level.tw->time().time;
  // The checks up to the loop run before any step, so hiding, moving, disabling the controller and
  // zeroing the damping must all happen inside this call.
  level.spawner->Spawn(&fighter);
  EXPECT_FALSE(fighter.activeSelf());
  EXPECT_FALSE(controller->enabled());
  EXPECT_TRUE(Near(level.rig->BodyDamping, Vec3{0, 0, 0}));
  const int point = level.PointIndexOf(fighter, 3.0f);
  ASSERT_GE(point, 0) << "not 3 units above a spawn point";
  EXPECT_TRUE(fighter.rotation() == rotation);
  auto* rotate = fighter.GetComponent<ForCamRotate>();
  // The camera angle is the negated yaw of the fighter, 70 giving -70, while the other angle is
  // set to a fixed 15.
  EXPECT_NEAR(rotate->_RotatingY, -70.0f, 1e-3f);
  EXPECT_EQ(rotate->_RotatingX, 15.0f);

  // Each entry holds the time since the Spawn call and the active state that began then. `last`
  // starts as false because the fighter is already hidden.
  std::vector<std::pair<float, bool>> changes;
  bool last = false;
  // 3000 steps of 0.0005 s cover 1.5 s, well past the last expected change at 1.101 s.
  for (int i = 0; i < 3000; ++i) {
    level.tw.Step(1, kStep);
    const bool now = fighter.activeSelf();
    if (now != last) changes.emplace_back(level.tw->time().time - t0, now);
    last = now;
    // The damping must stay zero while the fighter is away, so the camera does not lag behind the
    // jump. The check stops just short of 1.101 s, when the old value may return.
    if (level.tw->time().time - t0 < 1.1f) {
      EXPECT_TRUE(Near(level.rig->BodyDamping, Vec3{0, 0, 0})) << level.tw->time().time - t0;
    }
  }
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_TRUE(changes[0].second);
  // A change is noticed only at the end of a step, so two steps of tolerance are allowed.
  EXPECT_NEAR(changes[0].first, 0.1f, 2 * kStep);
  EXPECT_FALSE(changes[1].second);
  EXPECT_NEAR(changes[1].first, 0.101f, 2 * kStep);
  EXPECT_TRUE(changes[2].second);
  // The sum of the phases: 0.1 s hidden, 0.001 s shown, then 1 s hidden again.
  EXPECT_NEAR(changes[2].first, 1.101f, 2 * kStep);
  EXPECT_TRUE(controller->enabled());
  EXPECT_TRUE(Near(level.rig->BodyDamping, Vec3{0.1f, 0.3f, 0.2f}));
  EXPECT_EQ(fighter.childCount(), children + 1) << "the portal effect appears on the fighter";
}

TEST(Spawner, AFighterCannotBeHurtWhileItDropsIn) {
  SpawnLevel level(4, 2, true);
  level.Start();
  Player& fighter = *level.players[1];
  level.spawner->Spawn(&fighter.object());
  // The one frame it shows in mid-air, 0.1 s into the respawn.
  while (!fighter.object().activeSelf()) level.tw.Step(1, 0.0005f);
  // The loop above uses the fine step because a coarser one could miss the short moment in which
  // the fighter is active.
  fighter.Damage(40, nullptr, 0);
  EXPECT_EQ(fighter.HP, 100) << "a blow while it blinks in would freeze it for the match";
  // About 1 s of the respawn remains, so 1.2 s carries the fighter past its end.
  level.tw.StepSeconds(1.2f, 0.01f);
  ASSERT_TRUE(fighter.object().activeSelf());
  EXPECT_FALSE(fighter.IFrames);
  fighter.Damage(40, nullptr, 0);
  EXPECT_EQ(fighter.HP, 60) << "back in the level it is hurt again";
}

// `respawns` is the expected outcome of pressing the key in the state given by the two flags
// before it.
struct KeyCase {
  const char* name;
  bool dead, ragdolled;
  bool respawns;
};

TEST(Spawner, TheRespawnKeyMovesALivingHumanOnly) {
  for (const KeyCase& c :
       {KeyCase{"alive", false, false, true}, KeyCase{"dead", true, false, false},
        KeyCase{"ragdolled", false, true, false}}) {
    SCOPED_TRACE(c.name);
    SpawnLevel level(3, 2, true);
    level.Start();
    Player* human = level.players[0];
    // Neither value is what a new fighter has, so a respawn that reset health or lives would be
    // noticed below.
    human->HP = 37;
    human->Lives = 2;
    human->Dead = c.dead;
    if (c.ragdolled) {
      // Knocked down: the ragdoll's body bone is physical until the fighter stands up again.
      human->RagdollBones.resize(6);
      // Only entry 5 is filled, since that is the bone whose body shows that the fighter is down.
      SceneObject& chest = level.tw.Make("Chest", &human->object());
      human->RagdollBones[5] = chest.AddComponent<Ragdoll>();
      chest.AddComponent<PhysicsBody>()->setIsKinematic(false);
    }
    auto& input = level.tw->ensureSystem<InputSystem>();
    // The key is held over one whole step so that the spawner's update sees the press before it is
    // released.
    input.OnKey(Key::R, true);
    level.tw.Step(1, kDt);
    input.OnKey(Key::R, false);
    EXPECT_EQ(level.spawner->IsRespawning(&human->object()), c.respawns);
    EXPECT_EQ(human->object().activeSelf(), !c.respawns);
    // Longer than the 1.101 s timeline, so the fighter must be active again whether or not it
    // respawned.
    level.tw.StepSeconds(1.3f, kDt);
    EXPECT_TRUE(human->object().activeSelf());
    EXPECT_EQ(human->HP, 37);
    EXPECT_EQ(human->Lives, 2);
  }
}

TEST(Spawner, ASecondPressDuringARespawnIsIgnored) {
  SpawnLevel level(3, 2, true);
  level.Start();
  SceneObject& human = level.players[0]->object();
  auto& input = level.tw->ensureSystem<InputSystem>();
  auto press = [&] {
    input.OnKey(Key::R, true);
    level.tw.Step(1, kDt);
    input.OnKey(Key::R, false);
  };
  const float t0 = level.tw->time().time;
  press();
  // Late in the first respawn, while the fighter is still hidden: a second run would show it at
  // 1.1 s, hide it again and bring it back only a second later.
  while (level.tw->time().time - t0 < 1.05f) level.tw.Step(1, kDt);
  // Confirms that the second press really falls inside the first respawn; otherwise the test would
  // prove nothing.
  ASSERT_TRUE(level.spawner->IsRespawning(&human));
  press();
  while (level.tw->time().time - t0 < 1.2f) level.tw.Step(1, kDt);
  // The first respawn ends on its own schedule, so the second press has neither restarted nor
  // prolonged it.
  EXPECT_FALSE(level.spawner->IsRespawning(&human));
  // A second run begun at about 1.05 s would keep the fighter hidden until roughly 2.15 s, so
  // watching each step up to 2.4 s would reveal it.
  while (level.tw->time().time - t0 < 2.4f) {
    ASSERT_TRUE(human.activeSelf()) << level.tw->time().time - t0;
    level.tw.Step(1, kDt);
  }
  // Once the respawn is over the key works again.
  press();
  EXPECT_FALSE(human.activeSelf());
}

}  // namespace
}  // namespace ka
