#pragma once
// The audio service of a world: the mixer, the clip bank (effects synthesized from the recipes in
// assets/sounds, music tracks that render as they play) and, in a window, the SDL2 audio device
// that pulls from the mixer. A window synthesizes every effect at start-up so play never waits;
// a headless world (tests, simulations: many worlds, nobody listening) synthesizes each recipe
// the first time one of its clips is asked for, with the same samples. Headless worlds open no
// device; the world's frames advance the mix instead, so sounds end and speakers pulse on the
// simulated clock.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/synth.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/subsystem.h"

namespace ka {

class World;
class SoundSource;

class AudioSystem : public Subsystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// After the renderer's draw: sources are synced once every component has moved.
  int Order() const override { return 50; }
  void Render(World& world) override;

  AudioMixer& mixer() { return mixer_; }
  /// The clip of that name, synthesizing its recipe now if that has not happened yet; nullptr
  /// for a name no clip or recipe has.
  ClipPtr FindClip(std::string_view name);
  /// Synthesizes every recipe not yet synthesized.
  void SynthesizeAll();
  /// The clips made so far (tests add their own here).
  ClipBank& clips() { return clips_; }
  const ClipBank& clips() const { return clips_; }

  /// Whether the SDL2 device is open (never when headless).
  bool deviceOpen() const { return device_ != 0; }
  /// Headless only: mix the real time of each frame (on by default). Tests that render the
  /// mixer themselves switch it off.
  void setHeadlessClock(bool on) { headlessClock_ = on; }
  /// Defects in the recipe files, each naming the file, the clip and the field (also logged).
  const std::vector<std::string>& problems() const { return problems_; }
  /// Milliseconds spent synthesizing effects so far.
  double effectSynthesisMs() const { return synthesisMs_; }

  /// Pushes every source's settings to the mixer now (Render does it each frame).
  void SyncSources();
  /// The listener: the active object tagged "MainCamera" (looked up again only when it changes).
  const SceneObject* Listener();

 private:
  friend class SoundSource;
  void Attach(SoundSource& source);
  void Detach(SoundSource& source);
  void SynthesizeRecipe(size_t index);
  bool OpenDevice();
  void CloseDevice();

  World& world_;
  Ref<SceneObject> listener_;
  AudioMixer mixer_;
  ClipBank clips_;
  std::vector<SynthRecipe> recipes_;
  std::vector<bool> synthesized_;                        ///< per recipe
  std::map<std::string, size_t, std::less<>> recipeOf_;  ///< clip name -> recipe
  std::vector<SoundSource*> sources_;                    ///< creation order
  std::vector<std::string> problems_;
  std::vector<float> headlessBuffer_;
  double headlessCarry_ = 0;  ///< fraction of a frame not yet mixed
  double synthesisMs_ = 0;
  bool headlessClock_ = true;
  uint32_t device_ = 0;
};

}  // namespace ka
