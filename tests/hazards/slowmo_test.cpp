// Slow motion: its fixed timing, the tint and sound, overlapping runs, and normal time coming back
// when the effect's object goes away or the pause owns the clock.
#include <gtest/gtest.h>

#include <vector>

#include "game_registry.h"
#include "hazards/slowmo.h"
#include "match/game_manager.h"
#include "platform/audio/sound_source.h"
#include "platform/core/world.h"
#include "platform/render/post_effect_volume.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class PausedScope {
 public:
  explicit PausedScope(bool v) : saved_(GameManager::Paused) { GameManager::Paused = v; }
  ~PausedScope() { GameManager::Paused = saved_; }
  PausedScope(const PausedScope&) = delete;
  PausedScope& operator=(const PausedScope&) = delete;

 private:
  bool saved_;
};

struct Scene {
  Scene() : tw(RegisterAllTypes) {
    volume = tw.Make("PostEffects").AddComponent<PostEffectVolume>();
    SceneObject& snd = tw.Make("SlowMoSnd");
    snd.setTag("SlowMoSnd");
    sound = snd.AddComponent<SoundSource>();
    sound->Clip = "slowmo";
    owner = &tw.Make("Fighter");
    slowmo = owner->AddComponent<Slowmo>();
    tw.Step();
  }
  float scale() { return tw->time().timeScale; }
  float fixed() { return tw->time().fixedDeltaTime; }
  testing::TestWorld tw;
  PostEffectVolume* volume;
  SoundSource* sound;
  SceneObject* owner;
  Slowmo* slowmo;
};

TEST(Slowmo, FindsTheTintAndTheSoundAtStart) {
  Scene s;
  EXPECT_EQ(s.slowmo->postProcVolume(), s.volume);
  EXPECT_EQ(s.slowmo->Sound.get(), &s.sound->object());
}

TEST(Slowmo, PausesThenSlowsTimeFor005ScaledSecondsWithSoundAndTint) {
  Scene s;
  s.slowmo->SlowMoActivate(5, 9);  // the two values change nothing
  s.tw.Step(17, kDt);
  EXPECT_FLOAT_EQ(s.scale(), 1.0f);
  EXPECT_FALSE(s.volume->ChromaticAberrationOn);
  s.tw.Step(1, kDt);  // 0.3 s
  EXPECT_FLOAT_EQ(s.scale(), 0.075f);
  EXPECT_FLOAT_EQ(s.fixed(), 0.0015f);
  EXPECT_TRUE(s.volume->ChromaticAberrationOn);
  EXPECT_TRUE(s.sound->isPlaying());
  EXPECT_TRUE(s.slowmo->slowing());
  // 0.05 s of game time at 7.5 % is about 0.67 s of real time.
  s.tw.StepSeconds(0.62f, kDt);
  EXPECT_FLOAT_EQ(s.scale(), 0.075f);
  s.tw.StepSeconds(0.07f, kDt);
  EXPECT_FLOAT_EQ(s.scale(), 1.0f);
  EXPECT_FLOAT_EQ(s.fixed(), 0.02f);
  EXPECT_FALSE(s.volume->ChromaticAberrationOn);
  EXPECT_FALSE(s.slowmo->slowing());
}

TEST(Slowmo, OverlappingRunsEachSlowAndRestoreTime) {
  Scene s;
  s.slowmo->SlowMoActivate(0, 0);
  s.tw.Step(6, kDt);
  s.slowmo->SlowMoActivate(0, 0);
  // The first run's end restores normal time for both; the second, still in its 0.3 s wait
  // (stretched by the slow phase), then slows time again by itself.
  std::vector<float> phases{s.scale()};
  for (int i = 0; i < 240; ++i) {
    s.tw.Step(1, kDt);
    if (s.scale() != phases.back()) phases.push_back(s.scale());
  }
  EXPECT_EQ(phases, (std::vector<float>{1.0f, 0.075f, 1.0f, 0.075f, 1.0f}));
  EXPECT_FLOAT_EQ(s.fixed(), 0.02f);
}

TEST(Slowmo, NormalTimeComesBackWhenTheEffectGoesAway) {
  enum How { kDeactivated, kDisabled, kRemoved };
  for (How how : {kDeactivated, kDisabled, kRemoved}) {
    SCOPED_TRACE(how);
    Scene s;
    s.slowmo->SlowMoActivate(0, 0);
    s.tw.StepSeconds(0.35f, kDt);
    ASSERT_FLOAT_EQ(s.scale(), 0.075f);
    if (how == kDeactivated) s.owner->SetActive(false);
    if (how == kDisabled) s.slowmo->setEnabled(false);
    if (how == kRemoved) s.tw->Remove(*s.owner);
    s.tw.Step(1, kDt);
    EXPECT_FLOAT_EQ(s.scale(), 1.0f);
    EXPECT_FLOAT_EQ(s.fixed(), 0.02f);
    EXPECT_FALSE(s.volume->ChromaticAberrationOn);
    s.tw.StepSeconds(2.0f, kDt);
    EXPECT_FLOAT_EQ(s.scale(), 1.0f);
  }
}

TEST(Slowmo, LeavesThePauseAloneWhenItEnds) {
  Scene s;
  s.slowmo->SlowMoActivate(0, 0);
  s.tw.StepSeconds(0.35f, kDt);
  ASSERT_FLOAT_EQ(s.scale(), 0.075f);
  // The pause screen comes up, then "Menu" or a restart unloads the fighter meanwhile.
  PausedScope paused(true);
  s.tw->time().timeScale = 0;
  s.tw.StepSeconds(1.0f, kDt);
  EXPECT_FLOAT_EQ(s.scale(), 0.0f) << "the routine waits in game time";
  s.owner->SetActive(false);
  EXPECT_FLOAT_EQ(s.scale(), 0.0f) << "still paused";
  EXPECT_FLOAT_EQ(s.fixed(), 0.02f) << "but the physics step is normal again";
}

TEST(Slowmo, NeverLowersTimeDuringThePause) {
  Scene s;
  PausedScope paused(true);
  s.tw->time().timeScale = 0;
  s.slowmo->SlowMoOn();
  EXPECT_FLOAT_EQ(s.scale(), 0.0f);
  s.slowmo->SlowMoOff();
  EXPECT_FLOAT_EQ(s.scale(), 0.0f);
  EXPECT_FLOAT_EQ(s.fixed(), 0.02f);
}

TEST(Slowmo, ResumingDuringTheSlowedPhaseKeepsTheShortStepUntilTheEnd) {
  Scene s;
  s.slowmo->SlowMoActivate(0, 0);
  s.tw.StepSeconds(0.35f, kDt);
  {
    PausedScope paused(true);
    s.tw->time().timeScale = 0;
    s.tw.Step(10, kDt);
  }
  s.tw->time().timeScale = 1;  // the resume
  EXPECT_FLOAT_EQ(s.fixed(), 0.0015f);
  s.tw.StepSeconds(0.1f, kDt);
  EXPECT_FLOAT_EQ(s.scale(), 1.0f);
  EXPECT_FLOAT_EQ(s.fixed(), 0.02f);
}

}  // namespace
}  // namespace ka
