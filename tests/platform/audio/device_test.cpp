#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/audio_system.h"
#include "platform/audio/register.h"
#include "platform/audio/sound_source.h"
#include "platform/core/world.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// SDL's dummy driver has no hardware but pulls from the callback in real time, as a sound card
// would, so the window-mode path runs here without speakers.
TEST(AudioDevice, AWindowedWorldPlaysThroughTheDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testing::TestWorld tw(RegisterAudioTypes);
  tw->app().headless = false;
  AudioSystem& audio = tw->ensureSystem<AudioSystem>();
  ASSERT_TRUE(audio.deviceOpen()) << (tw->log().captured().empty() ? ""
                                                                   : tw->log().captured().back());
  audio.clips().Add(MakeClip("blip", std::vector<float>(kAudioSampleRate / 10, 0.3f)));
  auto* s = tw.Make("Beeper").AddComponent<SoundSource>();
  s->Clip = "blip";
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  // The game's frames do not advance the mix in a window: only the device does.
  auto start = std::chrono::steady_clock::now();
  while (s->isPlaying() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(s->isPlaying());
  unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioDevice, WithoutADeviceTheGameRunsSilentOnItsOwnClock) {
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  testing::TestWorld tw(RegisterAudioTypes);
  tw->app().headless = false;
  AudioSystem& audio = tw->ensureSystem<AudioSystem>();
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(audio.deviceOpen());
  EXPECT_TRUE(tw->log().Contains("Audio: no sound device, the game runs silent"));
  audio.clips().Add(MakeClip("blip", std::vector<float>(kAudioSampleRate / 10, 0.3f)));
  auto* s = tw.Make("Beeper").AddComponent<SoundSource>();
  s->Clip = "blip";
  s->Play();
  tw.Step(3, 0.02f);
  EXPECT_TRUE(s->isPlaying());
  tw.Step(3, 0.02f);
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace ka
