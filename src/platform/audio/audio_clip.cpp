/*
 * Stores clips in a name-ordered map and hands them out as shared pointers; an unknown name gives
 * null and a repeated one replaces the older entry.
 */
#include "platform/audio/audio_clip.h"

namespace ka {

void ClipBank::Add(ClipPtr clip) {
  if (!clip) return;
  std::string name = clip->name;
  clips_[std::move(name)] = std::move(clip);
}

ClipPtr ClipBank::Find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> ClipBank::Names() const {
  std::vector<std::string> out;
  out.reserve(clips_.size());
  for (auto& [name, clip] : clips_) out.push_back(name);
  return out;
}

ClipPtr MakeClip(std::string name, std::vector<float> mono) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = 1;
  // One channel, so the frame count equals the sample count.
  clip->frames = static_cast<int64_t>(mono.size());
  clip->samples = std::move(mono);
  return clip;
}

}  // namespace ka
