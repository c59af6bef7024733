/*
 * Runs ParticleEffect components in a test world and follows them from play to fade-out: burst and
 * steady emission, looping, stopping, deactivation, frozen time and the hand-over to a render
 * frame. A helper attaches the component with its fields already set; the tests then advance time
 * by stepping the world and read the particles and the playing state. Burst sizes, rates and
 * lifetimes are taken from the presets where an expectation depends on them.
 */
#include "platform/render/particle_effect.h"

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/register.h"
#include "platform/render/render_system.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// Fills in the fields before attaching, since a play-on-awake effect has already emitted when this
// returns and tests read its particles without a step. The object takes ownership through the
// unique_ptr, so the returned pointer is borrowed and must not be deleted.
ParticleEffect* MakeEffect(testing::TestWorld& tw, const std::string& preset, bool playOnAwake,
                           bool loop = false, float duration = 0) {
  auto& o = tw.Make(preset);
  auto* p = new ParticleEffect;
  p->Preset = preset;
  p->PlayOnAwake = playOnAwake;
  p->Loop = loop;
  p->Duration = duration;
  o.AddComponent(std::unique_ptr<Component>(p), kHookUpdate, nullptr);
  return p;
}

class Presets : public ::testing::TestWithParam<const char*> {};

TEST_P(Presets, EachPresetEmitsAndEndsOrLoops) {
  testing::TestWorld tw{RegisterRenderTypes};
  ParticleEffect* p = MakeEffect(tw, GetParam(), true);
  EXPECT_FALSE(tw->log().Contains("unknown preset"));
  tw.StepSeconds(0.25f);
  EXPECT_GT(p->particleCount(), 0) << GetParam();
  EXPECT_TRUE(p->isPlaying());
  for (const Particle& q : p->particles()) {
    EXPECT_TRUE(std::isfinite(q.position.x) && std::isfinite(q.position.y));
    EXPECT_LE(q.age, q.lifetime);
  }
  const ParticlePreset& s = p->settings();
  // Waits past the emission period plus the longest lifetime, so a one-shot effect must be empty
  // by then, and particles still present in a looping one come from renewed emission.
  tw.StepSeconds(s.duration + s.lifetimeMax + 0.1f);
  if (s.loop) {
    EXPECT_TRUE(p->isPlaying());
    EXPECT_GT(p->particleCount(), 0);
  } else {
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(All, Presets,
                         ::testing::Values("HitSparks", "RunDust", "Splash", "Blast", "Portal",
                                           "Heal", "Wick"));

TEST(ParticleEffect, ABurstEmitsItsCountAtOnce) {
  testing::TestWorld tw{RegisterRenderTypes};
  ParticlePreset sparks;
  ASSERT_TRUE(FindParticlePreset("HitSparks", sparks));
  ASSERT_GT(sparks.burst, 0);
  ParticleEffect* p = MakeEffect(tw, "HitSparks", false);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->isPlaying());
  p->Play();
  EXPECT_EQ(p->particleCount(), sparks.burst);
  EXPECT_TRUE(p->isPlaying());
  p->Play();  // a second hit bursts again on top
  // The preset's cap limits the sum: a burst of 20 with a cap of 30 would leave 30 after two
  // plays, not 40.
  EXPECT_EQ(p->particleCount(), std::min(2 * sparks.burst, sparks.maxParticles));
}

TEST(ParticleEffect, AContinuousEmitterEmitsAtItsRate) {
  testing::TestWorld tw{RegisterRenderTypes};
  ParticlePreset dust;
  ASSERT_TRUE(FindParticlePreset("RunDust", dust));
  ParticleEffect* p = MakeEffect(tw, "RunDust", false);
  p->Play();
  // Long-lived enough that nothing dies within a third of a second.
  ASSERT_GT(dust.lifetimeMin, 0.34f);
  // With no deaths the count is rate times time, so 30 per second would give 10. The tolerance
  // allows for one particle more or less at the edges of the interval.
  tw.StepSeconds(1.0f / 3.0f);
  EXPECT_NEAR(p->particleCount(), dust.rate / 3, 1.01);
}

TEST(ParticleEffect, StopEndsEmissionButLetsParticlesFadeOut) {
  testing::TestWorld tw{RegisterRenderTypes};
  ParticleEffect* p = MakeEffect(tw, "RunDust", true);
  tw.StepSeconds(0.5f);
  int alive = p->particleCount();
  ASSERT_GT(alive, 0);
  p->Stop();
  // Playing ends at once although particles remain; they are given the longest lifetime to run out
  // before the effect must report that it is no longer alive.
  EXPECT_FALSE(p->isPlaying());
  EXPECT_FALSE(p->isEmitting());
  tw.Step();
  EXPECT_GT(p->particleCount(), 0);
  EXPECT_LE(p->particleCount(), alive);
  tw.StepSeconds(p->settings().lifetimeMax + 0.05f);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->isAlive());
}

