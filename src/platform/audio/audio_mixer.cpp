/*
 * Mixes the playing voices into two group buses and sums the buses into one clamped stereo output.
 * Game calls change voice state and Render reads it under the same mutex, so a change is heard
 * from the next Render call on. A sample passes the voice's left or right ramp, is copied to the
 * voice's tap, and then passes its group's ramp. Voices sit in reusable slots, and a handle must
 * match both the slot and its generation.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace ka {

namespace {

// The constructor sizes the scratch, stream and bus buffers for this many stereo frames, so
// RenderBlock must not be asked for more.
constexpr int kBlockFrames = 1024;
constexpr float kSilenceDb = -80;

// The result indexes groupDb_ and groupGain_, in the order RenderBlock uses for the buses.
int GroupIndex(std::string_view name) {
  if (name == "MusicVolume") return static_cast<int>(MixerGroup::Music);
  if (name == "SfxVolume") return static_cast<int>(MixerGroup::Sfx);
  return -1;
}

}  // namespace

void AudioMixer::Ramp::SetTarget(float t) {
  if (t == target) return;
  target = t;
  step = (target - current) / kRampFrames;
  remaining = kRampFrames;
}

void AudioMixer::Ramp::Jump(float t) {
  current = target = t;
  remaining = 0;
}

float DecibelsToGain(float dB) {
  // The negated test also turns NaN into silence. Above the limit, -20 dB gives 0.1 and 0 dB gives
  // 1.
  if (!(dB > kSilenceDb)) return 0;
  return std::pow(10.0f, dB / 20.0f);
}

struct AudioMixer::Voice {
  struct Playback {
    ClipPtr clip;
    std::unique_ptr<ClipStream> stream;
    // Counted in frames, not samples, for mono and stereo clips alike.
    int64_t pos = 0;
    float volumeScale = 1;
  };

  uint32_t generation = 0;
  VoiceSettings settings;
  Playback main;
  bool mainPlaying = false;
  std::vector<Playback> oneShots;
  Ramp left, right;
  // A ring of interleaved stereo frames; tapWrite is the frame written next, and so also the
  // oldest one held.
  std::vector<float> tap = std::vector<float>(static_cast<size_t>(kTapFrames) * 2, 0.0f);
  int tapWrite = 0;
  int tapSilenceLeft = 0;  ///< frames of zeros still to write so the tap reads silence after a stop

  bool playing() const { return mainPlaying || !oneShots.empty(); }
};

AudioMixer::AudioMixer() {
  scratch_.resize(static_cast<size_t>(kBlockFrames) * 2);
  streamBuffer_.resize(static_cast<size_t>(kBlockFrames) * 2);
  for (auto& bus : groupBus_) bus.resize(static_cast<size_t>(kBlockFrames) * 2);
}

AudioMixer::~AudioMixer() = default;

bool AudioMixer::SetFloat(std::string_view name, float dB) {
  int g = GroupIndex(name);
  if (g < 0) return false;
  std::lock_guard lock(mutex_);
  // Clamping would let NaN through, and GetFloat would then report it.
  if (std::isnan(dB)) dB = kSilenceDb;
  groupDb_[static_cast<size_t>(g)] = std::clamp(dB, kSilenceDb, 20.0f);
  groupGain_[static_cast<size_t>(g)].SetTarget(DecibelsToGain(groupDb_[static_cast<size_t>(g)]));
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& dB) const {
  int g = GroupIndex(name);
  if (g < 0) return false;
  std::lock_guard lock(mutex_);
  dB = groupDb_[static_cast<size_t>(g)];
  return true;
}

AudioMixer::Voice* AudioMixer::Find(VoiceHandle h) {
  if (!h || h.index >= voices_.size()) return nullptr;
  // The slot is null after DestroyVoice, and a reused slot holds a newer generation, so an old
  // handle fails either way.
  Voice* v = voices_[h.index].get();
  return v && v->generation == h.generation ? v : nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceHandle h) const {
  return const_cast<AudioMixer*>(this)->Find(h);
}

VoiceHandle AudioMixer::CreateVoice() {
  // Built before locking, so the device thread does not wait while the tap is allocated.
  auto voice = std::make_unique<Voice>();
  std::lock_guard lock(mutex_);
  voice->generation = nextGeneration_++;
  VoiceHandle h{0, voice->generation};
  if (!free_.empty()) {
    h.index = free_.back();
    free_.pop_back();
    voices_[h.index] = std::move(voice);
  } else {
    h.index = static_cast<uint32_t>(voices_.size());
    voices_.push_back(std::move(voice));
  }
  return h;
}

void AudioMixer::DestroyVoice(VoiceHandle h) {
  std::unique_ptr<Voice> dead;  // freed outside the lock
  {
    std::lock_guard lock(mutex_);
    if (!Find(h)) return;
    dead = std::move(voices_[h.index]);
    // Moving the voice out left the slot null, which Find and RenderBlock skip until CreateVoice
    // takes the index again.
    free_.push_back(h.index);
  }
}

void AudioMixer::Configure(VoiceHandle h, const VoiceSettings& s) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(h);
  if (!v) return;
  v->settings = s;
  float l = std::clamp(s.volume, 0.0f, 1.0f) * s.gainLeft;
  float r = std::clamp(s.volume, 0.0f, 1.0f) * s.gainRight;
  // A sounding voice glides to avoid a click. A silent one has nothing to click, so it takes the
  // gain at once: volume 0.5 with gainLeft 0.8 sets the left side to 0.4.
  if (v->playing()) {
    v->left.SetTarget(l);
    v->right.SetTarget(r);
  } else {
    v->left.Jump(l);
    v->right.Jump(r);
  }
}

void AudioMixer::Play(VoiceHandle h, ClipPtr clip) {
  if (!clip) return;
  // Opened before the lock is taken, so preparing a stream does not hold up rendering.
  std::unique_ptr<ClipStream> stream = clip->streamed() ? clip->openStream() : nullptr;
  // Declared before the lock, so the replaced stream is destroyed after the mutex is released.
  std::unique_ptr<ClipStream> old;
  std::lock_guard lock(mutex_);
  Voice* v = Find(h);
  if (!v) return;
  // Ramps stand still while a voice is silent. Finishing a glide left over from an earlier stop
  // lets the new sound begin at its set gain.
  if (!v->playing()) {
    v->left.Jump(v->left.target);
    v->right.Jump(v->right.target);
  }
  old = std::move(v->main.stream);
  v->main.clip = std::move(clip);
  v->main.stream = std::move(stream);
  v->main.pos = 0;
  v->main.volumeScale = 1;
  v->mainPlaying = true;
}

void AudioMixer::PlayOneShot(VoiceHandle h, ClipPtr clip, float volumeScale) {
  if (!clip) return;
  Voice::Playback p;
  p.stream = clip->streamed() ? clip->openStream() : nullptr;
  p.clip = std::move(clip);
  // A negative or NaN scale becomes 0, and the one-shot then runs silently to its end; values
  // above 1 are kept.
  p.volumeScale = std::max(0.0f, volumeScale);
  std::lock_guard lock(mutex_);
  Voice* v = Find(h);
  if (!v) return;
  if (!v->playing()) {
    v->left.Jump(v->left.target);
    v->right.Jump(v->right.target);
  }
  v->oneShots.push_back(std::move(p));
}

void AudioMixer::Stop(VoiceHandle h) {
  std::vector<Voice::Playback> dead;
  std::lock_guard lock(mutex_);
  Voice* v = Find(h);
  if (!v) return;
  // Must be tested before the playing state is cleared below. RenderBlock then feeds zeros until
  // the whole ring has been overwritten.
  if (v->playing()) v->tapSilenceLeft = kTapFrames;
  v->mainPlaying = false;
  v->main.pos = 0;
  // The one-shots move to a vector declared before the lock, so they are freed once the mutex is
  // released.
  dead.swap(v->oneShots);
}

bool AudioMixer::IsPlaying(VoiceHandle h) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(h);
  return v && v->playing();
}

float AudioMixer::PlayTime(VoiceHandle h) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(h);
  if (!v || !v->mainPlaying) return 0;
  return static_cast<float>(v->main.pos) / kAudioSampleRate;
}

void AudioMixer::GetOutputData(VoiceHandle h, float* out, int count, int channel) const {
  if (!out || count <= 0) return;
  std::fill(out, out + count, 0.0f);
  std::lock_guard lock(mutex_);
  const Voice* v = Find(h);
  if (!v || channel < 0 || channel > 1) return;
  int n = std::min(count, kTapFrames);
  // Asking for 3000 samples yields 952 leading zeros followed by the 2048 held in the tap.
  int skip = count - n;
  for (int i = 0; i < n; ++i) {
    // Adding kTapFrames keeps the index from going negative: with tapWrite 5 and n 10, reading
    // runs from frame 2043 round to frame 4, the newest.
    int frame = (v->tapWrite - n + i + kTapFrames) % kTapFrames;
    out[skip + i] = v->tap[static_cast<size_t>(frame) * 2 + static_cast<size_t>(channel)];
  }
}

int AudioMixer::playingVoiceCount() const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (auto& v : voices_)
    if (v && v->playing()) ++n;
  return n;
}

void AudioMixer::Render(float* out, int frames) {
  if (!out || frames <= 0) return;
  std::lock_guard lock(mutex_);
  // The lock spans all blocks of the request; 1500 frames are rendered as 1024 and then 476.
  while (frames > 0) {
    int n = std::min(frames, kBlockFrames);
    RenderBlock(out, n);
    out += static_cast<ptrdiff_t>(n) * 2;
    frames -= n;
  }
}

void AudioMixer::RenderBlock(float* out, int frames) {
  const size_t samples = static_cast<size_t>(frames) * 2;
  for (auto& bus : groupBus_)
    std::fill(bus.begin(), bus.begin() + static_cast<ptrdiff_t>(samples), 0.0f);

  for (auto& owned : voices_) {
    Voice* v = owned.get();
    if (!v) continue;
    if (!v->playing()) {
      if (v->tapSilenceLeft > 0) {
        int n = std::min(frames, v->tapSilenceLeft);
        for (int i = 0; i < n; ++i) {
          v->tap[static_cast<size_t>(v->tapWrite) * 2] = 0;
          v->tap[static_cast<size_t>(v->tapWrite) * 2 + 1] = 0;
          v->tapWrite = (v->tapWrite + 1) % kTapFrames;
        }
        v->tapSilenceLeft -= n;
      }
      continue;
    }

    // Sum the voice's playbacks (main sound and one-shots) into the scratch buffer first, so
    // the tap sees the voice as one signal.
    float* mix = scratch_.data();
    std::fill(mix, mix + samples, 0.0f);
    // Adds one playback to the scratch buffer and returns false once it has ended. A loop wraps
    // inside the block, so a 600-frame clip fills 1024 frames as 600 plus 424 without a gap.
    auto renderPlayback = [&](Voice::Playback& p, bool loop) -> bool {
      const AudioClip& clip = *p.clip;
      int done = 0;
      while (done < frames) {
        if (p.pos >= clip.frames) {
          // An empty clip ends even when looping, since it would otherwise never advance and the
          // loop would not finish.
          if (!loop || clip.frames == 0) return false;
          p.pos = 0;
          // Streams only render forward, so starting over takes a fresh one.
          if (clip.streamed()) p.stream = clip.openStream();
        }
        int n = static_cast<int>(std::min<int64_t>(frames - done, clip.frames - p.pos));
        float* dst = mix + static_cast<size_t>(done) * 2;
        const float g = p.volumeScale;
        if (clip.streamed()) {
          std::vector<float>& buf = streamBuffer_;
          if (p.stream)
            p.stream->Render(buf.data(), n);
          else
            std::fill(buf.begin(), buf.begin() + n * 2, 0.0f);
          for (int i = 0; i < n * 2; ++i) dst[i] += buf[static_cast<size_t>(i)] * g;
        } else if (clip.channels == 2) {
          const float* src = clip.samples.data() + p.pos * 2;
          for (int i = 0; i < n * 2; ++i) dst[i] += src[i] * g;
        } else {
          const float* src = clip.samples.data() + p.pos;
          for (int i = 0; i < n; ++i) {
            dst[i * 2] += src[i] * g;
            dst[i * 2 + 1] += src[i] * g;
          }
        }
        p.pos += n;
        done += n;
      }
      // A clip that ends exactly at the block's edge is reported now, not one block later.
      if (p.pos >= clip.frames && !loop) return false;
      return true;
    };

    if (v->mainPlaying && !renderPlayback(v->main, v->settings.loop)) {
      v->mainPlaying = false;
      v->main.pos = 0;
      v->main.stream.reset();
    }
    // The index stays put after an erase, because the next one-shot has moved into that place.
    for (size_t i = 0; i < v->oneShots.size();) {
      if (renderPlayback(v->oneShots[i], false))
        ++i;
      else
        v->oneShots.erase(v->oneShots.begin() + static_cast<ptrdiff_t>(i));
    }
    // The voice ended within this block. Its last samples still go through the ramps and tap
    // below, and the zeros follow from the next block.
    if (!v->playing()) v->tapSilenceLeft = kTapFrames;

    float* bus = groupBus_[static_cast<size_t>(v->settings.group)].data();
    for (int i = 0; i < frames; ++i) {
      float l = mix[i * 2] * v->left.Next();
      float r = mix[i * 2 + 1] * v->right.Next();
      v->tap[static_cast<size_t>(v->tapWrite) * 2] = l;
      v->tap[static_cast<size_t>(v->tapWrite) * 2 + 1] = r;
      v->tapWrite = (v->tapWrite + 1) % kTapFrames;
      bus[i * 2] += l;
      bus[i * 2 + 1] += r;
    }
  }

  for (size_t i = 0; i < samples; ++i) out[i] = 0;
  // Group ramps advance even when no voice plays, so a volume change made in silence still
  // completes.
  for (size_t g = 0; g < groupBus_.size(); ++g) {
    Ramp& ramp = groupGain_[g];
    const float* bus = groupBus_[g].data();
    for (int i = 0; i < frames; ++i) {
      float gain = ramp.Next();
      out[i * 2] += bus[i * 2] * gain;
      out[i * 2 + 1] += bus[i * 2 + 1] * gain;
    }
  }
  // Voices and buses add up without a limit, so only the final sum is held to the device's range.
  for (size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace ka
