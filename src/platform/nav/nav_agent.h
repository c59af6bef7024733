#pragma once
// A path agent on the scene's navigation mesh. While enabled it owns its object's position and
// heading; disabled, it leaves the object to whoever moves it (ragdoll, locomotion controller).
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ka {

template <class T>
class TypeBuilder;
class NavSystem;

enum class NavPathStatus {
  None,         ///< no destination
  Complete,     ///< a path leads to the destination
  Unreachable,  ///< the destination is on the mesh but not connected to the agent: stopped
  Invalid,      ///< no mesh, or the agent or the destination is off it: stopped
};

class NavAgent : public Component {
 public:
  float Speed = 3.5f;          ///< top speed, m/s
  float AngularSpeed = 120;    ///< turn rate towards the motion, degrees per second
  float Acceleration = 8;      ///< m/s²
  float StoppingDistance = 0;  ///< stops this far (along the path) from the destination
  float Radius = 0.4f;
  float Height = 1.8f;

  static void Reflect(TypeBuilder<NavAgent>& t);

  /// Heads for the point of the mesh nearest to `target`. False when it cannot be reached now
  /// (no mesh, off the mesh, not connected, or the agent is disabled); a disabled agent keeps the
  /// destination and heads for it once it is placed on the mesh again.
  bool SetDestination(Vec3 target);
  /// The destination on the mesh (the requested point until it has been placed).
  Vec3 destination() const { return destination_; }
  /// The agent's actual velocity; zero while it is disabled or off the mesh.
  Vec3 velocity() const { return velocity_; }
  /// Distance along the path to the destination; 0 without a path.
  float remainingDistance() const { return remaining_; }
  /// A reachable destination is set and the agent is on the mesh (also once it has arrived).
  bool hasPath() const { return status_ == NavPathStatus::Complete && placed(); }
  NavPathStatus pathStatus() const { return status_; }
  bool isStopped() const { return stopped_; }
  /// Halts on the current path (braking); clearing it resumes towards the destination.
  void SetStopped(bool stopped);
  /// Forgets the destination and brakes.
  void ResetPath();
  /// Puts the agent on the mesh point nearest to `position` at once (object included); false
  /// when no mesh lies near.
  bool Warp(Vec3 position);
  bool isOnNavMesh() const { return placed(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class NavSystem;
  bool placed() const { return crowdIndex_ >= 0; }

  NavSystem* system_ = nullptr;
  Vec3 requested_;    // what the caller asked for, snapped again after every placement
  Vec3 destination_;  // snapped onto the mesh
  Vec3 velocity_;
  Vec3 lastWritten_;  // position we gave the object, to notice when someone else moves it
  float remaining_ = 0;
  NavPathStatus status_ = NavPathStatus::None;
  bool hasDestination_ = false;
  bool stopped_ = false;
  bool arrived_ = false;
  bool attached_ = false;
  bool needsPlacement_ = false;
  int crowdIndex_ = -1;
  // Parameters last handed to the crowd, to update it only when they change.
  float sentSpeed_ = -1, sentAcceleration_ = -1, sentRadius_ = -1, sentHeight_ = -1;
};

}  // namespace ka
