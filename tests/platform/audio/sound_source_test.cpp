/*
 * Exercises SoundSource components and the AudioSystem behind them in a world without an audio
 * device. A source's fields choose the clip, group, volume and panning; the system finds or
 * synthesizes the clip and passes the settings to a mixer voice. Tests observe the result either
 * by stepping the world, which lets the headless clock play sounds out, or by switching that clock
 * off and rendering from the mixer directly. Clips of one constant value make the expected output
 * levels simple products of the gains.
 */
#include "platform/audio/sound_source.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/audio/register.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

using testing::TestWorld;

ClipPtr Constant(const char* name, float value, float seconds) {
  return MakeClip(name, std::vector<float>(static_cast<size_t>(seconds * kAudioSampleRate), value));
}

// Member order matters: audio is initialized from tw, so tw must be declared first. The
// constructor then adds the two constant clips that the tests refer to by name.
struct AudioWorld {
  TestWorld tw{RegisterAudioTypes};
  AudioSystem& audio = tw->ensureSystem<AudioSystem>();
  AudioWorld() {
    audio.clips().Add(Constant("dc", 0.5f, 1.0f));
    audio.clips().Add(Constant("short", 0.25f, 0.5f));
  }
  SoundSource& Source(const char* name, const char* clip, SceneObject* parent = nullptr) {
    auto* s = tw.Make(name, parent).AddComponent<SoundSource>();
    s->Clip = clip;
    return *s;
  }
  // Syncing comes before rendering so that the mixer sees the sources' current fields even though
  // no world step has run.
  std::vector<float> Mix(int frames) {
    audio.SyncSources();
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    audio.mixer().Render(out.data(), frames);
    return out;
  }
};

TEST(AudioSystem, HeadlessOpensNoDeviceAndSynthesizesOnlyWhatIsAskedFor) {
  AudioWorld w;
  EXPECT_FALSE(w.audio.deviceOpen());
  EXPECT_TRUE(w.audio.problems().empty());
  EXPECT_FALSE(w.audio.clips().Has("punch"));
  EXPECT_EQ(w.audio.effectSynthesisMs(), 0);
  // Asking for a variant rather than the base name shows that the lookup finds the recipe behind
  // it.
  ClipPtr second = w.audio.FindClip("punch_2");
  ASSERT_TRUE(second);
  // The whole recipe is made at once: its other variants are there now.
  EXPECT_TRUE(w.audio.clips().Has("punch"));
  EXPECT_TRUE(w.audio.clips().Has("punch_4"));
  EXPECT_FALSE(w.audio.clips().Has("kick"));
  // A repeated lookup must return the same clip object, not a second synthesis with equal samples.
  EXPECT_EQ(w.audio.FindClip("punch_2"), second);
  // The recipe exists but has no ninth variant, so the result is a null clip.
  EXPECT_FALSE(w.audio.FindClip("punch_9"));
  for (const char* name : {"punch", "kick", "whoosh", "blast", "coin", "splash", "footstep",
                           "landing", "grab", "throw", "portal", "heal", "slowmo", "music_rooftop",
                           "music_harbour", "music_factory", "music_desert"})
    EXPECT_TRUE(w.audio.FindClip(name)) << name;
  EXPECT_GT(w.audio.effectSynthesisMs(), 0);
}

TEST(AudioSystem, SynthesizingLaterGivesTheSameSamplesAsAllAtOnce) {
  // The lazy world makes three recipes on demand while the other makes them all, so equal samples
  // show that a recipe's result does not depend on what was synthesized before it.
  AudioWorld lazy, eager;
  eager.audio.SynthesizeAll();
  for (const char* name : {"blast", "footstep_3", "coins"}) {
    ClipPtr a = lazy.audio.FindClip(name);
    ASSERT_TRUE(a) << name;
    EXPECT_EQ(a->samples, eager.audio.clips().Find(name)->samples) << name;
  }
}

