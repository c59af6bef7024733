#pragma once
// Our mixer: voices (one per sound source, each with its one-shots) routed to the groups "Music"
// and "Sfx", whose exposed parameters "MusicVolume" and "SfxVolume" are decibels (-80 is
// silence). Render is a plain function of the mixer's state: the audio device pulls from it in a
// window, tests and the headless clock call it directly. Every public call locks, so the game
// thread and the device thread may use one mixer at once.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace ka {

enum class MixerGroup : int { Music = 0, Sfx = 1 };

/// A voice slot; stale handles (of a destroyed voice) are ignored by every call.
struct VoiceHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  ///< 0: no voice
  explicit operator bool() const { return generation != 0; }
};

/// What the game sets on a voice every frame.
struct VoiceSettings {
  float volume = 1;  ///< linear, 0 to 1
  bool loop = false;
  MixerGroup group = MixerGroup::Sfx;
  float gainLeft = 1;  ///< pan and distance attenuation, from the listener
  float gainRight = 1;
};

/// Decibels to an amplitude factor; -80 dB and below are exact silence.
float DecibelsToGain(float dB);

class AudioMixer {
 public:
  /// How many of a voice's latest output frames are kept for GetOutputData.
  static constexpr int kTapFrames = 2048;
  /// Gain changes glide over this many frames so a volume step does not click.
  static constexpr int kRampFrames = 256;

  AudioMixer();
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  /// Sets an exposed parameter ("MusicVolume", "SfxVolume") in decibels, clamped to -80..20;
  /// false for any other name.
  bool SetFloat(std::string_view name, float dB);
  /// False (and `dB` untouched) for an unknown name.
  bool GetFloat(std::string_view name, float& dB) const;

  VoiceHandle CreateVoice();
  void DestroyVoice(VoiceHandle voice);
  void Configure(VoiceHandle voice, const VoiceSettings& settings);
  /// Starts `clip` from its beginning as the voice's main sound (replacing the one playing).
  void Play(VoiceHandle voice, ClipPtr clip);
  /// Plays `clip` once on top of whatever the voice plays; Stop ends it too.
  void PlayOneShot(VoiceHandle voice, ClipPtr clip, float volumeScale);
  void Stop(VoiceHandle voice);
  /// The main sound or a one-shot is still sounding.
  bool IsPlaying(VoiceHandle voice) const;
  /// Seconds into the main sound (0 when stopped).
  float PlayTime(VoiceHandle voice) const;
  /// The latest `count` output samples (after volume and pan, before the group) of `channel`
  /// (0 left, 1 right), oldest first; at most kTapFrames, zeros beyond what was ever played.
  void GetOutputData(VoiceHandle voice, float* out, int count, int channel) const;

  /// Mixes `frames` interleaved stereo frames into `out` (overwriting it) and advances every voice.
  void Render(float* out, int frames);
  /// Voices whose main sound or one-shots are playing.
  int playingVoiceCount() const;

 private:
  struct Voice;
  Voice* Find(VoiceHandle h);
  const Voice* Find(VoiceHandle h) const;
  void RenderBlock(float* out, int frames);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Voice>> voices_;
  std::vector<uint32_t> free_;
  uint32_t nextGeneration_ = 1;
  std::array<float, 2> groupDb_{0, 0};
  /// A gain that glides linearly to its target over kRampFrames frames.
  struct Ramp {
    float current = 1, target = 1, step = 0;
    int remaining = 0;
    void SetTarget(float t);
    void Jump(float t);
    float Next() {
      if (remaining > 0) {
        current += step;
        if (--remaining == 0) current = target;
      }
      return current;
    }
  };
  std::array<Ramp, 2> groupGain_;
  std::vector<float> scratch_;       ///< one voice's block before its gains
  std::vector<float> streamBuffer_;  ///< one block of a streamed clip
  std::array<std::vector<float>, 2> groupBus_;
};

}  // namespace ka
