/*
 * Turns JSON clip recipes into mono sample buffers, in two stages that share only the SynthRecipe.
 * ParseRecipes hands each clip to ParseRecipe and ParseLayer, whose helpers throw FieldError; the
 * error gains its layer number on the way up and ends as one problem line, so the remaining clips
 * still load. Synthesize then takes a finished recipe, scales its layers for each variant and lets
 * RenderLayer add them into one buffer, which is levelled and faded last. Oscillator, filter and
 * noise state is local to one RenderLayer call, so layers cannot disturb each other.
 */
#include "platform/audio/synth.h"
#include "platform/core/text_file.h"
#include "platform/data/json_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace ka {

namespace {

using nlohmann::json;
constexpr float kTwoPi = 6.28318530718f;

/// A field could not be read; the message names the field and what is wrong with it.
struct FieldError {
  std::string message;
};

// Both limits are allowed values. The test is a negated "inside", so a NaN, which compares false
// with everything, is refused as well.
float Number(const json& j, const char* field, float lo, float hi) {
  if (!j.is_number()) throw FieldError{std::string(field) + ": expected a number"};
  float v = j.get<float>();
  if (!(v >= lo && v <= hi)) {
    std::ostringstream s;
    s << field << ": " << v << " is outside " << lo << " to " << hi;
    throw FieldError{s.str()};
  }
  return v;
}

/// A number or a [start, end] pair.
void Sweep(const json& j, const char* field, float lo, float hi, float& a, float& b) {
  if (j.is_array()) {
    if (j.size() != 2) throw FieldError{std::string(field) + ": expected a number or [start, end]"};
    a = Number(j[0], field, lo, hi);
    b = Number(j[1], field, lo, hi);
  } else {
    // A single number fills both ends, which makes the end/start ratio in RenderLayer 1 and the
    // sweep constant.
    a = b = Number(j, field, lo, hi);
  }
}

void Pair(const json& j, const char* field, float lo0, float hi0, float lo1, float hi1, float& a,
          float& b) {
  if (!j.is_array() || j.size() != 2) throw FieldError{std::string(field) + ": expected [a, b]"};
  a = Number(j[0], field, lo0, hi0);
  b = Number(j[1], field, lo1, hi1);
}

// Keys that are absent keep the defaults of SynthLayer. An unknown key is an error, so a misspelt
// one is reported and not silently ignored.
SynthLayer ParseLayer(const json& j) {
  if (!j.is_object()) throw FieldError{"expected an object"};
  SynthLayer l;
  for (auto& [key, value] : j.items()) {
    if (key == "wave") {
      static const std::pair<const char*, SynthLayer::Wave> waves[] = {
          {"sine", SynthLayer::Wave::Sine},
          {"triangle", SynthLayer::Wave::Triangle},
          {"square", SynthLayer::Wave::Square},
          {"saw", SynthLayer::Wave::Saw},
          {"noise", SynthLayer::Wave::Noise}};
      bool found = false;
      if (value.is_string())
        for (auto& [name, w] : waves)
          if (value == name) l.wave = w, found = true;
      if (!found)
        throw FieldError{"wave: expected sine, triangle, square, saw or noise, got " +
                         json_file::Echo(value)};
    } else if (key == "filter") {
      static const std::pair<const char*, SynthLayer::Filter> filters[] = {
          {"none", SynthLayer::Filter::None},
          {"lowpass", SynthLayer::Filter::Lowpass},
          {"highpass", SynthLayer::Filter::Highpass},
          {"bandpass", SynthLayer::Filter::Bandpass}};
      bool found = false;
      if (value.is_string())
        for (auto& [name, f] : filters)
          if (value == name) l.filter = f, found = true;
      if (!found)
        throw FieldError{"filter: expected none, lowpass, highpass or bandpass, got " +
                         json_file::Echo(value)};
    } else if (key == "freq") {
      // The lower bounds of freq and cutoff matter beyond taste: RenderLayer divides end by start
      // and takes a root of the ratio, so neither may be 0 or negative.
      Sweep(value, "freq", 1, 20000, l.freqStart, l.freqEnd);
    } else if (key == "cutoff") {
      Sweep(value, "cutoff", 10, 20000, l.cutoffStart, l.cutoffEnd);
    } else if (key == "q") {
      // Svf::Set divides by q, so 0 has to stay out of the range.
      l.q = Number(value, "q", 0.1f, 30);
    } else if (key == "delay") {
      l.delay = Number(value, "delay", 0, 10);
    } else if (key == "attack") {
      l.attack = Number(value, "attack", 0, 10);
    } else if (key == "hold") {
      l.hold = Number(value, "hold", 0, 10);
    } else if (key == "decay") {
      // Also a divisor, in the decay step of RenderLayer, hence a minimum above 0.
      l.decay = Number(value, "decay", 0.001f, 10);
    } else if (key == "gain") {
      l.gain = Number(value, "gain", 0, 10);
    } else if (key == "vibrato") {
      Pair(value, "vibrato", 0, 50, 0, 24, l.vibratoRate, l.vibratoDepth);
    } else if (key == "tremolo") {
      Pair(value, "tremolo", 0, 100, 0, 1, l.tremoloRate, l.tremoloDepth);
    } else if (key == "drive") {
      l.drive = Number(value, "drive", 0, 50);
    } else if (key == "fm") {
      Pair(value, "fm", 0, 32, 0, 50, l.fmRatio, l.fmIndex);
    } else {
      throw FieldError{json_file::EchoText(key) + ": unknown key"};
    }
  }
  return l;
}

SynthRecipe ParseRecipe(const json& j) {
  if (!j.is_object()) throw FieldError{"expected an object"};
  SynthRecipe r;
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
    throw FieldError{"name: missing"};
  r.name = j["name"].get<std::string>();
  // The default seed comes from the name, so clips without a "seed" key tend to get different
  // noise. Setting the lowest bit keeps it from being 0. A "seed" key replaces it in the loop
  // below.
  r.seed = static_cast<uint32_t>(std::hash<std::string>{}(r.name) & 0xffffffffu) | 1u;
  for (auto& [key, value] : j.items()) {
    if (key == "name") continue;
    if (key == "variants") {
      // The cast drops a fraction: 3.7 gives 3 variants.
      r.variants = static_cast<int>(Number(value, "variants", 1, 16));
    } else if (key == "pitchJitter") {
      r.pitchJitter = Number(value, "pitchJitter", 0, 0.5f);
    } else if (key == "peak") {
      r.peak = Number(value, "peak", 0, 1);
    } else if (key == "seed") {
      r.seed = static_cast<uint32_t>(Number(value, "seed", 1, 1e9f));
    } else if (key == "layers") {
      if (!value.is_array() || value.empty()) throw FieldError{"layers: expected a list of layers"};
      for (size_t i = 0; i < value.size(); ++i) {
        try {
          r.layers.push_back(ParseLayer(value[i]));
        } catch (const FieldError& e) {
          throw FieldError{"layer " + std::to_string(i + 1) + ": " + e.message};
        }
      }
    } else {
      throw FieldError{json_file::EchoText(key) + ": unknown key"};
    }
  }
  // An empty list was refused above, so this catches a clip with no "layers" key at all.
  if (r.layers.empty()) throw FieldError{"layers: missing"};
  return r;
}

// One xorshift step. A nonzero state never becomes 0, while a state of 0 would stay there and give
// a constant.
uint32_t NextNoise(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

/// Topology-preserving state-variable filter; coefficients follow the swept cutoff.
struct Svf {
  // ic1 and ic2 are the filter's memory between samples. Set replaces only the coefficients, so a
  // moving cutoff does not restart the filter.
  float ic1 = 0, ic2 = 0, g = 0, k = 1.41f, a1 = 0, a2 = 0, a3 = 0;
  void Set(float cutoff, float q) {
    // The tangent below grows without limit towards half the sample rate; at the 0.45 cap g is
    // about 6.3.
    cutoff = std::clamp(cutoff, 10.0f, kAudioSampleRate * 0.45f);
    g = std::tan(3.14159265f * cutoff / kAudioSampleRate);
    k = 1.0f / q;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  // Advances the memory by one sample, so it must be called exactly once per sample. v1 and v2
  // both need the old ic1 and ic2 and are therefore computed before either is updated.
  float Run(float x, SynthLayer::Filter f) {
    float v3 = x - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    switch (f) {
      case SynthLayer::Filter::Lowpass:
        return v2;
      case SynthLayer::Filter::Highpass:
        return x - k * v1 - v2;
      case SynthLayer::Filter::Bandpass:
        return v1;
      case SynthLayer::Filter::None:
        break;
    }
    return x;
  }
};

/// A sine oscillator by rotation, far cheaper per sample than std::sin for the slow modulators.
struct Lfo {
  // (c, s) is a point on the unit circle and (rc, rs) the turn it makes per sample. Doubles keep
  // rounding from noticeably changing its radius over a long clip.
  double c = 1, s = 0, rc = 1, rs = 0;
  explicit Lfo(float hz) {
    double w = 2 * 3.14159265358979 * hz / kAudioSampleRate;
    rc = std::cos(w);
    rs = std::sin(w);
  }
  // Returns the value before the step, so the first result is 0; at 0 Hz every result is 0. The
  // new cosine waits in nc because the sine still needs the old one.
  float Next() {
    float out = static_cast<float>(s);
    double nc = c * rc - s * rs;
    s = c * rs + s * rc;
    c = nc;
    return out;
  }
};

/// tanh within 0.3 % for |x| < 3 and saturating beyond: the drive only needs its shape.
float SoftClip(float x) {
  // The curve meets the limits without a jump: at x = 3 it gives 3 * 36 / 108 = 1.
  if (x > 3) return 1;
  if (x < -3) return -1;
  float x2 = x * x;
  return x * (27 + x2) / (27 + 9 * x2);
}

// Adds the layer onto what `out` already holds, starting at its delay. Times and pitch must
// already suit the variant: `pitch` here scales only the frequencies and the cutoff, while
// Synthesize shortens the times.
void RenderLayer(const SynthLayer& l, float pitch, uint32_t seed, std::vector<float>& out) {
  const float dur = l.attack + l.hold + l.decay;
  const int start = static_cast<int>(l.delay * kAudioSampleRate);
  const int count = static_cast<int>(dur * kAudioSampleRate);
  if (count <= 0) return;
  const float dt = 1.0f / kAudioSampleRate;
  // Sweeps and the decay are exponential, so each advances by a constant factor per sample.
  const double freqStep = std::pow(static_cast<double>(l.freqEnd) / l.freqStart, 1.0 / count);
  // Applied once per 16 samples, hence 16 / count in the exponent where the frequency has 1 /
  // count.
  const double cutoffStep16 =
      std::pow(static_cast<double>(l.cutoffEnd) / l.cutoffStart, 16.0 / count);
  // 6.9078 is ln 1000, so the envelope has fallen to 0.001, or -60 dB, after `decay` seconds.
  const double decayStep = std::exp(-6.9078 / (l.decay * kAudioSampleRate));
  const int attackEnd = static_cast<int>(l.attack * kAudioSampleRate);
  const int holdEnd = static_cast<int>((l.attack + l.hold) * kAudioSampleRate);
  // Makes a full-scale input of 1 come out as 1 whatever the drive. With drive 1, SoftClip(2) =
  // 62/63, so the factor is 63/62.
  const float driveNorm = l.drive > 0 ? 1.0f / SoftClip(1.0f + l.drive) : 1.0f;
  Lfo vibrato(l.vibratoRate), tremolo(l.tremoloRate);
  float vibratoFactor = 1;
  // Multiplying by an odd number modulo 2^32 keeps different seeds different.
  uint32_t noise = seed * 2654435761u + 12345u;
  Svf svf;
  double freq = l.freqStart * pitch, cutoff = l.cutoffStart * pitch, decayEnv = 1;
  float phase = 0, modPhase = 0;
  // Never writes past the buffer; a layer that starts beyond its end gives a count of 0 or less
  // and the loop does not run.
  const int end = std::min<int>(count, static_cast<int>(out.size()) - start);
  for (int i = 0; i < end; ++i) {
    float f = static_cast<float>(freq);
    freq *= freqStep;
    if (l.vibratoDepth > 0) {
      // The oscillator has to step on every sample to keep its rate; only the costly exp2 is
      // limited to every 16th. Depth is in semitones, so 12 swings the frequency between half and
      // double.
      float lfo = vibrato.Next();
      if ((i & 15) == 0) vibratoFactor = std::exp2(l.vibratoDepth / 12 * lfo);
      f *= vibratoFactor;
    }
    float x;
    switch (l.wave) {
      case SynthLayer::Wave::Sine:
        if (l.fmIndex > 0) {
          // Phases count cycles from 0 to 1, and the modulator shifts the carrier's phase by up to
          // fmIndex radians. Its frequency follows f, so sweep and vibrato keep the ratio.
          x = std::sin(kTwoPi * phase + l.fmIndex * std::sin(kTwoPi * modPhase));
          modPhase += f * l.fmRatio * dt;
          modPhase -= std::floor(modPhase);
        } else {
          x = std::sin(kTwoPi * phase);
        }
        break;
      case SynthLayer::Wave::Triangle:
        // Phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
        x = 4 * std::abs(phase - 0.5f) - 1;
        break;
      case SynthLayer::Wave::Square:
        x = phase < 0.5f ? 1.0f : -1.0f;
        break;
      case SynthLayer::Wave::Saw:
        x = 2 * phase - 1;
        break;
      case SynthLayer::Wave::Noise:
      default:
        x = static_cast<float>(NextNoise(noise)) * (2.0f / 4294967295.0f) - 1.0f;
        break;
    }
    if (l.wave != SynthLayer::Wave::Noise) {
      phase += f * dt;
      if (phase >= 1) phase -= std::floor(phase);
    }
    if (l.filter != SynthLayer::Filter::None) {
      // True at i = 0 too, so the coefficients are set before the first Run.
      if ((i & 15) == 0) {
        svf.Set(static_cast<float>(cutoff), l.q);
        cutoff *= cutoffStep16;
      }
      x = svf.Run(x, l.filter);
    }
    float env;
    // With no attack, attackEnd is 0 and the division below is never reached. decayEnv moves only
    // in the last branch, so the decay starts from 1 however long the hold was.
    if (i < attackEnd)
      env = static_cast<float>(i) / static_cast<float>(attackEnd);
    else if (i < holdEnd)
      env = 1;
    else {
      env = static_cast<float>(decayEnv);
      decayEnv *= decayStep;
    }
    // The factor moves between 1 and 1 - depth: a depth of 0.4 starts at 0.8 and swings from 0.6
    // to 1.
    if (l.tremoloDepth > 0) env *= 1 - l.tremoloDepth * (0.5f + 0.5f * tremolo.Next());
    x *= env * l.gain;
    // Drive follows the envelope, so loud parts saturate more than the tail.
    if (l.drive > 0) x = SoftClip(x * (1 + l.drive)) * driveNorm;
    out[static_cast<size_t>(start + i)] += x;
  }
}

}  // namespace

RecipeLoad ParseRecipes(const std::string& text, const std::string& fileName) {
  RecipeLoad load;
  json doc;
  std::string why;
  if (!json_file::Parse(text, doc, why)) {
    load.problems.push_back(fileName + ": " + why);
    return load;
  }
  if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_array()) {
    load.problems.push_back(fileName + ": clips: expected a list of clips");
    return load;
  }
  std::set<std::string> names;
  const json& clips = doc["clips"];
  for (size_t i = 0; i < clips.size(); ++i) {
    std::string who = "clip #" + std::to_string(i + 1);
    if (clips[i].is_object() && clips[i].contains("name") && clips[i]["name"].is_string())
      who = "clip '" + json_file::EchoText(clips[i]["name"].get<std::string>()) + "'";
    try {
      SynthRecipe r = ParseRecipe(clips[i]);
      // Done after the clip parsed, so a broken clip does not claim its name and a later good one
      // may use it. Only names within this text are compared.
      if (!names.insert(r.name).second) throw FieldError{"name: used twice in this file"};
      load.recipes.push_back(std::move(r));
    } catch (const FieldError& e) {
      load.problems.push_back(fileName + ": " + who + ": " + e.message);
    }
  }
  return load;
}

RecipeLoad LoadRecipeFolder(const std::string& folder) {
  RecipeLoad all;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // A folder that cannot be opened yields an empty iteration, so the error is looked at after the
  // loop.
  if (ec) {
    all.problems.push_back(folder + ": cannot read the folder (" + ec.message() + ")");
    return all;
  }
  // Directory order is unspecified; sorting gives the same recipe order on every load.
  std::sort(files.begin(), files.end());
  for (auto& path : files) {
    auto text = ReadTextFile(path.string());
    if (!text) {
      all.problems.push_back(path.string() + ": cannot be read");
      continue;
    }
    RecipeLoad one = ParseRecipes(*text, path.string());
    for (auto& r : one.recipes) all.recipes.push_back(std::move(r));
    for (auto& p : one.problems) all.problems.push_back(std::move(p));
  }
  return all;
}

// Must name the same clips as Synthesize: 3 variants of "punch" give "punch", "punch_1", "punch_2"
// and "punch_3". The order differs, as Synthesize puts "punch" after "punch_1".
std::vector<std::string> ClipNames(const SynthRecipe& recipe) {
  std::vector<std::string> names{recipe.name};
  if (recipe.variants > 1)
    for (int v = 0; v < recipe.variants; ++v)
      names.push_back(recipe.name + "_" + std::to_string(v + 1));
  return names;
}

std::vector<ClipPtr> Synthesize(const SynthRecipe& recipe) {
  std::vector<ClipPtr> out;
  float seconds = 0;
  for (auto& l : recipe.layers) seconds = std::max(seconds, l.delay + l.attack + l.hold + l.decay);
  const int n = recipe.variants;
  for (int v = 0; v < n; ++v) {
    // Variants spread evenly across ±pitchJitter, so a set of hits never repeats one pitch.
    float spread = n > 1 ? (static_cast<float>(v) / static_cast<float>(n - 1)) * 2 - 1 : 0;
    // With 3 variants and a pitchJitter of 0.06 the pitches are 0.94, 1 and 1.06. The parser's
    // limit of 0.5 keeps the divisions by pitch below well away from 0.
    float pitch = 1 + recipe.pitchJitter * spread;
    std::vector<float> samples(static_cast<size_t>(seconds / pitch * kAudioSampleRate) + 1, 0.0f);
    for (size_t li = 0; li < recipe.layers.size(); ++li) {
      SynthLayer l = recipe.layers[li];
      // A higher variant is a shorter one, as a faster tape would play it.
      l.delay /= pitch;
      l.attack /= pitch;
      l.hold /= pitch;
      l.decay /= pitch;
      RenderLayer(l, pitch, recipe.seed + static_cast<uint32_t>(v * 7919 + li * 104729), samples);
    }
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    // A silent clip is skipped to avoid dividing by 0, and a recipe peak of 0 leaves the summed
    // level as it is.
    if (peak > 0 && recipe.peak > 0) {
      float k = recipe.peak / peak;
      for (float& s : samples) s *= k;
    }
    // A short fade at the end so a clip cut at -60 dB never clicks.
    size_t fade = std::min<size_t>(samples.size(), kAudioSampleRate / 200);
    // Counts back from the last sample, which is multiplied by 0. The fade covers 5 ms, or the
    // whole clip if that is shorter.
    for (size_t i = 0; i < fade; ++i)
      samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    std::string name = n > 1 ? recipe.name + "_" + std::to_string(v + 1) : recipe.name;
    out.push_back(MakeClip(std::move(name), std::move(samples)));
    if (n > 1 && v == 0) {
      // A copy, because renaming the shared clip would also rename "_1".
      auto alias = std::make_shared<AudioClip>(*out.back());
      alias->name = recipe.name;
      out.push_back(alias);
    }
  }
  return out;
}

}  // namespace ka
