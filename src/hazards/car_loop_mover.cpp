/*
 * Start checks the waypoints once and picks the first target; each fixed step then spends a
 * distance budget along the loop and turns the vehicle by a limited angle. Position and heading
 * are worked out separately, so the vehicle may still be turning after it has passed a corner.
 */
#include "hazards/car_loop_mover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace ka {

void CarLoopMover::Start() {
  size_t live = 0;
  for (auto& w : Waypoints) live += w ? 1 : 0;
  // One unset entry rules out the whole loop: 3 set out of 4 is not usable.
  usable_ = live >= 2 && live == Waypoints.size();
  if (!usable_) {
    Log("CarLoopMover on " + object().path() +
        ": Waypoints needs at least two set waypoints; the vehicle stays put");
    return;
  }
  const int n = static_cast<int>(Waypoints.size());
  // Wraps any index into the list, negative ones too: with 4 waypoints, -1 becomes 3 and 5 becomes
  // 1.
  next_ = ((StartWaypoint % n) + n) % n;
}

void CarLoopMover::FixedUpdate() {
  if (!usable_ || !(Speed > 0)) return;
  const int n = static_cast<int>(Waypoints.size());
  // A waypoint removed at run time stops the vehicle rather than sending it to the origin.
  for (auto& w : Waypoints)
    if (!w) return;
  const float dt = world().time().deltaTime;
  Vec3 pos = object().position();
  float left = Speed * dt;
  // Bounded: waypoints on top of each other must not spin this loop forever.
  for (int guard = 0; guard <= n && left > 0; ++guard) {
    const Vec3 target = Waypoints[static_cast<size_t>(next_)]->position();
    const Vec3 to = target - pos;
    const float d = to.Length();
    if (d <= left) {
      pos = target;
      left -= d;
      // The distance left over carries on towards the following waypoint, so passing one costs no
      // speed.
      next_ = (next_ + 1) % n;
    } else {
      pos = pos + to * (left / d);
      left = 0;
    }
  }
  Vec3 heading = Waypoints[static_cast<size_t>(next_)]->position() - pos;
  heading.y = 0;
  Quat rot = object().rotation();
  if (heading.Length() > 0.001f) {
    const Quat want = Quat::LookRotation(heading.Normalized());
    const float angle = Angle(rot, want);
    const float step = TurnSpeed * dt;
    // Reached only when the angle exceeds the step: at 120 degrees per second, a 0.02 s step turns
    // 2.4 degrees.
    rot = angle <= step ? want : Slerp(rot, want, step / angle);
  }
  object().SetPositionAndRotation(pos, rot);
}

void CarLoopMover::Reflect(TypeBuilder<CarLoopMover>& t) {
  t.Field("Waypoints", &CarLoopMover::Waypoints)
      .Field("Speed", &CarLoopMover::Speed)
      .Field("TurnSpeed", &CarLoopMover::TurnSpeed)
      .Field("StartWaypoint", &CarLoopMover::StartWaypoint);
}

}  // namespace ka
