// Cost of the mixer and of the start-up synthesis. "core_percent" is mix time over the length of
// audio mixed: the share of one core the audio thread needs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/music.h"
#include "platform/audio/synth.h"

namespace {

using namespace ka;

std::vector<ClipPtr> Effects() {
  RecipeLoad load = LoadRecipeFolder(std::string(KA_SOURCE_DIR) + "/assets/sounds");
  std::vector<ClipPtr> clips;
  for (auto& r : load.recipes)
    for (auto& c : Synthesize(r)) clips.push_back(c);
  return clips;
}

/// `sources` playing voices, panned differently, at the device's block size; with `music`, one of
/// them streams a track as in a level.
void Mix(benchmark::State& state, int sources, bool music) {
  static const std::vector<ClipPtr> kEffects = Effects();
  AudioMixer mixer;
  std::vector<VoiceHandle> voices;
  for (int i = 0; i < sources; ++i) {
    VoiceHandle v = mixer.CreateVoice();
    float pan = static_cast<float>(i) / static_cast<float>(sources);
    bool isMusic = music && i == 0;
    mixer.Configure(v, {0.8f, true, isMusic ? MixerGroup::Music : MixerGroup::Sfx, 1 - pan, pan});
    mixer.Play(v, isMusic ? MakeMusicClip(MusicTracks()[0].name)
                          : kEffects[static_cast<size_t>(i) % kEffects.size()]);
    voices.push_back(v);
  }
  mixer.SetFloat("SfxVolume", -6);
  const int block = 512;
  std::vector<float> out(block * 2);
  double seconds = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    mixer.Render(out.data(), block);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    frames += block;
    benchmark::DoNotOptimize(out.data());
  }
  if (mixer.playingVoiceCount() != sources) state.SkipWithError("a looping voice stopped");
  state.counters["core_percent"] =
      100.0 * seconds / (static_cast<double>(frames) / kAudioSampleRate);
}

void BM_Mix32Effects(benchmark::State& state) {
  Mix(state, 32, false);
}
void BM_Mix31EffectsAndMusic(benchmark::State& state) {
  Mix(state, 32, true);
}
void BM_MusicAlone(benchmark::State& state) {
  Mix(state, 1, true);
}

void BM_EffectSynthesis(benchmark::State& state) {
  for (auto _ : state) {
    auto clips = Effects();
    benchmark::DoNotOptimize(clips.data());
  }
}

BENCHMARK(BM_Mix32Effects);
BENCHMARK(BM_Mix31EffectsAndMusic);
BENCHMARK(BM_MusicAlone);
BENCHMARK(BM_EffectSynthesis)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
