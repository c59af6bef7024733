/*
 * Two small behaviours, one turning its object by frame time and the other logging from an endless
 * routine.
 */
#include "platform/core/demo_components.h"

#include <cstdio>

#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace ka {

void Rotator::Update() {
  object().setLocalRotation(object().localRotation() *
                            Quat::Euler(DegreesPerSecond * world().time().deltaTime));
}

void Rotator::Reflect(TypeBuilder<Rotator>& t) {
  t.Field("DegreesPerSecond", &Rotator::DegreesPerSecond);
}

void Heartbeat::Start() {
  StartRoutine(BeatCor());
}

Routine Heartbeat::BeatCor() {
  // Read once, so a later change of Interval has no effect on a running routine; 0 or less counts
  // as 1.
  const float interval = Interval > 0 ? Interval : 1;
  // Each wait is measured from the clock, so lateness does not add up: interval 2, Beats 2 and
  // time 4.1 wait 6 - 4.1 = 1.9 s.
  for (;;) {
    // Beats fall on whole multiples of the interval, whenever the component started.
    co_await Wait(interval * static_cast<float>(Beats + 1) - world().time().time);
    ++Beats;
    char buf[64];
    std::snprintf(buf, sizeof buf, " %d at %.2f s", Beats,
                  static_cast<double>(world().time().time));
    Log(Message + buf + " (" + object().name() + ")");
  }
}

void Heartbeat::Reflect(TypeBuilder<Heartbeat>& t) {
  t.Field("Interval", &Heartbeat::Interval)
      .Field("Message", &Heartbeat::Message)
      .Field("Beats", &Heartbeat::Beats);
}

}  // namespace ka
