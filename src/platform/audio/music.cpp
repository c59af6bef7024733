/*
 * Turns a table of fixed scores into stereo sound one frame at a time. A clip made here holds a
 * name, a length and a factory; each stream opened from it has its own sequencer, voices, echo and
 * reverb and starts at the first bar. The stream draws its melodies on construction, then for each
 * frame starts the notes that are due, sums the sounding voices and runs them through the effects.
 * One random state, seeded by the score, feeds both melodies and voice starts, so a track repeats
 * exactly and the order of draws matters.
 */
#include "platform/audio/music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ka {

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kDt = 1.0f / kAudioSampleRate;

// Section parts.
enum : unsigned {
  kKickHat = 1u << 0,  ///< kick and hats only
  kDrums = 1u << 1,    ///< the full kit (implies kick and hats)
  kBass = 1u << 2,
  kChords = 1u << 3,
  kLead = 1u << 4,
  // Needs kLead beside it: alone it starts no note.
  kLeadHigh = 1u << 5,  ///< the melody an octave up, with a new motif
  kFill = 1u << 6,      ///< a snare fill in the section's last bar
  kEnding = 1u << 7,    ///< one held chord with a crash: the last bar of the track
};

// Entries with zero bars pad the unused end of the array. They add no time and must come last,
// because the drawing of motifs stops at the first one.
struct Section {
  int bars;
  unsigned parts;
};

enum class ChordStyle { Pad, Stab, EPiano };
enum class LeadStyle { Square, Bell, Saw };

/// One track's score. Patterns have 16 steps per bar: 'x' a hit, 'o' a soft hit, '.' a rest;
/// bass digits are scale steps above the chord root (7 is the octave), '-' holds the note.
struct Score {
  const char* name;
  const char* key;
  float bpm;
  int root;  ///< MIDI note of the tonic in the bass octave
  bool minor;
  // Indexed by the track's bar, not the section's, so a section whose length is not a multiple of
  // four shifts the chords of those after it.
  std::array<int, 4> progression;  ///< scale degree of each bar's chord, repeating
  // This and the other patterns need 16 characters, because the step within the bar (0 to 15)
  // indexes them directly.
  const char* kick;
  const char* snare;
  const char* hat;
  const char* openHat;
  const char* bass;
  const char* chordRhythm;
  ChordStyle chordStyle;
  LeadStyle leadStyle;
  // Must stay below 1, or an odd step would start no earlier than the even step after it.
  float swing;        ///< fraction of a step the off-beat sixteenths are late
  float leadDensity;  ///< chance of a note on a weak step
  uint32_t seed;
  std::array<Section, 9> sections;
};

