#pragma once
// Effect recipes: each clip is a few layers (an oscillator or noise through an optional swept
// filter, under an attack / hold / exponential-decay envelope), summed and normalised.
//
//   { "clips": [ { "name": "punch", "variants": 3, "pitchJitter": 0.06, "peak": 0.9,
//                  "layers": [ { "wave": "sine", "freq": [150, 45], "attack": 0.002,
//                                "decay": 0.18, "gain": 1 },
//                              { "wave": "noise", "filter": "lowpass", "cutoff": [3000, 300],
//                                "decay": 0.06, "gain": 0.5 } ] } ] }
//
// Layer keys: wave (sine, triangle, square, saw, noise), freq (Hz, or [start, end] swept
// exponentially), delay, attack, hold, decay (seconds; decay is the fall to -60 dB), gain,
// filter (lowpass, highpass, bandpass) with cutoff (Hz or [start, end]) and q, vibrato
// [rate Hz, depth in semitones], tremolo [rate Hz, depth 0..1], drive (tanh saturation), fm
// [ratio, index] (sine carrier with a sine modulator). Clip keys: name, variants (clips
// "<name>_1".. with "<name>" the first), pitchJitter (fraction per variant), peak, seed.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace ka {

struct SynthLayer {
  enum class Wave { Sine, Triangle, Square, Saw, Noise } wave = Wave::Sine;
  enum class Filter { None, Lowpass, Highpass, Bandpass } filter = Filter::None;
  float freqStart = 440, freqEnd = 440;
  float cutoffStart = 1000, cutoffEnd = 1000;
  float q = 0.707f;
  float delay = 0, attack = 0.002f, hold = 0, decay = 0.2f;
  float gain = 1;
  float vibratoRate = 0, vibratoDepth = 0;  ///< Hz, semitones
  float tremoloRate = 0, tremoloDepth = 0;  ///< Hz, 0..1
  float drive = 0;
  float fmRatio = 0, fmIndex = 0;
};

struct SynthRecipe {
  std::string name;
  std::vector<SynthLayer> layers;
  int variants = 1;
  float pitchJitter = 0;
  float peak = 0.9f;
  uint32_t seed = 1;
};

struct RecipeLoad {
  std::vector<SynthRecipe> recipes;
  std::vector<std::string> problems;  ///< "file: clip 'x': layer 2: wave: ..."
};

/// Parses recipe text; `fileName` only names the file in messages. A broken clip is left out
/// and reported; the others load.
[[nodiscard]] RecipeLoad ParseRecipes(const std::string& text, const std::string& fileName);
/// Every *.json of `folder`, in name order.
[[nodiscard]] RecipeLoad LoadRecipeFolder(const std::string& folder);

/// The names of the clips a recipe makes: its name, and "<name>_1".. for variants.
std::vector<std::string> ClipNames(const SynthRecipe& recipe);
/// The clips of one recipe (several with variants), rendered to mono samples.
std::vector<ClipPtr> Synthesize(const SynthRecipe& recipe);

}  // namespace ka
