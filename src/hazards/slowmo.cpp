/*
 * Runs one timed dip in game speed: SlowMoActivate starts the routine, which calls SlowMoOn and
 * then SlowMoOff. The world's time scale and fixed step are shared with the rest of the game, so
 * slowing_ records whether this component lowered them, and disabling or destroying it then
 * restores them.
 */
#include "hazards/slowmo.h"

#include "locomotion/game_pause.h"
#include "match/game_manager.h"
#include "platform/audio/sound_source.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/render/post_effect_volume.h"

namespace ka {

namespace {
// The pause owns the time scale while it is up: slow motion neither lowers it then nor lifts it
// back to 1, which would un-pause the game.
bool Paused(const World& w) {
  return GameManager::Paused || IsGamePaused(w);
}
}  // namespace

void Slowmo::Start() {
  postProcVolume_ = world().FindComponent<PostEffectVolume>();
  Sound = world().FindWithTag("SlowMoSnd");
}

void Slowmo::SlowMoActivate(float /*delay*/, float /*slowoff*/) {
  StartRoutine(SlowMoDelay());
}

Routine Slowmo::SlowMoDelay() {
  co_await Wait(0.3f);
  SlowMoOn();
  // Counted in scaled time: at 7.5 % speed these 0.05 s last about 0.67 s on the clock.
  co_await Wait(0.05f);
  SlowMoOff();
}

void Slowmo::SlowMoOn() {
  Time& t = world().time();
  if (!Paused(world())) {
    t.timeScale = kSlowScale;
    // The step shrinks with the scale, 0.075 * 0.02 = 0.0015 s, so physics keeps its 50 steps per
    // real second.
    t.fixedDeltaTime = t.timeScale * kNormalFixedStep;
    slowing_ = true;
  }
  if (Sound)
    if (auto* src = Sound->GetComponent<SoundSource>()) src->Play();
  SetAberration(true);
}

void Slowmo::SlowMoOff() {
  Time& t = world().time();
  if (!Paused(world())) t.timeScale = 1.0f;
  t.fixedDeltaTime = kNormalFixedStep;
  slowing_ = false;
  SetAberration(false);
}

void Slowmo::SetAberration(bool on) {
  if (PostEffectVolume* v = postProcVolume_.get()) v->SetChromaticAberrationOn(on);
}

void Slowmo::RestoreIfSlowing() {
  // An effect that has not slowed time leaves it alone, so its removal does not cut short another
  // one's.
  if (slowing_) SlowMoOff();
}

void Slowmo::OnDisable() {
  RestoreIfSlowing();
}

void Slowmo::OnDestroy() {
  RestoreIfSlowing();
}

void Slowmo::Reflect(TypeBuilder<Slowmo>& t) {
  t.Field("Sound", &Slowmo::Sound);
  t.Op("SlowMoOn", &Slowmo::SlowMoOn).Op("SlowMoOff", &Slowmo::SlowMoOff);
}

}  // namespace ka
