// Kill volumes, water, medkits and the out-of-bounds net.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai_character_control.h"
#include "fighters/ragdoll.h"
#include "hazards/debris_off.h"
#include "hazards/die_trigger.h"
#include "hazards/items.h"
#include "hazards/level_bounds.h"
#include "hazards/water_trigger.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/sound_source.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/render/follow_camera_rig.h"
#include "testkit/still_arena.h"

namespace ka {
namespace {

using testing::kDt;
using testing::StillArena;

FollowCameraRig& Rig(StillArena& a) {
  return *a.Named("PlayerFollowCamera").GetComponent<FollowCameraRig>();
}

// Bone 0 of the ragdoll is the hip, whose collider is the one the kill volume responds to.
Collider& Hips(Player& p) {
  return *p.RagdollBones[0]->object().GetComponent<Collider>();
}

// Objects already marked for removal are skipped, since the world may still visit them before they
// are gone.
int CountNamed(StillArena& a, const std::string& name) {
  int n = 0;
  a.tw->ForEachObject([&](SceneObject& o) { n += o.name() == name && !o.removing() ? 1 : 0; });
  return n;
}

// Over the drop-off: beyond the gap in the east wall, where the floor ends.
constexpr Vec3 kOverTheEdge{23, 0, -9};

TEST(DieTrigger, FallingOffTheEdgeCostsOneLifeAndHoldsTheHumansCamera) {
  StillArena a;
  Player& h = *a.human;
  // If the camera followed nobody to begin with, the check after the fall would pass without
  // proving anything.
  ASSERT_TRUE(Rig(a).Follow);
  a.Place(h, kOverTheEdge);
  a.tw.StepSeconds(2.0f, kDt);
  EXPECT_TRUE(h.Dead);
  EXPECT_EQ(h.Lives, 4);
  EXPECT_FALSE(Rig(a).Follow) << "the camera stays where it is";
  // Still inside while knocked out: no further life.
  auto* volume = a.Named("EdgeKillVolume").GetComponent<DieTrigger>();
  // The hip enters the volume a second time by hand while the fighter is still knocked out.
  // Counting it would bring Lives down to 3.
  volume->OnTriggerEnter(Hips(h));
  a.tw.StepSeconds(1.0f, kDt);
  EXPECT_EQ(h.Lives, 4);
}

TEST(DieTrigger, AnAiFighterLeavesTheCameraAlone) {
  StillArena a;
  Player& robot = *a.ai[1];
  // The target is remembered from before the fall, so the check catches both a camera that lets go
  // and one that switches to somebody else.
  SceneObject* followed = Rig(a).Follow.get();
  a.Place(robot, kOverTheEdge);
  a.tw.StepSeconds(2.0f, kDt);
  EXPECT_TRUE(robot.Dead);
  EXPECT_EQ(robot.Lives, 4);
  EXPECT_EQ(Rig(a).Follow.get(), followed);
}

TEST(DieTrigger, OnlyTheHipBoneCounts) {
  StillArena a;
  Player& robot = *a.ai[0];
  auto* volume = a.Named("EdgeKillVolume").GetComponent<DieTrigger>();
  // The colliders that must not count go first. After the hip has knocked the fighter out, a wrong
  // response to them could no longer be told apart.
  volume->OnTriggerEnter(*robot.RagdollBones[5]->object().GetComponent<Collider>());
  volume->OnTriggerEnter(*robot.object().GetComponent<CapsuleMover>());
  EXPECT_FALSE(robot.Dead);
  volume->OnTriggerEnter(Hips(robot));
  EXPECT_TRUE(robot.Dead);
  EXPECT_EQ(robot.Lives, 4);
}

TEST(WaterTrigger, ALivingFighterWadingInSplashes) {
  StillArena a;
  Player& robot = *a.ai[0];
  // The fighter first stands beside the pond to show that being placed makes no splash. Moving to
  // z = -3 then gives exactly one, although the fighter carries several colliders.
  a.Place(robot, {-14, 0, -8});
  EXPECT_EQ(CountNamed(a, "WaterSplash"), 0);
  a.Place(robot, {-14, 0, -3});
  a.tw.Step(3, kDt);
  EXPECT_EQ(CountNamed(a, "WaterSplash"), 1);
  // Water neither harms nor stops.
  EXPECT_FLOAT_EQ(robot.HP, 100.0f);
  EXPECT_FALSE(robot.Dead);
}

TEST(WaterTrigger, NothingForAKnockedOutFighter) {
  StillArena a;
  Player& robot = *a.ai[0];
  robot.Death(nullptr, -1);
  auto* water = a.Named("Pond").GetComponent<WaterTrigger>();
  // The same kind of hip contact makes a splash for the living fighter below, so the missing one
  // here is due to the knock-out alone.
  water->OnTriggerEnter(Hips(robot));
  a.tw.Step(1, kDt);
  EXPECT_EQ(CountNamed(a, "WaterSplash"), 0);
  // A living one, at its hip bone.
  Player& viking = *a.ai[2];
  water->OnTriggerEnter(Hips(viking));
  ASSERT_EQ(CountNamed(a, "WaterSplash"), 1);
  // No step has run since the splash was made, so the hip is still where it was and the positions
  // can be compared almost exactly.
  EXPECT_LT(Distance(a.Named("WaterSplash").position(), Hips(viking).object().position()), 1e-4f);
}

TEST(WaterTrigger, SwitchesAWaypointOffWhileItIsInTheWater) {
  StillArena a;
  auto* water = a.Named("Pond").GetComponent<WaterTrigger>();
  SceneObject& point = a.tw.Make("Checkpoint");
  auto* marker = point.AddComponent<Checkpoint>();
  auto* col = point.AddComponent<SphereCollider>();
  // Entering disables only the Checkpoint component and leaving enables it again. Both calls are
  // made by hand, so the collider needs no real overlap with the pond.
  water->OnTriggerEnter(*col);
  EXPECT_FALSE(marker->enabled());
  water->OnTriggerExit(*col);
  EXPECT_TRUE(marker->enabled());
}

TEST(Items, AMedkitHealsOnceAndComesBackAfterItsTime) {
  StillArena a;
  Player& h = *a.human;
  Player& robot = *a.ai[0];
  SceneObject& kit = a.Named("Medkit 1");
  auto* items = kit.GetComponent<Items>();
  h.HP = 50;
  robot.HP = 50;
  // Both fighters reach it in the same physics step: one heal.
  h.object().SetPositionAndRotation(kit.position() + Vec3{0.2f, 0, 0}, Quat::Identity());
  robot.object().SetPositionAndRotation(kit.position() + Vec3{-0.2f, 0, 0}, Quat::Identity());
  a.tw.Step(3, kDt);
  // Only the sum is checked, because which fighter gets the 30 HP depends on the order of
  // contacts: 50 + 50 + 30 = 130. Two heals would give 160.
  EXPECT_FLOAT_EQ(h.HP + robot.HP, 130.0f);
  EXPECT_FALSE(items->Available());
  EXPECT_FALSE(items->ItemModel->activeSelf());
  EXPECT_FALSE(items->TakeItem()) << "taken already";

  // Both fighters step aside, as one left standing on the medkit could take it again as soon as it
  // returned and spoil the check for availability.
  a.Place(h, kit.position() + Vec3{3, 0, 0});
  a.Place(robot, kit.position() + Vec3{-3, 0, 0});
  // The two waits bracket a return time of 20 s: the medkit is still gone after about 19.5 s and
  // back after about 20.1 s.
  a.tw.StepSeconds(19.5f, 0.05f);
  EXPECT_FALSE(items->Available());
  a.tw.StepSeconds(0.6f, 0.05f);
  EXPECT_TRUE(items->Available());
  EXPECT_TRUE(items->ItemModel->activeSelf());
  // And heals the next one, once for all of its colliders (capsule, hip bone, contact volume).
  h.HP = 20;
  a.Place(h, kit.position());
  a.tw.Step(3, kDt);
  // 20 + 30 = 50. A second heal through another of the fighter's colliders would show as 80.
  EXPECT_FLOAT_EQ(h.HP, 50.0f);
  EXPECT_FALSE(items->Available());
}

TEST(Items, TheHealSoundPlaysOnTopOfOneAlreadyPlaying) {
  // Returns the loudest sample of the medkit's source after the given number of plays. The plays
  // start with no step in between, so the copies line up and their samples add.
  auto peak = [](int plays) {
    testing::TestWorld tw(RegisterAllTypes);
    auto& audio = tw->ensureSystem<AudioSystem>();
    audio.setHeadlessClock(false);
    SceneObject& kit = tw.Make("Medkit");
    kit.AddComponent<SoundSource>();
    auto* items = kit.AddComponent<Items>();
    items->HealSnd = "heal";
    tw.Step(1, kDt);
    for (int i = 0; i < plays; ++i) items->HealSound();
    audio.SyncSources();
    // The mixer writes two interleaved channels, hence two floats for each of the 1024 frames. The
    // tap below reads a single channel and needs only one.
    std::vector<float> out(2 * 1024);
    audio.mixer().Render(out.data(), 1024);
    std::vector<float> tap(1024);
    kit.GetComponent<SoundSource>()->GetOutputData(tap, 0);
    float p = 0;
    for (float s : tap) p = std::max(p, std::abs(s));
    return p;
  };
  const float one = peak(1), two = peak(2);
  // Silence would make the ratio below meaningless, so the test stops here if nothing was heard.
  ASSERT_GT(one, 0.0f);
  // If a new play restarted or replaced the one before, the ratio would be 1 instead of 2.
  EXPECT_NEAR(two / one, 2.0f, 0.05f);
}

TEST(Items, WithoutASoundTheMedkitIsTakenSilently) {
  testing::TestWorld tw(RegisterAllTypes);
  SceneObject& kit = tw.Make("Medkit");
  kit.AddComponent<SphereCollider>()->IsTrigger = true;
  // The object has no SoundSource and no sound name is set, yet taking the medkit must succeed and
  // use it up.
  auto* items = kit.AddComponent<Items>();
  tw.Step(1, kDt);
  EXPECT_TRUE(items->TakeItem());
  EXPECT_FALSE(items->Available());
}

TEST(LevelBounds, AFighterBelowTheKillDepthIsKnockedOutAndCounted) {
  StillArena a;
  a.tw->log().SetCapture(true);
  Player& robot = *a.ai[0];
  auto* bounds = a.Named("LevelBounds").GetComponent<LevelBounds>();
  // The limits belong to the arena, so this first makes sure that the kill depth lies well below
  // the floor.
  ASSERT_LT(bounds->Min.y, -5.0f);
  robot.object().setPosition({0, bounds->Min.y - 1, 0});
  a.tw.Step(10, kDt);
  EXPECT_TRUE(robot.Dead);
  EXPECT_EQ(robot.Lives, 4);
  EXPECT_EQ(bounds->FightersOut, 1);
  // The fighter may stay below the limit during these steps, and neither the counter nor the log
  // may grow for the same knock-out.
  a.tw.Step(20, kDt);
  EXPECT_EQ(bounds->FightersOut, 1) << "once per knock-out";
  const auto& log = a.tw->log().captured();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) {
                            return l.find("Out of bounds: fighter AI Ninja") != std::string::npos;
                          }),
            1);
}