TEST(SoundSource, DesignerFieldsAndOperationsAreRegistered) {
  TestWorld tw(RegisterAudioTypes);
  const TypeInfo* t = tw->registry().Find("SoundSource");
  ASSERT_TRUE(t);
  for (const char* f : {"Clip", "Volume", "Loop", "PlayOnEnable", "PlayOnAwake", "Group", "Spatial",
                        "MinDistance", "MaxDistance"})
    EXPECT_TRUE(t->FindField(f)) << f;
  auto& o = tw.Make("Speaker");
  auto* s = o.AddComponent<SoundSource>();
  s->Clip = "coin";
  EXPECT_TRUE(tw->registry().Invoke(*s, "Play"));
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(tw->registry().Invoke(*s, "Stop"));
  EXPECT_FALSE(s->isPlaying());
  FieldValue clip = FieldValue::String("heal");
  EXPECT_TRUE(tw->registry().Invoke(*s, "PlayOneShot", &clip));
  EXPECT_TRUE(s->isPlaying());
}

TEST(SoundSource, PlayOnEnablePlaysAtEveryActivationAndDeactivationStops) {
  AudioWorld w;
  auto& parent = w.tw.Make("Music");
  // The parent is inactive before the source is added, so PlayOnEnable can be set before the
  // component is first enabled.
  parent.SetActive(false);
  SoundSource& s = w.Source("Track", "dc", &parent);
  s.PlayOnEnable = true;
  EXPECT_FALSE(s.isPlaying());
  parent.SetActive(true);
  EXPECT_TRUE(s.isPlaying());
  parent.SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  parent.SetActive(true);
  EXPECT_TRUE(s.isPlaying());

  // This object is active from the start and leaves PlayOnEnable at its default, so nothing plays.
  SoundSource& quiet = w.Source("Quiet", "dc");
  EXPECT_FALSE(quiet.isPlaying());
}

TEST(SoundSource, TheHeadlessClockPlaysClipsOutOnTheWorldsRealTime) {
  AudioWorld w;
  SoundSource& s = w.Source("Shot", "short");
  s.Play();
  EXPECT_NEAR(s.clipLength(), 0.5f, 1e-4f);
  w.tw.StepSeconds(0.45f, 0.05f);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.45f, 0.002f);
  // Slow motion and pause change game time, not how fast sound plays.
  w.tw->time().timeScale = 0.1f;
  // Real time reaches 0.55 s, past the clip's 0.5 s. On scaled time the clip would stand at only
  // 0.46 s and still be playing.
  w.tw.StepSeconds(0.1f, 0.05f);
  EXPECT_FALSE(s.isPlaying());

  s.Loop = true;
  s.Play();
  // 1.2 s is two full passes of the 0.5 s clip plus 0.2 s of a third.
  w.tw.StepSeconds(1.2f, 0.05f);
  EXPECT_TRUE(s.isPlaying());
  // Clearing Loop during playback lets the current pass finish: about 0.3 s remain, and the next
  // 0.5 s covers them.
  s.Loop = false;
  w.tw.StepSeconds(0.5f, 0.05f);
  EXPECT_FALSE(s.isPlaying());
}

TEST(SoundSource, TheSpeakerMeterFollowsTheSourceVolume) {
  AudioWorld w;
  SoundSource& s = w.Source("Music", "dc");
  s.Group = "Music";
  s.Loop = true;
  s.Volume = 0.4f;
  s.Play();
  w.tw.Step(10);
  std::vector<float> samples(256);
  s.GetOutputData(samples, 0);
  double sum = 0;
  for (float x : samples) sum += double(x) * x;
  // The RMS of a constant signal is its level, here the clip's 0.5 times the volume 0.4.
  EXPECT_NEAR(std::sqrt(sum / 256), 0.2, 0.002);
  s.Stop();
  w.tw.Step(10);
  s.GetOutputData(samples, 0);
  for (float x : samples) ASSERT_EQ(x, 0.0f);
}

TEST(SoundSource, GroupRoutesToItsMixerParameter) {
  struct Case {
    const char* group;
    const char* muted;
    bool silent;
  } cases[] = {{"Music", "MusicVolume", true},
               {"Music", "SfxVolume", false},
               {"Sfx", "SfxVolume", true},
               {"Sfx", "MusicVolume", false}};
  for (auto c : cases) {
    SCOPED_TRACE(std::string(c.group) + " with " + c.muted + " at -80");
    AudioWorld w;
    // With the headless clock off, the test itself decides how many frames the mixer renders.
    w.audio.setHeadlessClock(false);
    SoundSource& s = w.Source("S", "dc");
    s.Group = c.group;
    s.Play();
    w.audio.mixer().SetFloat(c.muted, -80);
    // This render is thrown away: it lets the volume ramp run out, so the next block holds the
    // settled level.
    w.Mix(AudioMixer::kRampFrames);
    auto out = w.Mix(64);
    // Comparing two booleans checks both directions: the matching parameter must give exact zero,
    // and the other group's parameter must leave the sound audible.
    EXPECT_EQ(out[0] == 0.0f, c.silent) << out[0];
  }
}