// Clip factories and streams keep pointers and references into this table, so it must outlive
// them; static storage ensures that.
const Score kScores[] = {
    {"music_rooftop",
     "E minor",
     112,
     40,
     true,
     {0, 5, 2, 6},
     "x.....x...x.....",
     "....x.......x..o",
     "x.x.x.x.x.x.x.x.",
     "..............x.",
     "0..0..7.0..4.-2.",
     "..x...x...x..-x.",
     ChordStyle::Stab,
     LeadStyle::Square,
     0.0f,
     0.35f,
     11,
     {{{4, kChords | kKickHat},
       {8, kDrums | kBass | kChords | kFill},
       {8, kDrums | kBass | kChords | kLead},
       {8, kDrums | kBass | kChords | kLead | kLeadHigh | kFill},
       {4, kChords | kLead},
       {8, kDrums | kBass | kChords | kLead | kLeadHigh},
       {4, kDrums | kBass | kChords | kFill},
       {1, kEnding},
       {0, 0}}}},
    {"music_harbour",
     "G major",
     96,
     43,
     false,
     {0, 4, 5, 3},
     "x.......x.......",
     "........x.......",
     "x.xxx.xxx.xxx.xx",
     "......x.......x.",
     "0-..2.4.0-..4.2.",
     "..x-..x-..x-..x-",
     ChordStyle::EPiano,
     LeadStyle::Bell,
     0.12f,
     0.3f,
     23,
     {{{4, kChords | kKickHat},
       {8, kDrums | kBass | kChords},
       {8, kDrums | kBass | kChords | kLead | kFill},
       {4, kBass | kChords},
       {8, kDrums | kBass | kChords | kLead | kLeadHigh},
       {8, kDrums | kBass | kChords | kLead | kFill},
       {4, kDrums | kBass | kChords},
       {1, kEnding},
       {0, 0}}}},
    {"music_factory",
     "A minor",
     126,
     33,
     true,
     {0, 0, 5, 6},
     "x...x...x...x...",
     "....x.......x...",
     "x.o.x.o.x.o.x.o.",
     "..x...x...x...x.",
     "0.7.0.7.0.7.4.7.",
     "x--.x--.x--.x-x.",
     ChordStyle::Pad,
     LeadStyle::Saw,
     0.0f,
     0.45f,
     37,
     {{{4, kKickHat | kBass},
       {8, kDrums | kBass | kChords | kFill},
       {8, kDrums | kBass | kChords | kLead},
       {8, kDrums | kBass | kChords | kLead | kLeadHigh | kFill},
       {4, kChords},
       {8, kKickHat | kBass | kChords | kLead},
       {8, kDrums | kBass | kChords | kLead | kLeadHigh},
       {8, kDrums | kBass | kChords | kFill},
       {1, kEnding}}}},
    {"music_desert",
     "D minor",
     100,
     38,
     true,
     {0, 6, 5, 4},
     "x.....x.x.......",
     "....x.......x...",
     "x.x.x.x.x.x.x.x.",
     "...............x",
     "0-.0..4.0-.7..4.",
     "x-------x-------",
     ChordStyle::Pad,
     LeadStyle::Square,
     0.22f,
     0.3f,
     53,
     {{{4, kChords | kKickHat},
       {4, kChords | kKickHat | kBass},
       {8, kDrums | kBass | kChords | kLead | kFill},
       {8, kDrums | kBass | kChords | kLead | kLeadHigh},
       {4, kBass | kChords | kLead},
       {8, kDrums | kBass | kChords | kLead | kFill},
       {8, kDrums | kBass | kChords | kLead | kLeadHigh},
       {3, kDrums | kBass | kChords},
       {1, kEnding}}}},
    {"music_menu",
     "F major",
     84,
     41,
     false,
     {0, 5, 3, 4},
     "x.......x.x.....",
     "....o.......o...",
     "x.x.x.x.x.x.x.x.",
     "................",
     "0---4---0---4-2-",
     "x---x---x---x---",
     ChordStyle::EPiano,
     LeadStyle::Bell,
     0.1f,
     0.25f,
     71,
     {{{4, kChords},
       {8, kChords | kBass | kKickHat},
       {8, kDrums | kBass | kChords | kLead},
       {4, kChords | kLead | kLeadHigh},
       {8, kDrums | kBass | kChords | kLead | kLeadHigh},
       {1, kEnding},
       {0, 0},
       {0, 0},
       {0, 0}}}},
};

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

