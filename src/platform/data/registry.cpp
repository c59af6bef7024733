/*
 * Stores component type descriptions and calls their operations by name. Insert files each
 * description under its name and its C++ type; Find and TypeOf read those maps, and Invoke goes
 * from a live component to its description, then to the operation. Types must be registered before
 * their components can be invoked.
 */
#include "platform/data/registry.h"

#include <algorithm>

#include "platform/core/demo_components.h"

namespace ka {

const char* FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::None:
      return "nothing";
    case FieldKind::Bool:
      return "a boolean";
    case FieldKind::Int:
      return "an integer";
    case FieldKind::Float:
      return "a number";
    case FieldKind::String:
      return "a string";
    case FieldKind::Vec2:
      return "a 2D vector [x, y]";
    case FieldKind::Vec3:
      return "a 3D vector [x, y, z]";
    case FieldKind::Quat:
      return "a rotation [pitch, yaw, roll]";
    case FieldKind::Color:
      return "a colour [r, g, b, a] or \"#rrggbb\"";
    case FieldKind::Object:
      return "an object reference";
    case FieldKind::Component:
      return "a component reference";
    case FieldKind::List:
      return "a list";
  }
  // Reached only by a value outside the enumerators, since the switch covers every one.
  return "?";
}

// The result points into `fields`, so adding another field can invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  // Later entries win, so a type may redeclare an inherited field.
  for (auto it = fields.rbegin(); it != fields.rend(); ++it)
    if (it->name == n) return &*it;
  return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
  for (auto it = ops.rbegin(); it != ops.rend(); ++it)
    if (it->name == n) return &*it;
  return nullptr;
}

// `types_` owns the description and both maps hold plain pointers to it. Replacing a name frees
// the old description, so pointers obtained earlier from Find or All dangle.
void Registry::Insert(std::unique_ptr<TypeInfo> info) {
  TypeInfo* raw = info.get();
  auto existing = byName_.find(raw->name);
  // The old entry leaves byType_ first, because its key is read from the description that the next
  // statement destroys.
  if (existing != byName_.end()) {
    // Registering a type twice replaces the first registration.
    byType_.erase(existing->second->type);
    types_.erase(std::remove_if(types_.begin(), types_.end(),
                                [&](const auto& t) { return t.get() == existing->second; }),
                 types_.end());
    byName_.erase(existing);
  }
  byName_[raw->name] = raw;
  byType_[raw->type] = raw;
  types_.push_back(std::move(info));
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// The match is on the exact dynamic type: an unregistered subclass of a registered type yields
// null.
const TypeInfo* Registry::TypeOf(const Component& c) const {
  return Find(std::type_index(typeid(c)));
}

std::vector<const TypeInfo*> Registry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& t : types_) out.push_back(t.get());
  return out;
}

// True means the operation ran, even if its argument was dropped.
bool Registry::Invoke(Component& c, std::string_view op, const FieldValue* arg) const {
  const TypeInfo* t = TypeOf(c);
  if (!t) return false;
  const OpInfo* o = t->FindOp(op);
  if (!o) return false;
  // A value of another kind than the operation takes is dropped (the argument gets its default).
  const FieldValue* pass = arg;
  // Int passes to a Float operation because Store converts it, so 3 arrives as 3.0. The reverse is
  // dropped: 2.5 sent to an int operation calls it with 0.
  if (arg && o->arg != FieldKind::None && arg->kind != o->arg &&
      !(o->arg == FieldKind::Float && arg->kind == FieldKind::Int))
    pass = nullptr;
  o->call(c, pass);
  return true;
}

int Registry::InvokeOnObject(SceneObject& o, std::string_view op, const FieldValue* arg) const {
  int n = 0;
  // Components added by a call run from the next invocation on.
  const size_t count = o.components().size();
  // The current size is tested again because a call may also shrink the list. With three
  // components, one added during the loop is not reached.
  for (size_t i = 0; i < count && i < o.components().size(); ++i) {
    Component* c = o.components()[i].get();
    if (Invoke(*c, op, arg)) ++n;
  }
  return n;
}

bool Registry::HasOperation(std::string_view op) const {
  for (auto& t : types_)
    if (t->FindOp(op)) return true;
  return false;
}

// Calling this again on the same registry replaces both entries instead of duplicating them.
void RegisterEngineTypes(Registry& registry) {
  registry.Add<Rotator>("Rotator");
  registry.Add<Heartbeat>("Heartbeat");
}

}  // namespace ka
