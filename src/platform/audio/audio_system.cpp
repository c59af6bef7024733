/*
 * Turns sound recipes into named clips and keeps the mixer fed by either a sound device or the
 * world's clock. In a windowed world the constructor synthesizes every recipe and opens the
 * device, whose callback pulls from the mixer. A headless world synthesizes a recipe when FindClip
 * first needs it. Render syncs the attached sources each time, and mixes by itself only when there
 * is no device and the headless clock is on.
 */
#include "platform/audio/audio_system.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "platform/audio/music.h"
#include "platform/audio/sound_source.h"
#include "platform/audio/synth.h"
#include "platform/core/world.h"

namespace ka {

namespace {

// SDL gives the length in bytes, and a stereo float frame takes 8, so 4096 bytes ask for 512
// frames.
void PullFromMixer(void* userdata, Uint8* stream, int len) {
  auto* mixer = static_cast<AudioMixer*>(userdata);
  mixer->Render(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

}  // namespace

AudioSystem::AudioSystem(World& world) : world_(world) {
  RecipeLoad recipes = LoadRecipeFolder(world.assetsDir() + "/sounds");
  recipes_ = std::move(recipes.recipes);
  synthesized_.assign(recipes_.size(), false);
  // One recipe can yield several clips. If two recipes share a clip name, emplace keeps the first.
  for (size_t i = 0; i < recipes_.size(); ++i)
    for (auto& name : ClipNames(recipes_[i])) recipeOf_.emplace(std::move(name), i);
  // Music clips only describe their tracks; they render while they play.
  for (auto& track : MusicTracks()) clips_.Add(MakeMusicClip(track.name));
  problems_ = std::move(recipes.problems);
  for (auto& p : problems_) world.log().Write("Audio: " + p);

  if (!world.app().headless) {
    SynthesizeAll();
    if (!OpenDevice()) world.log().Write("Audio: no sound device, the game runs silent");
  }
}

void AudioSystem::SynthesizeRecipe(size_t index) {
  if (synthesized_[index]) return;
  // Marked before the work, so a recipe runs once even if it yields no clip.
  synthesized_[index] = true;
  auto t0 = std::chrono::steady_clock::now();
  // A name already in the bank keeps its clip.
  for (auto& clip : Synthesize(recipes_[index]))
    if (!clips_.Has(clip->name)) clips_.Add(std::move(clip));
  synthesisMs_ +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void AudioSystem::SynthesizeAll() {
  for (size_t i = 0; i < recipes_.size(); ++i) SynthesizeRecipe(i);
}

ClipPtr AudioSystem::FindClip(std::string_view name) {
  if (ClipPtr clip = clips_.Find(name)) return clip;
  auto it = recipeOf_.find(name);
  if (it == recipeOf_.end()) return nullptr;
  SynthesizeRecipe(it->second);
  return clips_.Find(name);
}

AudioSystem::~AudioSystem() {
  // The device callback holds a pointer to mixer_, so the device must close before the members are
  // destroyed.
  CloseDevice();
}

bool AudioSystem::OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    world_.log().Write(std::string("Audio: SDL audio failed to start: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = PullFromMixer;
  want.userdata = &mixer_;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants behind the callback.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    world_.log().Write(std::string("Audio: cannot open a sound device: ") + SDL_GetError());
    // Balances the successful init above, as CloseDevice does for a device that opened.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  device_ = id;
  // SDL opens devices paused; the callback starts running here.
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void AudioSystem::CloseDevice() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

void AudioSystem::Attach(SoundSource& source) {
  // The list does not own its sources, so a source must be detached before it dies.
  sources_.push_back(&source);
}

void AudioSystem::Detach(SoundSource& source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

void AudioSystem::SyncSources() {
  const SceneObject* listener = nullptr;
  bool looked = false;
  for (SoundSource* s : sources_) {
    // The lookup runs at most once a pass, and only if a spatial source exists; the flag is needed
    // because the result may be null.
    if (s->Spatial && !looked) {
      listener = Listener();
      looked = true;
    }
    s->Sync(s->Spatial ? listener : nullptr);
  }
}

const SceneObject* AudioSystem::Listener() {
  SceneObject* l = listener_.get();
  if (!l || !l->activeInHierarchy() || !l->CompareTag("MainCamera")) {
    l = world_.FindWithTag("MainCamera");
    listener_ = l;
  }
  return l;
}

void AudioSystem::Render(World& world) {
  SyncSources();
  // An open device already advances the voices, and mixing here too would make them run ahead.
  if (device_ || !headlessClock_) return;
  // Without a device the world's own clock drives the mix, in real (unscaled) time as a device
  // would, so sounds end and output taps fill on schedule.
  double want =
      world.time().unscaledDeltaTime * static_cast<double>(kAudioSampleRate) + headlessCarry_;
  // The dropped fraction carries over so no time is lost: 484.8 frames render 484 and leave 0.8
  // for the next call.
  int frames = static_cast<int>(want);
  headlessCarry_ = want - frames;
  if (frames <= 0) return;
  if (headlessBuffer_.size() < static_cast<size_t>(frames) * 2)
    headlessBuffer_.resize(static_cast<size_t>(frames) * 2);
  mixer_.Render(headlessBuffer_.data(), frames);
}

}  // namespace ka
