/*
 * Hands the object's removal to the world once, in Start, with Seconds as the delay.
 */
#include "locomotion/remove_after.h"

#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace ka {

void RemoveAfter::Start() {
  world().Remove(object(), Seconds);
}

void RemoveAfter::Reflect(TypeBuilder<RemoveAfter>& t) {
  t.Field("Seconds", &RemoveAfter::Seconds);
}

}  // namespace ka