float MidiToHz(float note) {
  return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

int TotalBars(const Score& s) {
  int bars = 0;
  for (auto& sec : s.sections) bars += sec.bars;
  return bars;
}

// Kept as a double so that rounding does not add up over a track. At 112 bpm a step lasts 60 / 112
// / 4 = 0.134 s.
double StepFrames(const Score& s) {
  return 60.0 / s.bpm / 4.0 * kAudioSampleRate;
}

constexpr double kTailSeconds = 2.5;  ///< the last chord and the echoes ring out

// "music_rooftop" has 45 bars, so 720 steps of 0.134 s plus the tail make about 98.9 s. The clip
// length and the stream's cut-off both come from here and so agree.
int64_t TrackFrames(const Score& s) {
  return static_cast<int64_t>(TotalBars(s) * 16 * StepFrames(s) + kTailSeconds * kAudioSampleRate);
}

// A state-variable filter used as a low-pass. Set changes the coefficients and keeps the state, so
// the cutoff can sweep during a note. Until the first Set the coefficients are zero and Low
// returns silence.
struct Svf {
  float ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
  void Set(float cutoff, float q) {
    // The tangent below grows without bound towards half the sample rate, so the cutoff has to
    // stay under it.
    cutoff = std::clamp(cutoff, 20.0f, kAudioSampleRate * 0.45f);
    float g = std::tan(3.14159265f * cutoff / kAudioSampleRate);
    k = 1.0f / q;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  float Low(float x) {
    float v3 = x - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    return v2;
  }
};

/// A small room: four damped combs and two all-passes per side (a Schroeder reverberator), the
/// right side a few samples longer so the tail is wide.
class Room {
 public:
  Room() {
    // Delays in frames. The lengths differ so that the echoes of the lines do not fall together
    // and ring at one pitch.
    const int combs[4] = {1214, 1293, 1390, 1476};
    const int passes[2] = {605, 480};
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < 4; ++i)
        comb_[side][i].buf.assign(static_cast<size_t>(combs[i] + side * 25), 0.0f);
      for (int i = 0; i < 2; ++i)
        pass_[side][i].buf.assign(static_cast<size_t>(passes[i] + side * 25), 0.0f);
    }
  }
  void Run(float in, float& left, float& right) {
    float* out[2] = {&left, &right};
    for (int side = 0; side < 2; ++side) {
      float sum = 0;
      for (auto& c : comb_[side]) {
        float y = c.buf[c.pos];
        c.damp = y * 0.7f + c.damp * 0.3f;
        // The damped echo returns at 0.8; a feedback of 1 or more would keep the tail from dying
        // away. The damping filter's weights sum to 1, so it dulls the highs without adding gain.
        c.buf[c.pos] = in * 0.25f + c.damp * 0.8f;
        c.pos = (c.pos + 1) % c.buf.size();
        sum += y;
      }
      for (auto& a : pass_[side]) {
        float b = a.buf[a.pos];
        a.buf[a.pos] = sum + b * 0.5f;
        a.pos = (a.pos + 1) % a.buf.size();
        sum = b - sum;
      }
      *out[side] = sum;
    }
  }

 private:
  struct Line {
    std::vector<float> buf;
    size_t pos = 0;
    float damp = 0;
  };
  Line comb_[2][4];
  Line pass_[2][2];
};

enum class Inst { Kick, Snare, Hat, OpenHat, Crash, Bass, Pad, Stab, EPiano, Square, Bell, Saw };

// Age and gate count frames, and phases count cycles from 0 to 1. Start resets the whole voice, so
// nothing of the slot's previous note carries over.
struct Voice {
  Inst inst = Inst::Kick;
  bool active = false;
  float freq = 0, amp = 0;
  int age = 0, gate = 0;
  float phase[3] = {0, 0, 0};
  float gl = 1, gr = 1;  ///< pan
  float send = 0;        ///< to the echo
  float room = 0;        ///< to the reverb
  float hp = 0;          ///< noise high-pass state
  uint32_t noise = 1;
  Svf filter;
};

/// The sequencer and synthesizer of one playing track.
class MusicStream final : public ClipStream {
 public:
  // The order matters: MakeMotif draws from the random state, so that must be seeded before the
  // loop below.
  explicit MusicStream(const Score& score) : s_(score) {
    stepFrames_ = StepFrames(score);
    totalSteps_ = TotalBars(score) * 16;
    endFrame_ = TrackFrames(score);
    scale_ = score.minor ? kMinor : kMajor;
    echoFrames_ = static_cast<int>(stepFrames_ * 3);
    echo_[0].assign(static_cast<size_t>(echoFrames_), 0.0f);
    echo_[1].assign(static_cast<size_t>(echoFrames_), 0.0f);
    // Spreads small seeds over the whole word. The state must not be zero, since the xorshift in
    // Rand would then return zero for ever.
    rng_ = score.seed * 747796405u + 2891336453u;
    // One motif per section, so the melody repeats like a tune and changes with the section.
    for (auto& sec : score.sections) {
      motifs_.push_back(MakeMotif(sec.parts & kLeadHigh));
      if (sec.bars == 0) break;
    }
  }

