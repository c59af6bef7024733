/*
 * The tests play made-up clips with known sample values through an AudioMixer and compare what it
 * renders with figures worked out by hand. No sound device is involved: time moves only when a
 * test calls Render, so each frame count is exact. The usual order is CreateVoice, Configure,
 * Play, Render. Output is interleaved stereo, so frame i has its left sample at index i * 2 and
 * its right one just after. The values given to Configure are volume, loop, group, left gain and
 * right gain.
 */
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ka {
namespace {

/// A square wave of constant amplitude: its RMS equals its amplitude.
ClipPtr Square(const char* name, float amplitude, int frames, int period = 96) {
  std::vector<float> s(static_cast<size_t>(frames));
  // With the default period, frames 0 to 47 are high and 48 to 95 low. As every sample has the
  // same size, the RMS holds over any stretch, even one that cuts a period short.
  for (int i = 0; i < frames; ++i)
    s[static_cast<size_t>(i)] = (i % period) < period / 2 ? amplitude : -amplitude;
  return MakeClip(name, std::move(s));
}

// A flat signal makes each output sample the plain sum of value times gain, so mixes can be
// checked one sample at a time.
ClipPtr Constant(const char* name, float value, int frames) {
  return MakeClip(name, std::vector<float>(static_cast<size_t>(frames), value));
}

std::vector<float> Render(AudioMixer& m, int frames) {
  // Filled with an absurd value so that frames the mixer fails to write stand out instead of
  // passing for silence.
  std::vector<float> out(static_cast<size_t>(frames) * 2, 123.0f);
  m.Render(out.data(), frames);
  return out;
}

float Rms(const std::vector<float>& stereo, int channel, size_t from = 0) {
  double sum = 0;
  size_t n = 0;
  // Steps over the other channel: channel 1 from frame 10 starts at index 21. The sum is kept in
  // double so thousands of small squares do not lose precision.
  for (size_t i = from * 2 + static_cast<size_t>(channel); i < stereo.size(); i += 2, ++n)
    sum += double(stereo[i]) * stereo[i];
  return n ? static_cast<float>(std::sqrt(sum / n)) : 0;
}

TEST(Decibels, ConvertToAmplitude) {
  // The gain is 10^(dB/20), so -20 gives 0.1, down to a floor: -79.9 still yields a tiny gain,
  // while -80 and below are exactly 0.
  struct Case {
    float dB, gain;
  } cases[] = {{0, 1},       {-6, 0.5012f},        {-20, 0.1f}, {-40, 0.01f},
               {6, 1.9953f}, {-79.9f, 1.0116e-4f}, {-80, 0},    {-120, 0}};
  for (auto c : cases) EXPECT_NEAR(DecibelsToGain(c.dB), c.gain, c.gain * 0.001f + 1e-7f) << c.dB;
}

TEST(Mixer, ExposedParametersAreTheTwoGroupVolumes) {
  AudioMixer m;
  // 42 is there to be overwritten, which proves that GetFloat wrote the default of 0.
  float v = 42;
  EXPECT_TRUE(m.GetFloat("MusicVolume", v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(m.SetFloat("MusicVolume", -12.5f));
  EXPECT_TRUE(m.SetFloat("SfxVolume", -3));
  EXPECT_TRUE(m.GetFloat("MusicVolume", v));
  EXPECT_EQ(v, -12.5f);
  EXPECT_TRUE(m.GetFloat("SfxVolume", v));
  EXPECT_EQ(v, -3);
  // Values below the floor are stored as -80, not refused.
  EXPECT_TRUE(m.SetFloat("SfxVolume", -300));
  EXPECT_TRUE(m.GetFloat("SfxVolume", v));
  EXPECT_EQ(v, -80);

  // Unknown names fail, the match is case-sensitive, and a failed read must leave the caller's
  // variable alone.
  v = 7;
  EXPECT_FALSE(m.SetFloat("MasterVolume", 0));
  EXPECT_FALSE(m.GetFloat("musicvolume", v));
  EXPECT_EQ(v, 7);
}

TEST(Mixer, GroupDecibelsScaleOnlyTheirOwnGroup) {
  struct Case {
    const char* parameter;
    float dB;
    float musicGain, sfxGain;
  } cases[] = {
      {"SfxVolume", 0, 1, 1},          {"SfxVolume", -6, 1, 0.5012f}, {"SfxVolume", -80, 1, 0},
      {"MusicVolume", -6, 0.5012f, 1}, {"MusicVolume", -80, 0, 1},    {"MusicVolume", -20, 0.1f, 1},
  };
  for (auto c : cases) {
    SCOPED_TRACE(std::string(c.parameter) + " " + std::to_string(c.dB));
    AudioMixer m;
    // Music on the left ear only, effects on the right, so one render shows both groups.
    VoiceHandle music = m.CreateVoice(), sfx = m.CreateVoice();
    m.Configure(music, {1, true, MixerGroup::Music, 1, 0});
    m.Configure(sfx, {1, true, MixerGroup::Sfx, 0, 1});
    m.Play(music, Square("m", 0.4f, 4800));
    m.Play(sfx, Square("s", 0.4f, 4800));
    ASSERT_TRUE(m.SetFloat(c.parameter, c.dB));
    Render(m, AudioMixer::kRampFrames * 2);  // past the glide
    auto out = Render(m, 4096);
    // For MusicVolume at -6 the left ear should read 0.4 * 0.5012, about 0.2, while the right
    // stays at 0.4. The small constant gives the muted cases, where the wanted value is 0, some
    // tolerance.
    EXPECT_NEAR(Rms(out, 0), 0.4f * c.musicGain, 0.4f * c.musicGain * 0.01f + 1e-6f);
    EXPECT_NEAR(Rms(out, 1), 0.4f * c.sfxGain, 0.4f * c.sfxGain * 0.01f + 1e-6f);
  }
}

TEST(Mixer, VolumeChangesGlideInsteadOfJumping) {
  AudioMixer m;
  VoiceHandle v = m.CreateVoice();
  m.Configure(v, {1, true, MixerGroup::Sfx, 1, 1});
  // Flat on purpose: the jumps of a square wave would hide the steps being measured.
  m.Play(v, Constant("dc", 0.5f, 1000));
  // Gets the voice sounding at 0.5 before the volume drops; prev below starts from that level.
  Render(m, 64);
  m.Configure(v, {0, true, MixerGroup::Sfx, 1, 1});
  auto out = Render(m, AudioMixer::kRampFrames + 16);
  float maxStep = 0;
  float prev = 0.5f;
  for (int i = 0; i < AudioMixer::kRampFrames + 16; ++i) {
    maxStep = std::max(maxStep, std::abs(out[static_cast<size_t>(i) * 2] - prev));
    prev = out[static_cast<size_t>(i) * 2];
  }
  // A straight glide from 0.5 to 0 over kRampFrames moves by 0.5 / kRampFrames per frame; the 1%
  // is for rounding. The next check wants exact silence once the glide is over.
  EXPECT_LE(maxStep, 0.5f / AudioMixer::kRampFrames * 1.01f);
  EXPECT_EQ(out[static_cast<size_t>(AudioMixer::kRampFrames) * 2], 0.0f);
}

TEST(Mixer, LoudnessMeterReadsTheSourceOutput) {
  struct Case {
    float amplitude, volume;
  } cases[] = {{0.5f, 1}, {0.2f, 1}, {0.8f, 0.25f}, {0.05f, 0.5f}};
  for (auto c : cases) {
    AudioMixer m;
    VoiceHandle v = m.CreateVoice();
    m.Configure(v, {c.volume, true, MixerGroup::Sfx, 1, 1});
    m.Play(v, Square("sq", c.amplitude, 9600, 48));
    // The meter sits before the group: muting effects does not still the speakers' meter.
    m.SetFloat("SfxVolume", -80);
    Render(m, 1000);
    std::vector<float> samples(256);
    for (int ch = 0; ch < 2; ++ch) {
      m.GetOutputData(v, samples.data(), 256, ch);
      double sum = 0;
      for (float s : samples) sum += double(s) * s;
      float rms = static_cast<float>(std::sqrt(sum / 256));
      // Voice volume counts but group volume does not: 0.8 at volume 0.25 should read 0.2 even
      // with the group muted.
      float want = c.amplitude * c.volume;
      EXPECT_NEAR(rms, want, want * 0.01f) << c.amplitude << " " << c.volume << " ch " << ch;
    }
  }
}

TEST(Mixer, LoudnessMeterFallsSilentAfterStopAndIsOrderedOldestFirst) {
  AudioMixer m;
  VoiceHandle v = m.CreateVoice();
  std::vector<float> ramp(500);
  // Each sample encodes its own index, so after 300 frames the last four are samples 296 to 299
  // and the order in the tap can be read off.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 1000.0f;
  m.Play(v, MakeClip("ramp", ramp));
  Render(m, 300);
  std::vector<float> tap(4);
  m.GetOutputData(v, tap.data(), 4, 0);
  EXPECT_FLOAT_EQ(tap[0], 0.296f);
  EXPECT_FLOAT_EQ(tap[3], 0.299f);

  m.Stop(v);
  // Renders a full tap's worth of silence so that nothing from before the stop is left in it.
  Render(m, AudioMixer::kTapFrames);
  std::vector<float> after(256, 1.0f);
  m.GetOutputData(v, after.data(), 256, 0);
  for (float s : after) ASSERT_EQ(s, 0.0f);
}

TEST(Mixer, OneShotPlaysOverTheMainSound) {
  AudioMixer m;
  VoiceHandle v = m.CreateVoice();
  m.Configure(v, {1, true, MixerGroup::Sfx, 1, 1});
  m.Play(v, Constant("bed", 0.2f, 480));
  Render(m, 100);
  m.PlayOneShot(v, Constant("hit", 0.1f, 1000), 1);
  m.PlayOneShot(v, Constant("hit", 0.1f, 500), 0.5f);
  // Bed and both hits overlap: 0.2 + 0.1 + 0.1 * 0.5 = 0.35. The half-volume hit ends after 500
  // frames, leaving 0.3, and the other after 1000, leaving the looping bed at 0.2.
  auto during = Render(m, 500);
  EXPECT_NEAR(during[0], 0.35f, 1e-6f);
  EXPECT_NEAR(during[499 * 2], 0.35f, 1e-6f);
  auto later = Render(m, 500);
  EXPECT_NEAR(later[0], 0.3f, 1e-6f);
  auto after = Render(m, 100);
  EXPECT_NEAR(after[0], 0.2f, 1e-6f);
  EXPECT_TRUE(m.IsPlaying(v));

  m.PlayOneShot(v, Constant("hit", 0.1f, 1000), 1);
  // Stop silences the running one-shot along with the main sound.
  m.Stop(v);
  EXPECT_FALSE(m.IsPlaying(v));
  auto stopped = Render(m, 10);
  EXPECT_EQ(stopped[0], 0.0f);
}

TEST(Mixer, OneShotAloneCountsAsPlayingUntilItEnds) {
  AudioMixer m;
  VoiceHandle v = m.CreateVoice();
  m.PlayOneShot(v, Constant("hit", 0.1f, 300), 1);
  EXPECT_TRUE(m.IsPlaying(v));
  // One frame short of the clip's 300, to pin the end to the exact frame.
  Render(m, 299);
  EXPECT_TRUE(m.IsPlaying(v));
  Render(m, 1);
  EXPECT_FALSE(m.IsPlaying(v));
}

TEST(Mixer, LoopingWrapsAndClearingLoopFinishesThePass) {
  std::vector<float> ramp(100);
  // Starts at 1/200 rather than 0 so that no sample of the clip can be mistaken for silence.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i + 1) / 200.0f;
  ClipPtr clip = MakeClip("ramp", ramp);

  AudioMixer m;
  VoiceHandle v = m.CreateVoice();
  m.Configure(v, {1, true, MixerGroup::Sfx, 1, 1});
  m.Play(v, clip);
  auto out = Render(m, 250);
  for (int i = 0; i < 250; ++i)
    ASSERT_FLOAT_EQ(out[static_cast<size_t>(i) * 2], ramp[static_cast<size_t>(i % 100)]) << i;
  EXPECT_TRUE(m.IsPlaying(v));
  // 250 frames are two passes of 100 and half a third, so the play position is frame 50.
  EXPECT_NEAR(m.PlayTime(v), 50.0f / kAudioSampleRate, 1e-7f);

  // Loop is cleared at frame 50, so 50 frames remain: index 49 is the clip's last sample and index
  // 50 is silent.
  m.Configure(v, {1, false, MixerGroup::Sfx, 1, 1});
  auto rest = Render(m, 60);
  EXPECT_FLOAT_EQ(rest[49 * 2], ramp[99]);
  EXPECT_EQ(rest[50 * 2], 0.0f);
  EXPECT_FALSE(m.IsPlaying(v));

  // Without looping a clip plays exactly once.
  m.Play(v, clip);
  auto once = Render(m, 150);
  EXPECT_FLOAT_EQ(once[99 * 2], ramp[99]);
  EXPECT_EQ(once[100 * 2], 0.0f);
}

TEST(Mixer, VoicesSumAndStaleHandlesAreIgnored) {
  AudioMixer m;
  VoiceHandle a = m.CreateVoice(), b = m.CreateVoice();
  m.Configure(a, {1, true, MixerGroup::Sfx, 1, 1});
  m.Configure(b, {0.5f, true, MixerGroup::Music, 1, 1});
  m.Play(a, Constant("a", 0.25f, 100));
  m.Play(b, Constant("b", 0.25f, 100));
  EXPECT_EQ(m.playingVoiceCount(), 2);
  auto out = Render(m, 10);
  // 0.25 at full volume plus 0.25 at half volume.
  EXPECT_NEAR(out[0], 0.375f, 1e-6f);

  m.DestroyVoice(b);
  VoiceHandle c = m.CreateVoice();  // takes b's slot
  EXPECT_EQ(c.index, b.index);
  // The old handle has the same index as c, so the mixer must tell them apart by more than the
  // index; otherwise this would start the loud clip on c.
  m.Play(b, Constant("loud", 0.9f, 100));
  EXPECT_FALSE(m.IsPlaying(b));
  EXPECT_FALSE(m.IsPlaying(c));
  auto after = Render(m, 10);
  EXPECT_NEAR(after[0], 0.25f, 1e-6f);
}

TEST(Mixer, StereoClipsKeepTheirChannelsAndOutputIsLimited) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "st";
  clip->channels = 2;
  // A frame is one sample per channel, so the eight samples below make four frames.
  clip->frames = 4;
  clip->samples = {0.1f, -0.2f, 0.3f, -0.4f, 0.9f, 0.9f, 0.5f, 0.6f};
  AudioMixer m;
  VoiceHandle a = m.CreateVoice(), b = m.CreateVoice();
  m.Play(a, clip);
  m.Play(b, clip);
  auto out = Render(m, 4);
  // Two copies double each sample, then the sum is held to 1: 0.9 + 0.9 = 1.8 comes out as 1,
  // while 0.3 + 0.3 = 0.6 passes unchanged.
  std::vector<float> want = {0.2f, -0.4f, 0.6f, -0.8f, 1.0f, 1.0f, 1.0f, 1.0f};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(out[i], want[i]) << i;
}

}  // namespace
}  // namespace ka
