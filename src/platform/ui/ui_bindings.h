#pragma once
// Operations that a widget calls by name when it fires: "call Menu.PlayBtn on the menu object".
// Scene data gives them as three parallel lists on the widget, for example on a Button:
//   "OnClickTargets": ["@menu", "@shop"],
//   "OnClickCalls":   ["Menu.PlayBtn", "ShopSystem.BuyMap"],
//   "OnClickArgs":    ["", "3"]
// A call is "Type.Operation" (that component of the target) or "Operation" (every component of
// the target that has it). An argument is text converted to the operation's argument kind; an
// empty one passes the widget's own value (a slider's value, a toggle's state) when the
// operation takes an argument (as text: "0.75", "true").
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ref.h"
#include "platform/data/field_value.h"

namespace ka {

class SceneObject;
class Component;
class World;
class Registry;
struct OpInfo;

struct UiBinding {
  Ref<SceneObject> target;
  std::string call;      ///< "Type.Operation" or "Operation"
  std::string argument;  ///< text; empty: the widget's own value, or nothing
};

class UiBindingList {
 public:
  using Handle = uint64_t;

  /// Replaces the scene-data bindings (those added at run time stay). Every defect is appended to
  /// `errors` as "<field>[i]: what is wrong"; such entries are kept but never called.
  void SetFromData(const Registry& registry, const std::vector<Ref<SceneObject>>& targets,
                   const std::vector<std::string>& calls, const std::vector<std::string>& args,
                   std::string_view field, std::vector<std::string>& errors);

  /// Adds a binding at run time; `error` says what is wrong with it (it is then never called).
  Handle Add(const Registry& registry, UiBinding binding, std::string* error = nullptr);
  /// Adds a code listener; the float is the widget's value (0 or 1 for on/off widgets).
  Handle AddListener(std::function<void(float)> listener);
  /// Removes one binding or listener; false when the handle is unknown.
  bool Remove(Handle handle);
  /// Removes every binding to `target` with that call (any call when empty); returns how many.
  int RemoveBindings(const SceneObject* target, std::string_view call = {});
  void Clear();
  size_t size() const { return entries_.size(); }

  /// Calls everything in order: scene-data bindings first, then run-time ones in the order added.
  /// Bindings or listeners added or removed by a call take effect from the next Invoke.
  void Invoke(const Registry& registry, const FieldValue* value) const;

 private:
  struct Entry {
    Handle handle = 0;
    bool fromData = false;
    bool valid = false;
    UiBinding binding;
    std::string type, op;
    bool hasArg = false;
    FieldValue arg;
    std::function<void(float)> listener;
  };
  static bool Prepare(const Registry& registry, Entry& e, std::string& error);
  static void Call(const Registry& registry, const Entry& e, const FieldValue* value);
  std::vector<Entry> entries_;
  Handle next_ = 1;
};

}  // namespace ka