  // All state advances per frame, so the samples do not depend on how the caller splits the track
  // into blocks.
  void Render(float* out, int frames) override {
    for (int i = 0; i < frames; ++i) {
      // Step times are fractional, so a step starts on the first frame at or after its time. Step
      // 0 starts on frame 0.
      while (nextStep_ < totalSteps_ && static_cast<double>(frame_) >= StepStart(nextStep_))
        TriggerStep(nextStep_++);
      float l = 0, r = 0, sendL = 0, roomIn = 0;
      for (auto& v : voices_) {
        if (!v.active) continue;
        float x = VoiceSample(v);
        l += x * v.gl;
        r += x * v.gr;
        sendL += x * v.send;
        roomIn += x * v.room;
      }
      // A dotted-eighth echo, each repeat on the other side and darker.
      size_t at = static_cast<size_t>(echoPos_);
      float el = echo_[0][at], er = echo_[1][at];
      // The sends enter the left line only, and each line feeds the other at 0.42. A note is
      // therefore heard on the left after 3 steps, on the right after 6 and on the left again
      // after 9.
      echoLp_[0] += 0.35f * (er * 0.42f + sendL - echoLp_[0]);
      echoLp_[1] += 0.35f * (el * 0.42f - echoLp_[1]);
      echo_[0][at] = echoLp_[0];
      echo_[1][at] = echoLp_[1];
      echoPos_ = (echoPos_ + 1) % echoFrames_;
      l += el * 0.5f;
      r += er * 0.5f;
      float wetL, wetR;
      room_.Run(roomIn, wetL, wetR);
      l += wetL * 0.22f;
      r += wetR * 0.22f;
      // Frames past the end are silent even if a voice or the echo still rings.
      if (frame_ >= endFrame_) l = r = 0;
      // The tanh bends loud sums smoothly, so many voices at once stay within -1 to 1 without hard
      // clipping.
      out[i * 2] = std::tanh(l * 0.62f);
      out[i * 2 + 1] = std::tanh(r * 0.62f);
      ++frame_;
    }
  }

 private:
  struct Note {
    int step;    ///< within the two-bar motif
    int length;  ///< steps
    int degree;  ///< scale steps above the chord root
  };

