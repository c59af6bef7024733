#pragma once
// The sequenced music: each track is a short score (tempo, key, chords, drum, bass, chord and
// melody patterns, an arrangement of sections) played by a small synthesizer as the clip streams,
// so no track is rendered ahead and start-up never waits for music.
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace ka {

struct MusicTrackInfo {
  std::string name;
  float bpm = 120;
  std::string key;  ///< "E minor", for the credits and the report
  float seconds = 0;
};

/// The game's tracks, in a fixed order.
std::vector<MusicTrackInfo> MusicTracks();
/// The streamed clip of the track of that name, or nullptr.
ClipPtr MakeMusicClip(const std::string& name);

}  // namespace ka
