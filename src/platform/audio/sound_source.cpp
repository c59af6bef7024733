/*
 * Connects a scene component to one voice of the world's mixer. Waking creates the voice and
 * registers the component with the audio system; from then on fields reach the mixer through Sync,
 * both from the system and just before a sound starts. The system pointer doubles as the sign that
 * a voice exists, so calls made before waking or after destruction do nothing or return silence.
 */
#include "platform/audio/sound_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace ka {

void SoundSource::Reflect(TypeBuilder<SoundSource>& t) {
  t.Field("Clip", &SoundSource::Clip)
      .Field("Volume", &SoundSource::Volume)
      .Field("Loop", &SoundSource::Loop)
      .Field("PlayOnEnable", &SoundSource::PlayOnEnable)
      // The same switch under the name most scene authors know it by.
      .Field("PlayOnAwake", &SoundSource::PlayOnEnable)
      .Field("Group", &SoundSource::Group)
      .Field("Spatial", &SoundSource::Spatial)
      .Field("MinDistance", &SoundSource::MinDistance)
      .Field("MaxDistance", &SoundSource::MaxDistance);
  t.Op("Play", &SoundSource::Play)
      .Op("Stop", &SoundSource::Stop)
      .Op("PlayOneShot", &SoundSource::PlayOneShotByName);
}

// Gain falls as minimum distance over distance, then fades out. With a range of 1 to 11, a source
// at 10 has 0.1 from distance, halved by the fade that starts at 9, so 0.05.
StereoGains SpatialGains(Vec3 sourcePos, Vec3 listenerPos, Vec3 listenerRight, float minDistance,
                         float maxDistance) {
  StereoGains g;
  Vec3 d = sourcePos - listenerPos;
  float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // These floors keep the divisions below away from zero, even when both distances are 0 or in the
  // wrong order.
  minDistance = std::max(minDistance, 0.01f);
  maxDistance = std::max(maxDistance, minDistance + 0.01f);
  float att = dist <= minDistance ? 1.0f : minDistance / dist;
  // The last fifth of the range fades to silence, so a source never cuts off audibly.
  float fadeStart = maxDistance - 0.2f * (maxDistance - minDistance);
  if (dist >= maxDistance)
    att = 0;
  else if (dist > fadeStart)
    att *= (maxDistance - dist) / (maxDistance - fadeStart);
  float pan = 0;
  // A source at the listener's own position has no direction and stays centred.
  if (dist > 1e-4f) {
    float rl = std::sqrt(listenerRight.x * listenerRight.x + listenerRight.y * listenerRight.y +
                         listenerRight.z * listenerRight.z);
    if (rl > 1e-6f)
      pan = (d.x * listenerRight.x + d.y * listenerRight.y + d.z * listenerRight.z) / (dist * rl);
    // Close sources surround the listener rather than sitting in one ear.
    pan *= std::min(1.0f, dist / minDistance);
  }
  pan = std::clamp(pan, -1.0f, 1.0f);
  // Equal-power law scaled so the centre is unity on both sides.
  float a = (pan + 1) * 0.25f * 3.14159265f;
  // The cap means panning only quiets the far ear: halfway right gives 0.54 on the left and 1 on
  // the right.
  g.left = att * std::min(1.0f, std::cos(a) * 1.41421356f);
  g.right = att * std::min(1.0f, std::sin(a) * 1.41421356f);
  return g;
}

// The voice must exist before Sync configures it. No listener is passed, so the first settings are
// not spatial.
void SoundSource::Awake() {
  system_ = &world().ensureSystem<AudioSystem>();
  voice_ = system_->mixer().CreateVoice();
  system_->Attach(*this);
  Sync(nullptr);
}

void SoundSource::OnEnable() {
  if (PlayOnEnable) Play();
}

void SoundSource::OnDisable() {
  Stop();
}

// The system holds a plain pointer to this component, so it must be detached before it goes away.
// A second call returns at once.
void SoundSource::OnDestroy() {
  if (!system_) return;
  system_->mixer().DestroyVoice(voice_);
  system_->Detach(*this);
  system_ = nullptr;
  voice_ = {};
}

// Runs on each sync, so the bad value is remembered and logged once rather than every frame.
MixerGroup SoundSource::ParsedGroup() {
  if (Group == "Music") return MixerGroup::Music;
  if (Group != "Sfx" && reportedGroup_ != Group) {
    reportedGroup_ = Group;
    Log("SoundSource on " + object().path() + ": Group: \"" + Group +
        "\" is neither \"Music\" nor \"Sfx\"; playing as \"Sfx\"");
  }
  return MixerGroup::Sfx;
}

void SoundSource::Sync(const SceneObject* listener) {
  if (!system_) return;
  VoiceSettings s;
  s.volume = std::clamp(Volume, 0.0f, 1.0f);
  s.loop = Loop;
  s.group = ParsedGroup();
  // Without a listener a spatial source keeps the default gains.
  if (Spatial && listener) {
    StereoGains g = SpatialGains(object().position(), listener->position(), listener->right(),
                                 MinDistance, MaxDistance);
    s.gainLeft = g.left;
    s.gainRight = g.right;
  }
  settings_ = s;
  system_->mixer().Configure(voice_, s);
}

void SoundSource::Play() {
  if (!system_) return;
  ClipPtr clip = system_->FindClip(Clip);
  if (!clip) {
    if (reportedClip_ != Clip) {
      reportedClip_ = Clip;
      Log("SoundSource on " + object().path() + ": Clip: no clip named \"" + Clip + "\"");
    }
    return;
  }
  // Settings go first, so the sound starts with the current volume and position instead of those
  // of the last sync.
  Sync(Spatial ? system_->Listener() : nullptr);
  system_->mixer().Play(voice_, std::move(clip));
}

void SoundSource::Stop() {
  if (system_) system_->mixer().Stop(voice_);
}

void SoundSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (!system_) return;
  ClipPtr clip = system_->FindClip(clipName);
  if (!clip) {
    // Shares its memory with Play, so two missing names used in turn are logged each time.
    if (reportedClip_ != clipName) {
      reportedClip_ = clipName;
      Log("SoundSource on " + object().path() + ": PlayOneShot: no clip named \"" + clipName +
          "\"");
    }
    return;
  }
  Sync(Spatial ? system_->Listener() : nullptr);
  system_->mixer().PlayOneShot(voice_, std::move(clip), volumeScale);
}

bool SoundSource::isPlaying() const {
  return system_ && system_->mixer().IsPlaying(voice_);
}

// Looks the clip up by name, which may synthesize it on the first call.
float SoundSource::clipLength() const {
  if (!system_) return 0;
  ClipPtr clip = system_->FindClip(Clip);
  return clip ? clip->length() : 0;
}

float SoundSource::time() const {
  return system_ ? system_->mixer().PlayTime(voice_) : 0;
}

void SoundSource::GetOutputData(float* samples, int count, int channel) const {
  if (!samples || count <= 0) return;
  // Without a voice the buffer is still filled, so the caller never reads stale samples.
  if (!system_) {
    std::fill(samples, samples + count, 0.0f);
    return;
  }
  system_->mixer().GetOutputData(voice_, samples, count, channel);
}

}  // namespace ka