TEST(LevelBounds, ARagdollFlungFarAwayIsKnockedOut) {
  StillArena a;
  Player& h = *a.human;
  auto* bounds = a.Named("LevelBounds").GetComponent<LevelBounds>();
  h.RagdollOn();
  // Only the body bone is moved and the fighter's root object stays in the arena, so the net must
  // go by the bone while the ragdoll is on.
  h.BodyBone()->object().setPosition({bounds->Max.x + 10, 3, 0});
  a.tw.Step(6, kDt);
  EXPECT_TRUE(h.Dead);
  EXPECT_FALSE(Rig(a).Follow) << "the camera holds, as for a kill volume";
}

TEST(LevelBounds, ALooseBodyIsRemovedOrPutBack) {
  for (bool putBack : {false, true}) {
    SCOPED_TRACE(putBack ? "put back" : "removed");
    StillArena a;
    auto* bounds = a.Named("LevelBounds").GetComponent<LevelBounds>();
    bounds->PutBackProps = putBack;
    SceneObject& barrel = a.Named("Barrel 1");
    // The barrel gets a few steps to settle first, so that home is a resting place to compare
    // against.
    a.tw.Step(10, kDt);
    const Vec3 home = barrel.position();
    barrel.setPosition({bounds->Max.x + 100, 5, 0});
    // A piece of debris goes in any case.
    SceneObject& piece = a.tw.Make("Piece");
    piece.AddComponent<PhysicsBody>()->setUseGravity(false);
    piece.AddComponent<SphereCollider>();
    // A lifetime of 100 s rules out that the piece removes itself during the test, so its
    // disappearance is the work of the net.
    piece.AddComponent<DebrisOff>()->TimeToDest = 100;
    piece.setPosition({0, bounds->Min.y - 5, 0});
    Ref<SceneObject> barrelRef(&barrel), pieceRef(&piece);
    a.tw.Step(10, kDt);
    EXPECT_FALSE(pieceRef);
    if (putBack) {
      ASSERT_TRUE(barrelRef);
      EXPECT_LT(Distance(barrel.position(), home), 0.5f);
      EXPECT_EQ(bounds->PropsPutBack, 1);
      // The counters keep the two outcomes apart: with putBack the barrel counts as put back and
      // only the piece as removed, otherwise both count as removed.
      EXPECT_EQ(bounds->PropsRemoved, 1);
    } else {
      EXPECT_FALSE(barrelRef);
      EXPECT_EQ(bounds->PropsRemoved, 2);
    }
  }
}

TEST(LevelBounds, NaNPositionsAreOutAndAnEmptyLevelHasNoNet) {
  testing::TestWorld tw(RegisterAllTypes);
  tw->log().SetCapture(true);
  SceneObject& o = tw.Make("Bounds");
  auto* bounds = o.AddComponent<LevelBounds>();
  tw.Step(1, kDt);
  bool said = false;
  for (auto& l : tw->log().captured())
    said = said || l.find("safety net is off") != std::string::npos;
  EXPECT_TRUE(said) << "no static geometry to take the box from";
  // With no geometry to measure, the box is set by hand, which lets Inside be tested on its own.
  bounds->Min = {-1, -1, -1};
  bounds->Max = {1, 1, 1};
  EXPECT_TRUE(bounds->Inside({0, 0, 0}));
  // Comparisons with NaN are false, so Inside has to require that each coordinate lies within the
  // limits. A test for lying beyond them would let NaN pass as inside.
  EXPECT_FALSE(bounds->Inside({0, std::nanf(""), 0}));
  EXPECT_FALSE(bounds->Inside({2, 0, 0}));
}

}  // namespace
}  // namespace ka
