#pragma once
// Sound clips: short effects held as samples, and long music tracks rendered as they play.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ka {

/// The one rate of every clip, the mixer and the device.
inline constexpr int kAudioSampleRate = 48000;

/// Renders a streamed clip forward from its start, one block after another. Blocks of any size
/// join without a seam: rendering 1 + 7 + 500 frames gives the same samples as 508 at once.
class ClipStream {
 public:
  virtual ~ClipStream() = default;
  /// Writes `frames` interleaved stereo frames; past the clip's end it writes silence.
  virtual void Render(float* out, int frames) = 0;
};

struct AudioClip {
  std::string name;
  int channels = 1;            ///< 1 (mono, both ears alike) or 2 (interleaved stereo)
  int64_t frames = 0;          ///< length in frames
  std::vector<float> samples;  ///< frames × channels; empty for a streamed clip
  /// Set for a streamed clip: a fresh renderer positioned at the start.
  std::function<std::unique_ptr<ClipStream>()> openStream;

  bool streamed() const { return static_cast<bool>(openStream); }
  float length() const { return static_cast<float>(frames) / kAudioSampleRate; }
};
using ClipPtr = std::shared_ptr<const AudioClip>;

/// Clips by name. Clips are immutable once added, so the audio thread can keep using one that
/// the bank has since replaced.
class ClipBank {
 public:
  void Add(ClipPtr clip);
  ClipPtr Find(std::string_view name) const;
  bool Has(std::string_view name) const { return static_cast<bool>(Find(name)); }
  std::vector<std::string> Names() const;
  size_t size() const { return clips_.size(); }

 private:
  std::map<std::string, ClipPtr, std::less<>> clips_;
};

/// A mono clip made from samples (tests and tools).
ClipPtr MakeClip(std::string name, std::vector<float> mono);

}  // namespace ka
