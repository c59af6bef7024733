/*
 * Records where an agent should go and whether it is stopped, and leaves the path and the movement
 * to the world's NavSystem. Enabling attaches the agent there; disabling or destroying detaches
 * it. A destination or stop set before the agent is placed on the mesh is only remembered.
 */
#include "platform/nav/nav_agent.h"

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/nav/nav_system.h"

namespace ka {

void NavAgent::Reflect(TypeBuilder<NavAgent>& t) {
  t.Field("Speed", &NavAgent::Speed)
      .Field("AngularSpeed", &NavAgent::AngularSpeed)
      .Field("Acceleration", &NavAgent::Acceleration)
      .Field("StoppingDistance", &NavAgent::StoppingDistance)
      .Field("Radius", &NavAgent::Radius)
      .Field("Height", &NavAgent::Height);
  t.Op("ResetPath", &NavAgent::ResetPath).Op("SetStopped", &NavAgent::SetStopped);
}

void NavAgent::Awake() {
  system_ = &world().ensureSystem<NavSystem>();
}

void NavAgent::OnEnable() {
  if (!system_) system_ = &world().ensureSystem<NavSystem>();
  system_->Attach(*this);
}

void NavAgent::OnDisable() {
  if (system_) system_->Detach(*this);
}

void NavAgent::OnDestroy() {
  if (system_) system_->Detach(*this);
}

// The request is stored before the checks, so an agent not yet placed keeps it although the call
// returns false.
bool NavAgent::SetDestination(Vec3 target) {
  requested_ = target;
  hasDestination_ = true;
  if (!system_ || !placed()) {
    destination_ = target;
    // Once a mesh exists, an enabled agent that is still not on it cannot go anywhere.
    if (system_ && attached_ && system_->built_) status_ = NavPathStatus::Invalid;
    return false;
  }
  return system_->Issue(*this);
}

void NavAgent::SetStopped(bool stopped) {
  // An unchanged flag returns early, so repeating the call neither brakes again nor issues the
  // path anew.
  if (stopped == stopped_) return;
  stopped_ = stopped;
  if (!system_ || !placed()) return;
  if (stopped_)
    system_->Halt(*this, false);
  else if (hasDestination_)
    system_->Issue(*this);
}

void NavAgent::ResetPath() {
  // With this cleared, a later SetStopped(false) has nothing to resume.
  hasDestination_ = false;
  arrived_ = false;
  status_ = NavPathStatus::None;
  remaining_ = 0;
  if (system_) system_->Halt(*this, false);
}

bool NavAgent::Warp(Vec3 position) {
  if (!system_ || !attached_) return false;
  return system_->Place(*this, position);
}

}  // namespace ka
