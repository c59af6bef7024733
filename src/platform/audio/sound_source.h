#pragma once
// "SoundSource": plays clips of the world's clip bank through the mixer, optionally placed in 3D
// against the listener (the object tagged "MainCamera").
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ka {

template <class T>
class TypeBuilder;
class AudioSystem;

class SoundSource : public Component {
 public:
  std::string Clip;  ///< name in the clip bank
  float Volume = 1;  ///< 0 to 1
  bool Loop = false;
  /// Plays every time the object becomes active (the first activation included).
  bool PlayOnEnable = false;
  std::string Group = "Sfx";  ///< "Music" or "Sfx"
  /// Attenuated with distance and panned against the listener.
  bool Spatial = false;
  float MinDistance = 1;   ///< full volume up to here
  float MaxDistance = 40;  ///< silent from here on

  static void Reflect(TypeBuilder<SoundSource>& t);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Starts `Clip` from its beginning; an unknown clip name is reported once and plays nothing.
  void Play();
  void Stop();
  /// Plays `clip` once over whatever this source plays, at `volumeScale` × `Volume`.
  void PlayOneShot(const std::string& clip, float volumeScale = 1);
  /// By-name form of PlayOneShot at full volume (scene bindings pass one argument).
  void PlayOneShotByName(const std::string& clip) { PlayOneShot(clip, 1); }
  bool isPlaying() const;
  /// Length in seconds of `Clip` (0 when the bank has no such clip).
  float clipLength() const;
  /// Seconds into the main sound.
  float time() const;
  /// The latest samples of `channel` (0 left, 1 right) this source sent to the mixer, oldest first.
  void GetOutputData(float* samples, int count, int channel) const;
  void GetOutputData(std::vector<float>& samples, int channel) const {
    GetOutputData(samples.data(), static_cast<int>(samples.size()), channel);
  }

  VoiceHandle voice() const { return voice_; }
  /// The settings sent to the mixer at the last sync (volume, group, pan and attenuation).
  const VoiceSettings& lastSettings() const { return settings_; }

 private:
  friend class AudioSystem;
  /// Recomputes the mixer settings (volume, loop, group, 3D gains) and sends them.
  void Sync(const SceneObject* listener);
  MixerGroup ParsedGroup();

  AudioSystem* system_ = nullptr;
  VoiceHandle voice_;
  VoiceSettings settings_;
  std::string reportedClip_;   ///< the unknown clip name already reported
  std::string reportedGroup_;  ///< the bad group already reported
};

/// Left and right gains of a source at `sourcePos` heard by a listener at `listenerPos` whose
/// right-hand direction is `listenerRight`: 1 up to `minDistance`, falling as minDistance/d and
/// fading to 0 at `maxDistance`, panned by the side the source is on (centre: both 1).
struct StereoGains {
  float left = 1, right = 1;
};
StereoGains SpatialGains(Vec3 sourcePos, Vec3 listenerPos, Vec3 listenerRight, float minDistance,
                         float maxDistance);

}  // namespace ka
