/*
 * The lifetime is settled once, in Start, and handed to the world's delayed removal, so changing
 * the field later has no effect.
 */
#include "hazards/debris_off.h"

#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace ka {

void DebrisOff::Start() {
  const float life = TimeToDest != 0 ? TimeToDest : world().random().Range(2.0f, 5.0f);
  world().Remove(object(), life);
}

void DebrisOff::Reflect(TypeBuilder<DebrisOff>& t) {
  t.Field("TimeToDest", &DebrisOff::TimeToDest);
}

}  // namespace ka
