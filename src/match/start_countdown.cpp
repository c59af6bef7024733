/*
 * Start launches one routine that drives the label, the tick sound, the released flag and the
 * timer call; the routine skips an object reference that is not set.
 */
#include "match/start_countdown.h"

#include "match/start_timer.h"
#include "platform/audio/sound_source.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/ui/text.h"

namespace ka {

void StartCountdown::Start() {
  StartRoutine(CountdownCor());
}

void StartCountdown::Tick(const std::string& text) {
  if (Label) Label->SetText(text);
  if (TickSound)
    if (auto* sound = TickSound->GetComponent<SoundSource>()) sound->Play();
}

Routine StartCountdown::CountdownCor() {
  // With Seconds = 3 the release comes after three one-second waits and the screen hides 0.8 s
  // later by default; zero or less goes straight to the start word.
  for (int n = Seconds; n >= 1; --n) {
    Tick(std::to_string(n));
    co_await Wait(1.0f);
  }
  Tick(StartWord);
  released_ = true;
  if (Timer) Timer->StartCharacter();
  co_await Wait(StartWordTime);
  if (Label) Label->SetText("");
  // Hiding our own screen ends this routine; it is the last step.
  if (Screen) Screen->SetActive(false);
}

void StartCountdown::Reflect(TypeBuilder<StartCountdown>& t) {
  using C = StartCountdown;
  t.Field("Timer", &C::Timer)
      .Field("Label", &C::Label)
      .Field("Seconds", &C::Seconds)
      .Field("StartWord", &C::StartWord)
      .Field("StartWordTime", &C::StartWordTime)
      .Field("Screen", &C::Screen)
      .Field("TickSound", &C::TickSound);
}

}  // namespace ka
