/*
 * Connects widget events to operations on scene components or to C++ callbacks. Entries from scene
 * data, from Add and from AddListener share one list and one handle counter, and Invoke calls them
 * in list order. Prepare checks a binding and converts its fixed argument once, in advance; Call
 * looks up the target's components anew each time, since the object may have changed or gone.
 * Bindings that fail the check stay in the list, marked invalid, and are skipped.
 */
#include "platform/ui/ui_bindings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/core/scene_object.h"
#include "platform/data/registry.h"

namespace ka {

namespace {

// Converts the fixed argument of a binding. The whole text must fit the kind, and `out` is left as
// it was on failure.
bool ConvertArgument(const std::string& text, FieldKind kind, FieldValue& out) {
  switch (kind) {
    case FieldKind::Bool:
      if (text == "true" || text == "1")
        out = FieldValue::Bool(true);
      else if (text == "false" || text == "0")
        out = FieldValue::Bool(false);
      else
        return false;
      return true;
    case FieldKind::Int: {
      int64_t v = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // from_chars succeeds on a leading number and stops after it: "12px" gives 12 with p at the
      // 'p'. The end must be compared as well to reject it; a number too large for 64 bits sets
      // ec.
      if (ec != std::errc() || p != text.data() + text.size()) return false;
      out = FieldValue::Int(v);
      return true;
    }
    case FieldKind::Float: {
      char* end = nullptr;
      double v = std::strtod(text.c_str(), &end);
      // For an empty text strtod stops at the start, which is also the end, so the comparison
      // alone would accept it as 0.
      if (text.empty() || end != text.c_str() + text.size()) return false;
      out = FieldValue::Float(v);
      return true;
    }
    case FieldKind::String:
      out = FieldValue::String(text);
      return true;
    default:
      return false;
  }
}

/// The widget's value in the kind an operation takes, when it has a meaning there.
bool ValueAs(const FieldValue& value, FieldKind kind, FieldValue& out) {
  double f = value.kind == FieldKind::Bool  ? (value.b ? 1.0 : 0.0)
             : value.kind == FieldKind::Int ? static_cast<double>(value.i)
                                            : value.f;
  switch (kind) {
    case FieldKind::Float:
      out = FieldValue::Float(f);
      return true;
    case FieldKind::Bool:
      out = FieldValue::Bool(f != 0);
      return true;
    case FieldKind::Int:
      // Cuts towards zero: 0.9 becomes 0.
      out = FieldValue::Int(static_cast<int64_t>(f));
      return true;
    case FieldKind::String: {
      if (value.kind == FieldKind::Bool) {
        out = FieldValue::String(value.b ? "true" : "false");
        return true;
      }
      // Three decimals at most, trailing zeros dropped: "0.5", "0.125", "1".
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.3f", f);
      std::string s = buf;
      while (!s.empty() && s.back() == '0') s.pop_back();
      // The point stops the stripping of zeros, so 10 goes from "10.000" to "10." and then "10",
      // keeping its own zero.
      if (!s.empty() && s.back() == '.') s.pop_back();
      // A tiny negative such as -0.0001 prints as "-0.000" and is stripped down to "-0".
      if (s == "-0") s = "0";
      out = FieldValue::String(s);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Splits the call into a component type and an operation: "Slider.SetValue" names both, while
// "SetValue" leaves the type empty and addresses the components of the target that have it. The
// checks run from the registry to the target to the argument and stop at the first failure, which
// `error` describes.
bool UiBindingList::Prepare(const Registry& registry, Entry& e, std::string& error) {
  const std::string& call = e.binding.call;
  auto dot = call.rfind('.');
  e.type = dot == std::string::npos ? std::string() : call.substr(0, dot);
  e.op = dot == std::string::npos ? call : call.substr(dot + 1);
  if (e.op.empty()) {
    error = "empty operation in \"" + call + "\"";
    return false;
  }
  const OpInfo* op = nullptr;
  if (!e.type.empty()) {
    const TypeInfo* type = registry.Find(e.type);
    if (!type) {
      error = "unknown component type \"" + e.type + "\"";
      return false;
    }
    op = type->FindOp(e.op);
    if (!op) {
      error = "component type \"" + e.type + "\" has no operation \"" + e.op + "\"";
      return false;
    }
  } else if (!registry.HasOperation(e.op)) {
    error = "no component type has an operation \"" + e.op + "\"";
    return false;
  }
  if (!e.binding.target) {
    error = "no target object for \"" + call + "\"";
    return false;
  }
  // Without a type the target's components are not checked here; Call just does nothing when none
  // has the operation.
  if (!e.type.empty()) {
    bool found = false;
    for (auto& c : e.binding.target->components())
      if (const TypeInfo* t = registry.TypeOf(*c); t && t->name == e.type) found = true;
    if (!found) {
      error = "target \"" + e.binding.target->path() + "\" has no " + e.type + " component";
      return false;
    }
  }
  e.hasArg = !e.binding.argument.empty();
  if (e.hasArg) {
    // Without a type there is no single operation to take the kind from, so the argument is kept
    // as a string.
    FieldKind kind = op ? op->arg : FieldKind::String;
    if (op && kind == FieldKind::None) {
      error = "operation \"" + call + "\" takes no argument, but \"" + e.binding.argument +
              "\" is given";
      return false;
    }
    if (!ConvertArgument(e.binding.argument, kind, e.arg)) {
      error = "argument \"" + e.binding.argument + "\" is not a " + FieldKindName(kind) +
              " for \"" + call + "\"";
      return false;
    }
  }
  return true;
}

void UiBindingList::SetFromData(const Registry& registry,
                                const std::vector<Ref<SceneObject>>& targets,
                                const std::vector<std::string>& calls,
                                const std::vector<std::string>& args, std::string_view field,
                                std::vector<std::string>& errors) {
  // Only entries from earlier data are replaced; those added by code keep their handles.
  std::erase_if(entries_, [](const Entry& e) { return e.fromData; });
  std::vector<Entry> data;
  std::string f(field);
  if (targets.size() != calls.size())
    errors.push_back(f + "Targets: " + std::to_string(targets.size()) + " targets for " +
                     std::to_string(calls.size()) + " calls in " + f + "Calls");
  if (args.size() > calls.size())
    errors.push_back(f + "Args: " + std::to_string(args.size()) + " arguments for " +
                     std::to_string(calls.size()) + " calls in " + f + "Calls");
  // The calls decide how many entries there are. With three calls, two targets and one argument,
  // the third entry has no target and is refused by Prepare, and the second and third have no
  // argument. Valid entries work even when others fail.
  for (size_t i = 0; i < calls.size(); ++i) {
    Entry e;
    e.handle = next_++;
    e.fromData = true;
    e.binding.target = i < targets.size() ? targets[i] : Ref<SceneObject>();
    e.binding.call = calls[i];
    e.binding.argument = i < args.size() ? args[i] : std::string();
    std::string error;
    e.valid = Prepare(registry, e, error);
    if (!e.valid) {
      std::string line = f;
      line += "Calls[" + std::to_string(i) + "]: ";
      line += error;
      errors.push_back(std::move(line));
    }
    data.push_back(std::move(e));
  }
  // Data entries go to the front, so they run before those added by code.
  entries_.insert(entries_.begin(), std::make_move_iterator(data.begin()),
                  std::make_move_iterator(data.end()));
}

// Returns a handle even when the binding is refused, so a caller has to look at `error`, which is
// emptied on success.
UiBindingList::Handle UiBindingList::Add(const Registry& registry, UiBinding binding,
                                         std::string* error) {
  Entry e;
  e.handle = next_++;
  e.binding = std::move(binding);
  std::string why;
  e.valid = Prepare(registry, e, why);
  if (error) *error = why;
  entries_.push_back(std::move(e));
  return entries_.back().handle;
}

UiBindingList::Handle UiBindingList::AddListener(std::function<void(float)> listener) {
  Entry e;
  e.handle = next_++;
  // Calling an empty std::function would throw, so such an entry is marked invalid. This has to be
  // read before the move below.
  e.valid = static_cast<bool>(listener);
  e.listener = std::move(listener);
  entries_.push_back(std::move(e));
  return entries_.back().handle;
}

bool UiBindingList::Remove(Handle handle) {
  return std::erase_if(entries_, [&](const Entry& e) { return e.handle == handle; }) > 0;
}

int UiBindingList::RemoveBindings(const SceneObject* target, std::string_view call) {
  return static_cast<int>(std::erase_if(entries_, [&](const Entry& e) {
    // A listener has no target and would otherwise match a null one. An empty `call` removes every
    // binding to the target.
    return !e.listener && e.binding.target.get() == target &&
           (call.empty() || e.binding.call == call);
  }));
}

void UiBindingList::Clear() {
  entries_.clear();
}

void UiBindingList::Call(const Registry& registry, const Entry& e, const FieldValue* value) {
  if (e.listener) {
    // Listeners take a float: a Bool arrives as 0 or 1, and an event without a value as 0.
    float f = 0;
    if (value)
      f = value->kind == FieldKind::Bool  ? (value->b ? 1.0f : 0.0f)
          : value->kind == FieldKind::Int ? static_cast<float>(value->i)
                                          : static_cast<float>(value->f);
    e.listener(f);
    return;
  }
  SceneObject* target = e.binding.target.get();
  if (!target) return;  // removed since: nothing to call
  // The components are gathered first: an operation may add components to its own object.
  std::vector<Component*> comps;
  for (auto& c : target->components()) {
    const TypeInfo* t = registry.TypeOf(*c);
    if (!t) continue;
    if (!e.type.empty() ? t->name == e.type : t->FindOp(e.op) != nullptr) comps.push_back(c.get());
  }
  // The gathered pointers are good only while the object lives. An operation may destroy it, so
  // the reference is tested before each call.
  Ref<SceneObject> alive(target);
  for (Component* c : comps) {
    if (!alive) return;
    const TypeInfo* t = registry.TypeOf(*c);
    const OpInfo* op = t ? t->FindOp(e.op) : nullptr;
    if (!op) continue;
    FieldValue dynamic;
    const FieldValue* arg = nullptr;
    // A fixed argument goes before the widget's value. The value is passed only if the operation
    // takes an argument and the conversion works; otherwise arg stays null.
    if (e.hasArg)
      arg = &e.arg;
    else if (value && op->arg != FieldKind::None && ValueAs(*value, op->arg, dynamic))
      arg = &dynamic;
    registry.Invoke(*c, e.op, arg);
    if (!e.type.empty()) return;  // one component of the named type
  }
}

void UiBindingList::Invoke(const Registry& registry, const FieldValue* value) const {
  // A copy, so that calls may change this list (a button that unbinds itself).
  std::vector<Entry> now = entries_;
  // Entries removed or added by a call take effect from the next Invoke; this round finishes on
  // the copy.
  for (const Entry& e : now)
    if (e.valid) Call(registry, e, value);
}

}  // namespace ka