  uint32_t Rand() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return rng_;
  }
  // Uses 24 bits because a float holds them exactly: the largest result is 16777215 / 16777216, so
  // 1 is never returned.
  float Rand01() { return static_cast<float>(Rand() & 0xffffff) / 16777216.0f; }

  // Walks two bars of 16 steps, jumping past each note it places, so notes never overlap. Beats
  // play with a chance of 0.8, the steps between them with the score's density.
  std::vector<Note> MakeMotif(bool high) {
    std::vector<Note> notes;
    const float density = s_.leadDensity + (high ? 0.1f : 0.0f);
    int degree = static_cast<int>(Rand() % 3) * 2;  // start on a chord tone
    for (int step = 0; step < 32;) {
      bool strong = step % 4 == 0;
      bool play = strong ? Rand01() < 0.8f : Rand01() < density;
      if (step == 28 || step == 30) play = Rand01() < 0.3f;  // breathe before the repeat
      if (!play) {
        ++step;
        continue;
      }
      if (strong) {
        // Beats snap to the nearest chord tone and random draws settle ties: degree 3 ends on 2 or
        // 4, degree 9 goes to 7. Even a tie of a tone with itself uses a draw, so editing this
        // table changes the rest of the melody.
        static const int chordTones[] = {0, 2, 4, 7, 4, 2};
        int best = chordTones[0];
        for (int t : chordTones)
          if (std::abs(t - degree) < std::abs(best - degree) ||
              (std::abs(t - degree) == std::abs(best - degree) && Rand01() < 0.5f))
            best = t;
        degree = best;
      } else {
        int move = static_cast<int>(Rand() % 5) - 2;
        // A move of 0 becomes 1, so the line keeps moving except where the clamp holds it.
        degree = std::clamp(degree + (move == 0 ? 1 : move), -2, 9);
      }
      int length = strong ? 1 + static_cast<int>(Rand() % 3) : 1 + static_cast<int>(Rand() % 2);
      // The motif repeats after step 32, so a two-step note on step 31 is cut to one.
      if (step + length > 32) length = 32 - step;
      notes.push_back({step, length, degree});
      step += length;
    }
    // With no note drawn, one beat on the chord root keeps the lead from vanishing for a whole
    // section.
    if (notes.empty()) notes.push_back({0, 4, 0});
    return notes;
  }

  double StepStart(int step) const {
    double t = step * stepFrames_;
    if (step % 2 == 1) t += s_.swing * stepFrames_;
    return t;
  }

  // Splits a degree into octave and scale step, rounding down for negatives: -2 gives octave -1
  // and step 5. With root 40 in minor at octave 0 that is 40 - 12 + 8 = 36. Plain division would
  // give a negative index into the scale.
  float Pitch(int degree, int octave) const {
    int o = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int d = degree - o * 7;
    return static_cast<float>(s_.root + 12 * (o + octave) + scale_[d]);
  }

  // Takes a free voice, or else the one that has sounded longest, whose note is then cut off.
  Voice& Allocate() {
    Voice* oldest = &voices_[0];
    for (auto& v : voices_) {
      if (!v.active) return v;
      if (v.age > oldest->age) oldest = &v;
    }
    return *oldest;
  }

  // Drums pass note 0, which leaves the frequency at 0, since their pitches are fixed in
  // VoiceSample. Each start makes three random draws, so an added note changes the noise and
  // phases of later ones but not the melodies, which are already drawn.
  void Start(Inst inst, float note, float amp, int gateSteps, float pan, float send) {
    Voice& v = Allocate();
    v = Voice{};
    v.inst = inst;
    v.active = true;
    v.freq = note > 0 ? MidiToHz(note) : 0;
    v.amp = amp;
    v.gate = static_cast<int>(gateSteps * stepFrames_);
    // Equal-power panning scaled so that the centre gives 1 on both sides; a full pan gives 1.41
    // on one side and 0 on the other.
    float a = (pan + 1) * 0.25f * 3.14159265f;
    v.gl = std::cos(a) * 1.41421356f;
    v.gr = std::sin(a) * 1.41421356f;
    v.send = send;
    switch (inst) {
      case Inst::Snare:
        v.room = 0.5f;
        break;
      case Inst::Pad:
      case Inst::Stab:
      case Inst::EPiano:
        v.room = 0.6f;
        break;
      case Inst::Square:
      case Inst::Saw:
      case Inst::Bell:
        v.room = 0.7f;
        break;
      case Inst::Crash:
      case Inst::OpenHat:
        v.room = 0.3f;
        break;
      default:
        v.room = 0.05f;
        break;
    }
    // The noise generator needs a non-zero state, which the set low bit guarantees.
    v.noise = Rand() | 1u;
    v.phase[1] = Rand01();
    v.phase[2] = Rand01();
  }

  // Counts the note's own step and the '-' marks right after it, stopping at the bar line: the
  // pattern "x-------x-------" gives 8 from step 0.
  static int HoldLength(const char* pattern, int step) {
    int n = 1;
    while (step + n < 16 && pattern[step + n] == '-') ++n;
    return n;
  }

  // Finds the section by adding up bars. In "music_rooftop" bar 14 falls in the third section,
  // which starts at bar 12, so it is that section's bar 2 and takes progression entry 14 % 4 = 2.
  void TriggerStep(int step) {
    int bar = step / 16, inBar = step % 16;
    int sectionStart = 0;
    size_t si = 0;
    for (; si < s_.sections.size(); ++si) {
      if (bar < sectionStart + s_.sections[si].bars) break;
      sectionStart += s_.sections[si].bars;
    }
    if (si >= s_.sections.size()) return;
    const Section& sec = s_.sections[si];
    const unsigned p = sec.parts;
    const int barInSection = bar - sectionStart;
    const int chord = s_.progression[static_cast<size_t>(bar % 4)];
    const bool lastBar = barInSection == sec.bars - 1;

    // The ending replaces all other parts and starts only on the bar's first step. It uses the
    // first chord whatever the bar number, so the track closes on it.
    if (p & kEnding) {
      if (inBar == 0) {
        int tonic = s_.progression[0];
        Start(Inst::Kick, 0, 1.0f, 1, 0, 0);
        Start(Inst::Crash, 0, 0.5f, 1, 0.2f, 0);
        Start(Inst::Bass, Pitch(tonic, 0), 0.7f, 16, 0, 0);
        for (int t : {0, 2, 4, 7})
          Start(s_.chordStyle == ChordStyle::EPiano ? Inst::EPiano : Inst::Pad, Pitch(tonic + t, 1),
                0.16f, 16, (t - 3) * 0.15f, 0.3f);
      }
      return;
    }

    if (barInSection == 0 && inBar == 0 && (p & (kDrums | kKickHat)) && si > 0)
      Start(Inst::Crash, 0, 0.35f, 1, 0.3f, 0);

    if (p & (kDrums | kKickHat)) {
      if (s_.kick[inBar] != '.') Start(Inst::Kick, 0, s_.kick[inBar] == 'x' ? 1.0f : 0.6f, 1, 0, 0);
      char h = s_.hat[inBar];
      // An open hat takes the place of the closed one on the same step.
      if (s_.openHat[inBar] == 'x')
        Start(Inst::OpenHat, 0, 0.22f, 2, 0.35f, 0);
      else if (h != '.')
        Start(Inst::Hat, 0, h == 'x' ? 0.22f : 0.12f, 1, 0.35f, 0);
    }
    if (p & kDrums) {
      // The fill replaces the snare pattern on the last four steps, rising from 0.45 to 0.75.
      bool fill = (p & kFill) && lastBar && inBar >= 12;
      if (fill)
        Start(Inst::Snare, 0, 0.45f + 0.1f * (inBar - 12), 1, -0.1f, 0.1f);
      else if (s_.snare[inBar] != '.')
        Start(Inst::Snare, 0, s_.snare[inBar] == 'x' ? 0.7f : 0.35f, 1, -0.1f, 0.1f);
    }
    if (p & kBass) {
      char b = s_.bass[inBar];
      if (b >= '0' && b <= '9')
        Start(Inst::Bass, Pitch(chord + (b - '0'), 0), 0.55f, HoldLength(s_.bass, inBar), 0, 0);
    }
    if (p & kChords) {
      if (s_.chordRhythm[inBar] == 'x') {
        int hold = HoldLength(s_.chordRhythm, inBar);
        Inst inst = s_.chordStyle == ChordStyle::Pad    ? Inst::Pad
                    : s_.chordStyle == ChordStyle::Stab ? Inst::Stab
                                                        : Inst::EPiano;
        float amp = inst == Inst::Pad ? 0.11f : 0.14f;
        int i = 0;
        for (int t : {0, 2, 4}) {
          // Keep the voicing close: the upper notes of high chords drop an octave.
          int degree = chord + t;
          // With root 40 in minor, chord 5 has degrees 5, 7 and 9, which become notes 60, 52 and
          // 55; every chord note thus stays within one octave.
          int octave = degree >= 7 ? 0 : 1;
          Start(inst, Pitch(degree, octave), amp, hold, (i - 1) * 0.35f, 0.15f);
          ++i;
        }
      }
    }
    if (p & kLead) {
      // Note degrees are added to the current chord, so the same two-bar motif follows the harmony
      // as it repeats.
      const auto& motif = motifs_[std::min(si, motifs_.size() - 1)];
      int motifStep = (barInSection % 2) * 16 + inBar;
      for (const auto& n : motif)
        if (n.step == motifStep) {
          Inst inst = s_.leadStyle == LeadStyle::Square ? Inst::Square
                      : s_.leadStyle == LeadStyle::Bell ? Inst::Bell
                                                        : Inst::Saw;
          int octave = (p & kLeadHigh) ? 3 : 2;
          Start(inst, Pitch(chord + n.degree, octave), 0.2f, n.length, -0.15f, 0.45f);
        }
    }
  }

  // Each voice has its own generator, so noise uses no draws from the stream's random state.
  float Noise(Voice& v) {
    v.noise ^= v.noise << 13;
    v.noise ^= v.noise >> 17;
    v.noise ^= v.noise << 5;
    return static_cast<float>(v.noise) * (2.0f / 4294967295.0f) - 1.0f;
  }

  /// Attack, then sustain while the gate is open, then an exponential release.
  static float Adsr(const Voice& v, float attack, float decay, float sustain, float release) {
    // Decay and release are time constants, not durations: a release of 0.06 s falls to 37% after
    // 60 ms. The release multiplies the current level, so a gate that closes early causes no jump.
    float t = v.age * kDt;
    float env;
    if (t < attack)
      env = t / attack;
    else
      env = sustain + (1 - sustain) * std::exp(-(t - attack) / decay);
    if (v.age > v.gate) env *= std::exp(-(v.age - v.gate) * kDt / release);
    return env;
  }

  // Returns the phase before the step, then wraps it to keep float precision on long notes. Call
  // it once per oscillator and sample, or the pitch rises.
  float Advance(Voice& v, int i, float freq) {
    float ph = v.phase[i];
    v.phase[i] += freq * kDt;
    v.phase[i] -= std::floor(v.phase[i]);
    return ph;
  }

  float VoiceSample(Voice& v) {
    const float t = v.age * kDt;
    float x = 0, env = 0;
    // A cap for pitched voices, longer than the longest gate: 16 steps at 84 bpm last 2.86 s.
    float maxSeconds = 4;
    switch (v.inst) {
      case Inst::Kick: {
        // The pitch drops from 158 Hz towards 48 Hz; after 25 ms it is near 103 Hz.
        float f = 48 + 110 * std::exp(-t * 28);
        x = std::sin(kTwoPi * Advance(v, 0, f)) + 0.3f * std::exp(-t * 400) * Noise(v);
        env = std::exp(-t * 7);
        maxSeconds = 0.6f;
        break;
      }
      case Inst::Snare: {
        float n = Noise(v);
        // The state follows the low part of the noise, and subtracting it leaves the highs.
        v.hp += 0.25f * (n - v.hp);
        x = (n - v.hp) * 0.9f * std::exp(-t * 16) +
            0.5f * std::sin(kTwoPi * Advance(v, 0, 190)) * std::exp(-t * 30);
        // Both parts carry their own decay above, so only the time limit ends this voice.
        env = 1;
        maxSeconds = 0.35f;
        break;
      }
      case Inst::Hat:
      case Inst::OpenHat:
      case Inst::Crash: {
        float n = Noise(v);
        v.hp += 0.6f * (n - v.hp);
        x = n - v.hp;
        float rate = v.inst == Inst::Hat ? 55.0f : v.inst == Inst::OpenHat ? 12.0f : 2.5f;
        env = std::exp(-t * rate);
        maxSeconds = v.inst == Inst::Crash ? 2.5f : 0.5f;
        break;
      }
      case Inst::Bass: {
        float saw = 2 * Advance(v, 0, v.freq) - 1;
        float sub = std::sin(kTwoPi * Advance(v, 1, v.freq * 0.5f));
        // Recomputed every 32 samples to save the tangent. Age 0 is included, so the filter is set
        // before its first use.
        if ((v.age & 31) == 0) v.filter.Set(180 + 1400 * std::exp(-t * 14), 1.4f);
        x = v.filter.Low(saw) * 0.8f + sub * 0.45f;
        env = Adsr(v, 0.004f, 0.25f, 0.6f, 0.06f);
        break;
      }
      case Inst::Pad: {
        // Two saws detuned by 0.3% each way beat slowly: at 200 Hz they are 1.2 Hz apart.
        float a = 2 * Advance(v, 0, v.freq * 0.997f) - 1;
        float b = 2 * Advance(v, 1, v.freq * 1.003f) - 1;
        float c = std::sin(kTwoPi * Advance(v, 2, v.freq * 0.5f));
        if ((v.age & 31) == 0) v.filter.Set(1400 + 500 * std::sin(t * 1.3f), 0.8f);
        x = v.filter.Low((a + b) * 0.5f) + 0.3f * c;
        env = Adsr(v, 0.08f, 0.6f, 0.75f, 0.35f);
        break;
      }
      case Inst::Stab: {
        float sq = Advance(v, 0, v.freq) < 0.5f ? 1.0f : -1.0f;
        float oct = std::sin(kTwoPi * Advance(v, 1, v.freq * 2));
        if ((v.age & 31) == 0) v.filter.Set(900 + 2600 * std::exp(-t * 10), 1.0f);
        x = v.filter.Low(sq) * 0.7f + oct * 0.3f;
        env = Adsr(v, 0.003f, 0.12f, 0.35f, 0.08f);
        break;
      }
      case Inst::EPiano: {
        // The modulation depth falls from 2.6 to 0.4, so the note starts bright and mellows. The
        // modulator runs at the note's own frequency, which keeps the overtones harmonic.
        float index = 0.4f + 2.2f * std::exp(-t * 6);
        float mod = std::sin(kTwoPi * Advance(v, 1, v.freq));
        x = std::sin(kTwoPi * Advance(v, 0, v.freq) + index * mod);
        env = Adsr(v, 0.002f, 0.9f, 0.25f, 0.25f);
        break;
      }
      case Inst::Square:
      case Inst::Saw: {
        // At 0.18 s the 5.5 Hz wave is at 0.99 of a cycle, close to zero, so the vibrato enters
        // without a pitch jump.
        float vib = t > 0.18f ? 1 + 0.006f * std::sin(kTwoPi * 5.5f * t) : 1;
        float ph = Advance(v, 0, v.freq * vib);
        float osc = v.inst == Inst::Square ? (ph < 0.5f ? 1.0f : -1.0f) * 0.8f : 2 * ph - 1;
        float ph2 = Advance(v, 1, v.freq * vib * 1.005f);
        osc += v.inst == Inst::Saw ? (2 * ph2 - 1) * 0.6f : 0;
        if ((v.age & 31) == 0) v.filter.Set(v.freq * 4 + 1200 * std::exp(-t * 8), 0.9f);
        x = v.filter.Low(osc);
        env = Adsr(v, 0.008f, 0.2f, 0.7f, 0.09f);
        break;
      }
      case Inst::Bell: {
        // The ratio of 3.5 is not whole, which gives the clanging overtones of a bell.
        float mod = std::sin(kTwoPi * Advance(v, 1, v.freq * 3.5f));
        x = std::sin(kTwoPi * Advance(v, 0, v.freq) + 1.6f * std::exp(-t * 4) * mod);
        env = Adsr(v, 0.002f, 0.5f, 0.3f, 0.3f);
        break;
      }
    }
    ++v.age;
    // The wait for the gate plus 50 ms keeps a note alive through its attack, where the envelope
    // also starts at zero.
    if (t > maxSeconds || (v.age > v.gate + kAudioSampleRate / 20 && env < 1e-4f)) v.active = false;
    return x * env * v.amp;
  }

  const Score& s_;
  const int* scale_;
  double stepFrames_;
  int totalSteps_;
  int64_t endFrame_;
  int64_t frame_ = 0;
  int nextStep_ = 0;
  uint32_t rng_;
  std::vector<std::vector<Note>> motifs_;
  std::array<Voice, 28> voices_{};
  std::array<std::vector<float>, 2> echo_;
  Room room_;
  float echoLp_[2] = {0, 0};
  int echoFrames_ = 1;
  int echoPos_ = 0;
};

}  // namespace

std::vector<MusicTrackInfo> MusicTracks() {
  std::vector<MusicTrackInfo> out;
  for (auto& s : kScores)
    out.push_back({s.name, s.bpm, s.key, static_cast<float>(TrackFrames(s)) / kAudioSampleRate});
  return out;
}

// The name must match exactly. Nothing is rendered here; each call of the factory builds a new
// stream from the score.
ClipPtr MakeMusicClip(const std::string& name) {
  for (auto& s : kScores) {
    if (name != s.name) continue;
    auto clip = std::make_shared<AudioClip>();
    clip->name = s.name;
    clip->channels = 2;
    clip->frames = TrackFrames(s);
    const Score* score = &s;
    clip->openStream = [score] { return std::make_unique<MusicStream>(*score); };
    return clip;
  }
  return nullptr;
}

}  // namespace ka
