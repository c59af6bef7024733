/*
 * Carries a component's requests to the world that owns its object: enabling, routines, logging
 * and type lookup. Most methods test object_ first and do nothing, or return an empty result,
 * while the component is unattached; world() needs an object.
 */
#include "platform/core/component.h"

#include "platform/core/routine_scheduler.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace ka {

// The derived part is already gone here, so the token is cleared before the routines stop and
// nothing can reach the component through it.
Component::~Component() {
  token_->component = nullptr;
  if (object_) object_->world().routines().StopAllOf(*this);
}

World& Component::world() const {
  return object_->world();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is kept even when the world is not told, as on an object that is not live yet.
  if (!object_ || !object_->live_ || removing_) return;
  if (enabled)
    object_->world().EnableComponent(*this);
  else
    object_->world().DisableComponent(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy() && !removing_;
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // A routine cannot run on an inactive object, as it would be ended at once.
  if (!object_ || !object_->activeInHierarchy()) return {};
  return object_->world().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
  if (object_ && handle) object_->world().routines().Stop(handle);
  // Cleared even if nothing was running.
  handle = {};
}

void Component::StopAllRoutines() {
  if (object_) object_->world().routines().StopAllOf(*this);
}

bool Component::IsRunning(RoutineHandle handle) const {
  return object_ && object_->world().routines().IsRunning(handle);
}

void Component::Log(const std::string& line) const {
  if (object_) object_->world().log().Write(line);
}

const std::string& Component::typeName() const {
  static const std::string kUnknown;
  if (type_) return type_->name;
  if (object_) {
    if (const TypeInfo* t = object_->world().registry().TypeOf(*this)) return t->name;
  }
  return kUnknown;
}

}  // namespace ka