TEST(ParticleEffect, TheDesignersLoopAndDurationWin) {
  testing::TestWorld tw{RegisterRenderTypes};
  ParticleEffect* p = MakeEffect(tw, "Portal", true, /*loop=*/true, /*duration=*/0.5f);
  EXPECT_TRUE(p->settings().loop);
  EXPECT_FLOAT_EQ(p->settings().duration, 0.5f);
  // Three seconds is six times the duration of 0.5, so only looping can keep the emitter going.
  tw.StepSeconds(3);
  EXPECT_TRUE(p->isEmitting());
  ParticleEffect* once = MakeEffect(tw, "Portal", true, false, 0.2f);
  tw.StepSeconds(0.3f);
  EXPECT_FALSE(once->isEmitting());
}

TEST(ParticleEffect, ReactivatingRestartsAndDeactivatingClears) {
  testing::TestWorld tw{RegisterRenderTypes};
  ParticleEffect* p = MakeEffect(tw, "Heal", true);
  tw.StepSeconds(2.5f);
  EXPECT_FALSE(p->isPlaying());
  // No step is taken between these checks: clearing on deactivation and the new burst on
  // activation must both happen immediately.
  p->object().SetActive(false);
  EXPECT_EQ(p->particleCount(), 0);
  p->object().SetActive(true);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_GT(p->particleCount(), 0) << "the heal burst plays again";
}

TEST(ParticleEffect, PausedTimeFreezesParticles) {
  testing::TestWorld tw{RegisterRenderTypes};
  ParticleEffect* p = MakeEffect(tw, "RunDust", true);
  tw.StepSeconds(0.3f);
  // Has to be a copy, because a reference would compare the live particles with themselves.
  auto before = p->particles();
  tw->time().timeScale = 0;
  tw.Step(10);
  ASSERT_EQ(p->particles().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(p->particles()[i].position, before[i].position);
}

TEST(ParticleEffect, ParticlesStayInTheWorldWhenTheEmitterMoves) {
  testing::TestWorld tw{RegisterRenderTypes};
  ParticleEffect* p = MakeEffect(tw, "HitSparks", true);
  Vec3 first = p->particles().front().position;
  // A particle tied to the emitter would jump 100 units with it; a free one only drifts for a
  // single step.
  p->object().setPosition({100, 0, 0});
  tw.Step();
  EXPECT_LT(Distance(p->particles().front().position, first), 1.0f);
}

TEST(ParticleEffect, DrawsNoGameRandomNumbers) {
  // Both worlds take the same steps and differ only in the effect, so equal next numbers show that
  // it drew none. This relies on the two generators starting from the same seed.
  testing::TestWorld a{RegisterRenderTypes}, b{RegisterRenderTypes};
  MakeEffect(a, "Blast", true);
  a.Step(10);
  b.Step(10);
  EXPECT_EQ(a->random().NextU32(), b->random().NextU32());
}

TEST(ParticleEffect, UnknownPresetIsReportedAndStillPlays) {
  testing::TestWorld tw{RegisterRenderTypes};
  ParticleEffect* p = MakeEffect(tw, "Confetti", true);
  EXPECT_TRUE(tw->log().Contains("Confetti"));
  EXPECT_GT(p->particleCount(), 0);
  ParticlePreset unused;
  EXPECT_FALSE(FindParticlePreset("Confetti", unused));
}

TEST(ParticleEffect, VisibleParticlesReachTheFrameByBlendKind) {
  testing::TestWorld tw{RegisterRenderTypes};
  auto& rs = tw->ensureSystem<RenderSystem>();
  auto& cam = tw.Make("Cam");
  cam.setTag("MainCamera");
  cam.setPosition({0, 1, -6});
  cam.AddComponent<Camera>();
  ParticleEffect* sparks = MakeEffect(tw, "HitSparks", true);
  ParticleEffect* dust = MakeEffect(tw, "RunDust", true);
  tw.Step();
  FrameData f;
  // The counts agree only if no particle is culled, hence a camera that looks at the effects, and
  // if each effect goes to the list for its own blending.
  rs.BuildFrame(f, {1280, 720});
  EXPECT_EQ(static_cast<int>(f.particlesAdditive.size()), sparks->particleCount());
  EXPECT_EQ(static_cast<int>(f.particlesAlpha.size()), dust->particleCount());
}

}  // namespace
}  // namespace ka
