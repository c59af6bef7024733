#pragma once
// Drives a vehicle round a closed loop of waypoints at a designer speed, turning its heading
// towards the next waypoint. The vehicle's body is kinematic: it follows this object, pushes loose
// bodies aside and is pushed by nothing.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;

class CarLoopMover : public Component {
 public:
  /// The loop, in driving order; after the last comes the first again. At least two.
  std::vector<Ref<SceneObject>> Waypoints;
  /// Metres per second along the loop.
  float Speed = 6;
  /// Degrees per second at which the heading turns towards the next waypoint.
  float TurnSpeed = 120;
  /// The waypoint driven to first.
  int StartWaypoint = 0;

  void Start() override;
  void FixedUpdate() override;

  /// Index of the waypoint being driven to.
  int nextWaypoint() const { return next_; }

  static void Reflect(TypeBuilder<CarLoopMover>& t);

 private:
  int next_ = 0;
  bool usable_ = false;
};

}  // namespace ka