TEST(SoundSource, SpatialSourcesPanAndFadeAgainstTheMainCamera) {
  struct Case {
    const char* where;
    Vec3 position;
    float cameraYaw;
    bool louderRight, louderLeft;
  } cases[] = {{"right", {5, 0, 0}, 0, true, false},
               {"left", {-5, 0, 0}, 0, false, true},
               {"ahead", {0, 0, 5}, 0, false, false},
               {"right, camera turned round", {5, 0, 0}, 180, false, true},
               {"ahead, camera turned right", {0, 0, 5}, 90, false, true}};
  for (auto c : cases) {
    SCOPED_TRACE(c.where);
    AudioWorld w;
    w.audio.setHeadlessClock(false);
    auto& camera = w.tw.Make("Main Camera");
    camera.setTag("MainCamera");
    // Yaw turns the listener's right-hand side. At 180 degrees right is -x, so a source at +x is
    // on the left; at 90 degrees right is -z, so a source at +z is on the left too.
    camera.setEulerAngles({0, c.cameraYaw, 0});
    SoundSource& s = w.Source("Boom", "dc");
    s.Spatial = true;
    s.MinDistance = 1;
    s.MaxDistance = 50;
    s.Loop = true;
    s.object().setPosition(c.position);
    s.Play();
    auto out = w.Mix(512);
    // The last frame of the block is read, where any gain ramp has had the most time to settle.
    float l = out[511 * 2], r = out[511 * 2 + 1];
    EXPECT_EQ(r > l * 1.5f, c.louderRight) << l << " " << r;
    EXPECT_EQ(l > r * 1.5f, c.louderLeft) << l << " " << r;
    // With a minimum distance of 1, the gain at 5 is 1/5, so the louder side is about 0.5 * 0.2 =
    // 0.1, below the limit of 0.15.
    EXPECT_LT(std::max(l, r), 0.5f * 0.3f);  // five metres away is quieter than one
  }
}

TEST(SoundSource, UnknownClipOrGroupIsReportedOnceWithObjectAndField) {
  AudioWorld w;
  SoundSource& s = w.Source("Crate", "no_such_clip");
  s.Play();
  s.Play();
  EXPECT_FALSE(s.isPlaying());
  // Counts log lines that name the object, the field and the bad value together; two Play calls
  // must leave just one.
  int count = 0;
  for (auto& line : w.tw->log().captured())
    if (line.find("Crate") != std::string::npos && line.find("Clip") != std::string::npos &&
        line.find("no_such_clip") != std::string::npos)
      ++count;
  EXPECT_EQ(count, 1);

  s.Clip = "dc";
  s.Group = "Voices";
  s.Play();
  w.tw.Step(2);
  EXPECT_TRUE(s.isPlaying());
  // An unknown group does not stop the sound: it falls back to Sfx and the problem is logged.
  EXPECT_EQ(s.lastSettings().group, MixerGroup::Sfx);
  EXPECT_TRUE(w.tw->log().Contains("Group: \"Voices\""));
}

TEST(SoundSource, RemovedSourcesFreeTheirVoice) {
  AudioWorld w;
  SoundSource& s = w.Source("Shot", "dc");
  s.Play();
  // The handle is copied now because the source is gone after the step, when its voice is checked.
  VoiceHandle v = s.voice();
  EXPECT_TRUE(w.audio.mixer().IsPlaying(v));
  w.tw->Remove(s.object());
  w.tw.Step();
  EXPECT_FALSE(w.audio.mixer().IsPlaying(v));
  EXPECT_EQ(w.audio.mixer().playingVoiceCount(), 0);
}

}  // namespace
}  // namespace ka
