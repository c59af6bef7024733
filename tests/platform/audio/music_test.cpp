/*
 * Checks streamed music through its clip properties, its sample-exact rendering and its playback
 * in AudioMixer. A track name becomes a clip through MakeMusicClip, and opening that clip's stream
 * again gives an independent stream from the first frame, so one stream can serve as the reference
 * for another. Buffers are interleaved stereo, two floats per frame. A hand-made stream with known
 * sample values then pins down what the mixer does at the end of a clip.
 */
#include "platform/audio/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/audio/audio_mixer.h"

namespace ka {
namespace {

// Renders the next frames into a new buffer. The stream keeps its position, so repeated calls on
// one stream continue where the last call ended.
std::vector<float> RenderStream(ClipStream& s, int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  s.Render(out.data(), frames);
  return out;
}

TEST(Music, TracksLastOneToTwoMinutesEachWithItsOwnTempoAndKey) {
  auto tracks = MusicTracks();
  ASSERT_GE(tracks.size(), 4u);
  std::set<float> tempos;
  std::set<std::string> keys;
  for (auto& t : tracks) {
    SCOPED_TRACE(t.name);
    EXPECT_GE(t.seconds, 60);
    EXPECT_LE(t.seconds, 120);
    tempos.insert(t.bpm);
    keys.insert(t.key);
    ClipPtr clip = MakeMusicClip(t.name);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->streamed());
    EXPECT_TRUE(clip->samples.empty());  // nothing rendered ahead
    EXPECT_EQ(clip->channels, 2);
    EXPECT_NEAR(clip->length(), t.seconds, 1e-3);
  }
  // A set drops duplicates, so the sizes match only if no two tracks share a tempo or a key.
  EXPECT_EQ(tempos.size(), tracks.size());
  EXPECT_EQ(keys.size(), tracks.size());
  EXPECT_FALSE(MakeMusicClip("no_such_track"));
}

TEST(Music, BlocksOfAnySizeJoinWithoutASeam) {
  const int total = kAudioSampleRate * 3;
  for (auto& t : MusicTracks()) {
    SCOPED_TRACE(t.name);
    ClipPtr clip = MakeMusicClip(t.name);
    auto whole = RenderStream(*clip->openStream(), total);
    auto pieces = clip->openStream();
    std::vector<float> joined;
    const int sizes[] = {1, 7, 127, 512, 1000, 4096, 333};
    for (int i = 0; static_cast<int>(joined.size() / 2) < total; ++i) {
      // The cycle of sizes covers 6076 frames before it repeats, and the last block is cut to
      // whatever is left of the total.
      int n = std::min(sizes[i % 7], total - static_cast<int>(joined.size() / 2));
      auto part = RenderStream(*pieces, n);
      joined.insert(joined.end(), part.begin(), part.end());
    }
    ASSERT_EQ(joined.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(joined[i], whole[i]) << "sample " << i;
  }
}

TEST(Music, ThroughTheMixerAtDeviceBlockSizeItNeverFallsSilent) {
  // The first eight seconds in device-sized blocks: every half second carries sound, levels stay
  // below clipping, the mix equals the track rendered directly, and the rhythm repeats bar by
  // bar at the track's tempo (the onsets correlate better a bar apart than a little off it).
  for (auto& t : MusicTracks()) {
    SCOPED_TRACE(t.name);
    ClipPtr clip = MakeMusicClip(t.name);
    AudioMixer m;
    VoiceHandle v = m.CreateVoice();
    // Looping is off and the numbers are 1, which must leave the samples unscaled for the exact
    // comparison with the reference to hold.
    m.Configure(v, {1, false, MixerGroup::Music, 1, 1});
    m.Play(v, clip);
    auto reference = clip->openStream();
    const int window = kAudioSampleRate / 2;
    std::vector<float> block(512 * 2), ref(512 * 2);
    double sum = 0;
    int inWindow = 0, windows = 0;
    float peak = 0, quietest = 1;
    std::vector<double> energy;
    for (int frame = 0; frame < kAudioSampleRate * 8; frame += 512) {
      m.Render(block.data(), 512);
      reference->Render(ref.data(), 512);
      ASSERT_EQ(block, ref) << "frame " << frame;
      double e = 0;
      for (size_t i = 0; i < block.size(); ++i) {
        e += double(block[i]) * block[i];
        peak = std::max(peak, std::abs(block[i]));
      }
      sum += e;
      energy.push_back(e);
      inWindow += 512;
      // At 48000 frames per second a window closes after 47 blocks (24064 frames). Eight seconds
      // make 750 blocks, so 15 windows close and the last 45 blocks belong to none.
      if (inWindow >= window) {
        quietest = std::min(quietest, static_cast<float>(std::sqrt(sum / (inWindow * 2))));
        sum = 0;
        inWindow = 0;
        ++windows;
      }
    }
    EXPECT_GE(windows, 15);
    EXPECT_GT(quietest, 0.01f);
    EXPECT_LT(peak, 0.99f);

    std::vector<double> onset(energy.size(), 0);
    // Only rises in energy count as onsets; falls are clamped to zero so that decaying notes add
    // nothing to the correlation.
    for (size_t i = 1; i < energy.size(); ++i) onset[i] = std::max(0.0, energy[i] - energy[i - 1]);
    auto correlation = [&](double lagBlocks) {
      size_t lag = static_cast<size_t>(std::lround(lagBlocks));
      double c = 0;
      for (size_t i = 0; i + lag < onset.size(); ++i) c += onset[i] * onset[i + lag];
      // Averaging over the overlapping pairs keeps a longer lag, which has fewer of them,
      // comparable with a shorter one.
      return c / static_cast<double>(onset.size() - lag);
    };
    // Length of a four-beat bar in blocks. At 120 bpm it would be 2 s, 96000 frames or 187.5
    // blocks, which the lambda rounds to 188.
    const double bar = 4 * 60.0 / t.bpm * kAudioSampleRate / 512;
    EXPECT_GT(correlation(bar), 1.3 * correlation(bar * 0.94));
    EXPECT_GT(correlation(bar), 1.3 * correlation(bar * 1.06));
  }
}

/// A streamed clip whose sample n is (n + 1) / 10000, counting how often it was opened.
ClipPtr CountingStream(int64_t frames, int* opened) {
  struct Counting : ClipStream {
    int64_t n = 0, end = 0;
    void Render(float* out, int count) override {
      for (int i = 0; i < count; ++i, ++n)
        out[i * 2] = out[i * 2 + 1] = n < end ? static_cast<float>(n + 1) / 10000.0f : 0.0f;
    }
  };
  auto clip = std::make_shared<AudioClip>();
  clip->name = "counting";
  clip->channels = 2;
  clip->frames = frames;
  // The counter is captured as a raw pointer, so it must outlive every opening of the stream.
  clip->openStream = [frames, opened] {
    ++*opened;
    auto s = std::make_unique<Counting>();
    s->end = frames;
    return s;
  };
  return clip;
}

TEST(Music, AStreamedVoiceStopsAtTheEndOrStartsAgainWhenLooping) {
  int opened = 0;
  ClipPtr clip = CountingStream(1500, &opened);
  AudioMixer m;
  VoiceHandle v = m.CreateVoice();
  m.Play(v, clip);
  std::vector<float> out(1000 * 2);
  m.Render(out.data(), 1000);
  EXPECT_FLOAT_EQ(out[999 * 2], 0.1f);
  m.Render(out.data(), 1000);
  // This block begins at frame 1000, so index 499 is frame 1499, the last one: 1500 / 10000 =
  // 0.15.
  EXPECT_FLOAT_EQ(out[499 * 2], 0.15f);
  EXPECT_EQ(out[500 * 2], 0.0f);
  EXPECT_FALSE(m.IsPlaying(v));
  EXPECT_EQ(opened, 1);

  m.Configure(v, {1, true, MixerGroup::Music, 1, 1});
  m.Play(v, clip);
  m.Render(out.data(), 1000);
  m.Render(out.data(), 1000);
  EXPECT_FLOAT_EQ(out[499 * 2], 0.15f);
  EXPECT_FLOAT_EQ(out[500 * 2], 0.0001f);  // the second pass starts from a fresh stream
  EXPECT_TRUE(m.IsPlaying(v));
  // One opening came from the first Play, one from the second Play and one from the loop's
  // restart.
  EXPECT_EQ(opened, 3);
}

}  // namespace
}  // namespace ka
