/*
 * Turns JSON text into object trees in the world, in two passes over one load. The first walks the
 * JSON depth first, creates staged objects and components, sets plain fields at once and queues
 * each field that refers to another object. The second works through that queue after the walk, so
 * a reference may point forward to something built later. The first error is kept and ends the
 * load; the staged objects are then discarded together, and otherwise they are handed back with
 * their roots. Queued references point into id scopes, so these must live until the second pass is
 * over. Entering a template is paired with leaving it, which is how loops between templates are
 * found.
 */
#include "platform/data/scene_loader.h"

#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/text_file.h"
#include "platform/core/world.h"
#include "platform/data/field_limits.h"
#include "platform/data/json_file.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"

namespace ka {

using Json = nlohmann::json;
using json_file::Echo;

namespace {

/// Object trees nest no deeper than this, template instances included: loading, copying,
/// activating and removing an object all walk its children recursively.
constexpr int kMaxObjectDepth = 64;

/// Ids of one file (a scene or one template instance); inner scopes see the outer ones.
struct Scope {
  std::string file;
  // Non-owning pointers, filled during the build as each "id" is met.
  std::map<std::string, SceneObject*> ids;
  const Scope* outer = nullptr;
  // The innermost match wins, so an id in a template hides the same id in the scene around it. The
  // search only goes outward: a scene cannot reach an id declared inside one of its template
  // instances.
  SceneObject* Lookup(const std::string& id) const {
    for (const Scope* s = this; s; s = s->outer) {
      auto it = s->ids.find(id);
      if (it != s->ids.end()) return it->second;
    }
    return nullptr;
  }
};

// The place an error is reported at. A part left empty is printed as "-", so the message keeps its
// four positions.
struct Where {
  std::string file, object, component, field;
};

/// A field whose value holds references: set once the whole tree exists.
struct PendingRef {
  Where where;
  // The object that owns the component; ".", "./" and "../" references start from it.
  SceneObject* self = nullptr;
  Component* component = nullptr;
  const FieldInfo* field = nullptr;
  // A copy of the JSON value, so the queue does not lean on the document it was read from.
  Json value;
  // Not owned. It is the scope of the file the value was written in, which decides what "@id"
  // means.
  const Scope* scope = nullptr;
};

// A list counts by its element kind, so a list of objects is queued whole, not entry by entry.
bool HoldsReferences(const FieldInfo& f) {
  auto isRef = [](FieldKind k) { return k == FieldKind::Object || k == FieldKind::Component; };
  return isRef(f.kind) || (f.kind == FieldKind::List && isRef(f.element));
}

// Accepts "#RRGGBB" and "#RRGGBBAA" in either letter case. "#FF8000" gives x = 255/255 = 1, y =
// 128/255 = about 0.502, z = 0 and w = 1. On a bad digit the result is false, but `out` may
// already be partly written.
bool ParseColor(const std::string& s, Vec4& out) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  auto hex = [&](size_t i, float& v) {
    int n = 0;
    for (size_t k = i; k < i + 2; ++k) {
      char c = s[k];
      n *= 16;
      if (c >= '0' && c <= '9')
        n += c - '0';
      else if (c >= 'a' && c <= 'f')
        n += c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        n += c - 'A' + 10;
      else
        return false;
    }
    v = static_cast<float>(n) / 255.0f;
    return true;
  };
  out.w = 1;
  // The alpha pair is read only when the text has nine characters; with seven, index 7 would be
  // past the last digit and w keeps its 1.
  return hex(1, out.x) && hex(3, out.y) && hex(5, out.z) && (s.size() == 7 || hex(7, out.w));
}

/// A fixed-size list of numbers, each finite and within the float range.
bool NumberArray(const Json& j, size_t minN, size_t maxN, float* out) {
  // The size is checked before anything is written, so `out` needs room for maxN floats and stays
  // untouched on a wrong length. A bad number in the middle leaves the earlier entries written.
  if (!j.is_array() || j.size() < minN || j.size() > maxN) return false;
  for (size_t i = 0; i < j.size(); ++i)
    if (!json_file::ToFloat(j[i], out[i])) return false;
  return true;
}

/// Whether every number of a transform value lies in `limit`.
bool AxesWithin(const float* v, size_t n, const FieldLimit& limit, std::string& why) {
  for (size_t i = 0; i < n; ++i)
    if (!WithinLimit(v[i], limit, why)) return false;
  return true;
}

// Holds the state of a single load: the latched error, the objects made so far, the queued
// references and the template cache. Use a fresh one per load, since nothing here is reset.
class Builder {
 public:
  Builder(World& world) : world_(world), registry_(world.registry()) {}

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // In creation order, a parent ahead of its descendants, with the objects of template instances
  // included.
  std::vector<SceneObject*>& staged() { return staged_; }

  // Records "file: object: component: field: what" and returns false, so a caller can report and
  // leave in one statement.
  bool Fail(const Where& w, const std::string& what) {
    // The first error wins. Callers further up may fail again while the recursion unwinds, and
    // that must not replace the original cause.
    if (!error_.empty()) return false;
    // Names come from the file: a megabyte name or binary bytes must not reach the log.
    auto part = [](const std::string& p) { return p.empty() ? "-" : json_file::EchoText(p, 160); };
    error_ = w.file + ": " + part(w.object) + ": " + part(w.component) + ": " + part(w.field) +
             ": " + json_file::EchoText(what, 600);
    return false;
  }

  bool ParseText(const std::string& text, const std::string& file, Json& out) {
    std::string why;
    if (json_file::Parse(text, out, why)) return true;
    Fail({file, "", "", ""}, why);
    return false;
  }

  /// The parsed text of a template file (read once per load).
  const Json* TemplateJson(const std::string& name, const Where& w, std::string& fileOut) {
    std::string path = TemplatePath(world_.assetsDir(), name);
    if (path.empty()) {
      Fail(w, "\"" + json_file::EchoText(name) + "\" is not a template name");
      return nullptr;
    }
    fileOut = path;
    // The cache is keyed by path, not name: "door" and "templates/door" lead to the same file and
    // share one entry.
    auto it = templates_.find(path);
    if (it != templates_.end()) return &it->second;
    std::string why;
    auto text = ReadTextFile(path, why);
    if (!text) {
      Fail(w, "template \"" + json_file::EchoText(name) + "\" " +
                  (why == "does not exist" ? "not found" : "cannot be read") + " (" + path + " " +
                  why + ")");
      return nullptr;
    }
    Json j;
    if (!ParseText(*text, path, j)) return nullptr;
    if (!j.is_object()) {
      Fail({path, "", "", ""}, "a template file holds one object");
      return nullptr;
    }
    // A std::map does not move its nodes on insertion, so this pointer stays good while nested
    // templates are added. BuildObject relies on that, as it holds the JSON of an outer template
    // during the recursion.
    return &templates_.emplace(path, std::move(j)).first->second;
  }

  // A bare name lives in the templates folder and a name with a slash is taken from the assets
  // folder: "door" becomes assets + "/templates/door.json", "props/door" becomes assets +
  // "/props/door.json". An empty result means the name was refused; ".." is refused anywhere in
  // it, even inside a word.
  static std::string TemplatePath(const std::string& assets, const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/' ||
        name.find('\\') != std::string::npos)
      return {};
    if (name.find('/') == std::string::npos) return assets + "/templates/" + name + ".json";
    return assets + "/" + name + ".json";
  }

  /// Builds one object (or template instance) of a file under `parent`.
  SceneObject* BuildObject(const Json& j, SceneObject* parent, Scope& scope,
                           const std::string& parentPath) {
    if (failed()) return nullptr;
    // The count goes up in the initialiser below and comes down in the destructor, so each early
    // return restores it.
    struct DepthGuard {
      int& d;
      ~DepthGuard() { --d; }
    } guard{++objectDepth_};
    // A template instance uses two levels, one for the entry that names the template and one for
    // the template's root object.
    if (objectDepth_ > kMaxObjectDepth) {
      Fail({scope.file, parentPath, "", "children"},
           "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
      return nullptr;
    }
    if (!j.is_object()) {
      Fail({scope.file, parentPath, "", ""}, "an object must be a JSON object");
      return nullptr;
    }
    std::string name = "Object";
    if (j.contains("name")) {
      if (!j["name"].is_string()) {
        Fail({scope.file, parentPath, "", "name"}, "must be a string");
        return nullptr;
      }
      name = j["name"].get<std::string>();
    }
    // Slash-joined names for error messages. For a template instance without a name of its own
    // this is provisional and is rebuilt further down.
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    SceneObject* o = nullptr;
    if (j.contains("template")) {
      if (!j["template"].is_string()) {
        Fail({scope.file, path, "", "template"}, "must be a template name");
        return nullptr;
      }
      std::string tfile;
      const Json* tj =
          TemplateJson(j["template"].get<std::string>(), {scope.file, path, "", "template"}, tfile);
      if (!tj) return nullptr;
      std::string cycle;
      // From here on LeaveTemplate has to run once, whatever the nested build returns; that is why
      // it is called before `o` is tested.
      if (!world_.scenes().EnterTemplate(tfile, cycle)) {
        Fail({scope.file, path, "", "template"}, cycle);
        return nullptr;
      }
      // On the heap and owned by scopes_, because queued references keep its address after this
      // call has returned. Growing the vector moves the pointers, not the scopes.
      auto inner = std::make_unique<Scope>();
      inner->file = tfile;
      inner->outer = &scope;
      Scope& innerRef = *inner;
      scopes_.push_back(std::move(inner));
      // The template's root is built under the same parent, so it takes the place of the instance
      // in the tree and adds no wrapper object.
      o = BuildObject(*tj, parent, innerRef, parentPath);
      world_.scenes().LeaveTemplate();
      if (!o) return nullptr;
      // Without a name on the instance the template's own name stays, and the path has to follow
      // whichever one won.
      if (j.contains("name")) o->setName(name);
      path = parentPath.empty() ? o->name() : parentPath + "/" + o->name();
      // Runs after the template is built, so values on the instance replace the template's. It
      // uses the outer scope: an "id" written here belongs to the file that places the instance,
      // while the template's root may hold another id in its own scope.
      if (!ApplyProps(j, *o, scope, path)) return nullptr;
      if (j.contains("overrides")) {
        const Json& ov = j["overrides"];
        if (!ov.is_object()) {
          Fail({scope.file, path, "", "overrides"}, "must be an object of child paths");
          return nullptr;
        }
        // nlohmann::json keeps object keys sorted, so overrides run in key order, not file order,
        // and a rename made by one is in effect when the next path is looked up. An empty path
        // means the instance itself.
        for (auto& [childPath, props] : ov.items()) {
          SceneObject* target = childPath.empty() ? o : o->Find(childPath);
          if (!target) {
            Fail({scope.file, path + "/" + childPath, "", "overrides"},
                 "no such child in the template");
            return nullptr;
          }
          if (!ApplyOverride(props, *target, scope,
                             path + (childPath.empty() ? "" : "/" + childPath)))
            return nullptr;
        }
      }
    } else {
      o = &world_.CreateStaged(name, parent);
      // Listed before its properties are applied, so that an object with a bad property is still
      // discarded with the rest.
      staged_.push_back(o);
      if (!ApplyProps(j, *o, scope, path)) return nullptr;
    }
    // Components and children are handled alike for plain objects and template instances. On an
    // instance they are added to what the template brought, and since overrides have already run,
    // those cannot reach the children added here.
    if (j.contains("components")) {
      const Json& cs = j["components"];
      if (!cs.is_array()) {
        Fail({scope.file, path, "", "components"}, "must be a list");
        return nullptr;
      }
      for (auto& c : cs)
        if (!BuildComponent(c, *o, scope, path)) return nullptr;
    }
    if (j.contains("children")) {
      const Json& ch = j["children"];
      if (!ch.is_array()) {
        Fail({scope.file, path, "", "children"}, "must be a list");
        return nullptr;
      }
      for (auto& c : ch)
        if (!BuildObject(c, o, scope, path)) return nullptr;
    }
    return o;
  }

  bool ApplyProps(const Json& j, SceneObject& o, Scope& scope, const std::string& path) {
    static const char* kKnown[] = {
        "name",  "id",         "tag",      "layer",    "active",    "position",          "rotation",
        "scale", "components", "children", "template", "overrides", "dontDestroyOnLoad", "comment"};
    // An unlisted key is an error, so a misspelt property stops the load instead of being silently
    // ignored.
    for (auto& [key, v] : j.items()) {
      bool known = false;
      for (auto* k : kKnown) known = known || key == k;
      if (!known) {
        Fail({scope.file, path, "", json_file::EchoText(key)}, "unknown object key");
        return false;
      }
    }
    if (j.contains("id")) {
      if (!j["id"].is_string()) {
        Fail({scope.file, path, "", "id"}, "must be a string");
        return false;
      }
      std::string id = j["id"].get<std::string>();
      // Uniqueness holds per scope. Two instances of one template may both contain the id
      // "handle", because each instance has a scope of its own.
      if (scope.ids.count(id)) {
        Fail({scope.file, path, "", "id"},
             "id \"" + json_file::EchoText(id) + "\" is used twice in this file");
        return false;
      }
      scope.ids[id] = &o;
    }
    return ApplyCommon(j, o, scope, path);
  }

  // Shared by whole objects and overrides. A property that is absent is left as it was, which lets
  // an instance change its position and keep the template's scale.
  bool ApplyCommon(const Json& j, SceneObject& o, const Scope& scope, const std::string& path) {
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) return Fail({scope.file, path, "", "tag"}, "must be a string");
      o.setTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) {
      const Json& l = j["layer"];
      // Stays -1 for a value that is neither text nor an integer, and for an unsigned one above
      // 31: 40 is never converted and fails the range test below. A negative integer is converted
      // and fails the same test.
      int64_t layer = -1;
      if (l.is_string())
        layer = world_.LayerFromName(l.get<std::string>());
      else if (l.is_number_integer() && !(l.is_number_unsigned() && l.get<uint64_t>() > 31))
        layer = l.get<int64_t>();
      if (layer < 0 || layer > 31)
        return Fail({scope.file, path, "", "layer"}, "unknown layer " + Echo(l));
      o.setLayer(static_cast<int>(layer));
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean())
        return Fail({scope.file, path, "", "active"}, "must be true or false");
      o.SetActive(j["active"].get<bool>());
    }
    // One buffer for all three transform values; each use fills the entries it reads first.
    float v[4] = {0, 0, 0, 0};
    std::string why;
    if (j.contains("position")) {
      if (!NumberArray(j["position"], 3, 3, v))
        return Fail({scope.file, path, "", "position"},
                    "must be [x, y, z] of finite numbers, got " + Echo(j["position"]));
      if (!AxesWithin(v, 3, kPositionLimit, why))
        return Fail({scope.file, path, "", "position"}, why);
      o.setLocalPosition({v[0], v[1], v[2]});
    }
    if (j.contains("rotation")) {
      if (!NumberArray(j["rotation"], 3, 3, v))
        return Fail({scope.file, path, "", "rotation"},
                    "must be [pitch, yaw, roll] in degrees, got " + Echo(j["rotation"]));
      o.setLocalRotation(Quat::Euler(v[0], v[1], v[2]));
    }
    if (j.contains("scale")) {
      const Json& s = j["scale"];
      // A single number means uniform scale: 2 becomes (2, 2, 2). A number that does not fit a
      // float falls through to the list test, which rejects it.
      if (s.is_number() && json_file::ToFloat(s, v[0])) {
        v[1] = v[2] = v[0];
      } else if (!NumberArray(s, 3, 3, v)) {
        return Fail({scope.file, path, "", "scale"},
                    "must be a number or [x, y, z] of finite numbers, got " + Echo(s));
      }
      if (!AxesWithin(v, 3, kScaleLimit, why)) return Fail({scope.file, path, "", "scale"}, why);
      o.setLocalScale({v[0], v[1], v[2]});
    }
    if (j.contains("dontDestroyOnLoad")) {
      if (!j["dontDestroyOnLoad"].is_boolean())
        return Fail({scope.file, path, "", "dontDestroyOnLoad"}, "must be true or false");
      // Only noted here. The world is told in Finish, after the references have resolved, so a
      // failed load marks nothing.
      if (j["dontDestroyOnLoad"].get<bool>()) survivors_.push_back(&o);
    }
    return true;
  }

  // Changes one object inside a template instance. A key is a common property, "components" to add
  // new ones, or a component type whose fields are to be changed. `scope` is that of the file
  // holding the override, so an "@id" in it is looked up there first.
  bool ApplyOverride(const Json& props, SceneObject& target, Scope& scope,
                     const std::string& path) {
    if (!props.is_object()) return Fail({scope.file, path, "", "overrides"}, "must be an object");
    for (auto& [key, v] : props.items()) {
      // Applied after the loop, by the name step and ApplyCommon.
      if (key == "tag" || key == "layer" || key == "active" || key == "position" ||
          key == "rotation" || key == "scale" || key == "name")
        continue;
      if (key == "components") {
        if (!v.is_array()) return Fail({scope.file, path, "", "components"}, "must be a list");
        for (auto& c : v)
          if (!BuildComponent(c, target, scope, path)) return false;
        continue;
      }
      // A component type: override fields of the first component of that type.
      const TypeInfo* t = registry_.Find(key);
      if (!t)
        return Fail({scope.file, path, json_file::EchoText(key), ""},
                    "unknown component type or object key");
      Component* comp = nullptr;
      // Only the first component of the type is reached; a second one of the same type keeps its
      // values.
      for (auto& c : target.components())
        if (c->typeName() == key) {
          comp = c.get();
          break;
        }
      if (!comp)
        return Fail({scope.file, path, key, ""}, "the object has no such component to override");
      if (!v.is_object()) return Fail({scope.file, path, key, ""}, "must be an object of fields");
      if (!SetFields(v, target, *comp, *t, scope, path)) return false;
    }
    if (props.contains("name")) {
      if (!props["name"].is_string())
        return Fail({scope.file, path, "", "name"}, "must be a string");
      target.setName(props["name"].get<std::string>());
    }
    return ApplyCommon(props, target, scope, path);
  }

  bool BuildComponent(const Json& c, SceneObject& o, const Scope& scope, const std::string& path) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      return Fail({scope.file, path, "", "type"}, "a component needs a \"type\"");
    std::string type = c["type"].get<std::string>();
    const TypeInfo* t = registry_.Find(type);
    if (!t)
      return Fail({scope.file, path, json_file::EchoText(type), ""}, "unknown component type");
    // A type can be registered without a factory; such a component can be the target of an
    // override but not be added by a file.
    if (!t->create)
      return Fail({scope.file, path, type, ""}, "this component cannot be created from data");
    // The component is attached before its fields are set, so if one fails it goes away with its
    // object.
    Component* comp = o.AddComponent(t->create(), t->hooks, t);
    return SetFields(c, o, *comp, *t, scope, path);
  }

  bool SetFields(const Json& c, SceneObject& o, Component& comp, const TypeInfo& t,
                 const Scope& scope, const std::string& path) {
    for (auto& [key, v] : c.items()) {
      if (key == "type" || key == "comment") continue;
      Where w{scope.file, path, t.name, json_file::EchoText(key)};
      // Common to all components, so it is handled here and not looked up among the fields of the
      // type.
      if (key == "enabled") {
        if (!v.is_boolean()) return Fail(w, "must be true or false");
        comp.setEnabled(v.get<bool>());
        continue;
      }
      const FieldInfo* f = t.FindField(key);
      if (!f) return Fail(w, "unknown field");
      if (HoldsReferences(*f)) {
        // Reference values skip Convert and the limit check; ResolvePending reads and sets them
        // later.
        pending_.push_back({w, &o, &comp, f, v, &scope});
        continue;
      }
      FieldValue fv;
      if (!Convert(v, f->kind, f->element, fv, w)) return false;
      // Checked before the setter runs, so a value outside its limit does not reach the component.
      if (const FieldLimit* limit = FindFieldLimit(t.name, key)) {
        std::string why;
        if (!WithinLimit(fv, f->kind, *limit, why)) return Fail(w, why);
      }
      if (!f->set(comp, fv))
        return Fail(w, std::string("expected ") + FieldKindName(f->kind) +
                           (f->kind == FieldKind::Int ? " that fits the field" : ""));
    }
    return true;
  }

  // Handles the kinds that need no other object. The two reference kinds end in the default case,
  // as they are meant for ResolveValue.
  bool Convert(const Json& v, FieldKind kind, FieldKind element, FieldValue& out, const Where& w) {
    out = FieldValue{};
    out.kind = kind;
    float a[4] = {0, 0, 0, 1};
    auto wrong = [&]() {
      return Fail(w, std::string("expected ") + FieldKindName(kind) + ", got " + Echo(v));
    };
    switch (kind) {
      case FieldKind::Bool:
        if (!v.is_boolean()) return wrong();
        out.b = v.get<bool>();
        return true;
      case FieldKind::Int:
        if (v.is_number_integer()) {
          // Above INT64_MAX the conversion would wrap: 9223372036854775808 would turn negative.
          if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t{INT64_MAX})
            return Fail(w, "the integer " + Echo(v) + " is too large");
          out.i = v.get<int64_t>();
          return true;
        }
        if (v.is_array()) {  // a layer mask written as layer names
          // Layers 0 and 3 give 1 | 8 = 9; an empty list gives 0 and a repeated name changes
          // nothing. The 64-bit type keeps layer 31 positive, at 2147483648.
          int64_t mask = 0;
          for (auto& e : v) {
            int l = e.is_string() ? world_.LayerFromName(e.get<std::string>()) : -1;
            // A mask holds 32 layers; a longer name list in physics.json must not shift past it.
            if (l < 0 || l > 31) return Fail(w, "unknown layer " + Echo(e) + " in a layer mask");
            mask |= int64_t{1} << l;
          }
          out.i = mask;
          return true;
        }
        return wrong();
      case FieldKind::Float: {
        float x = 0;
        if (!json_file::ToFloat(v, x)) return wrong();
        out.f = x;
        return true;
      }
      case FieldKind::String:
        if (!v.is_string()) return wrong();
        out.s = v.get<std::string>();
        return true;
      case FieldKind::Vec2:
        if (!NumberArray(v, 2, 2, a)) return wrong();
        out.v = {a[0], a[1], 0, 0};
        return true;
      case FieldKind::Vec3:
        if (!NumberArray(v, 3, 3, a)) return wrong();
        out.v = {a[0], a[1], a[2], 0};
        return true;
      case FieldKind::Quat:
        // Three numbers are Euler angles, four are x, y, z, w. The wrong length fails without
        // touching `a`, so trying one form after the other is fine.
        if (NumberArray(v, 3, 3, a)) {
          Quat q = Quat::Euler(a[0], a[1], a[2]);
          out.v = {q.x, q.y, q.z, q.w};
          return true;
        }
        if (NumberArray(v, 4, 4, a)) {
          // A zero or overflowing quaternion has no direction to normalise to.
          const double n2 =
              double{a[0]} * a[0] + double{a[1]} * a[1] + double{a[2]} * a[2] + double{a[3]} * a[3];
          // The squared length is taken in double, since squares of large floats would overflow.
          // The bounds admit lengths between about 1e-6 and 1e15: [0, 0, 0, 2] has 4 and is scaled
          // to [0, 0, 0, 1].
          if (!(n2 > 1e-12 && n2 < 1e30)) return wrong();
          Quat q = Quat{a[0], a[1], a[2], a[3]}.Normalized();
          out.v = {q.x, q.y, q.z, q.w};
          return true;
        }
        return wrong();
      case FieldKind::Color:
        if (v.is_string()) {
          if (!ParseColor(v.get<std::string>(), out.v)) return wrong();
          return true;
        }
        // Colour numbers are taken as given, with no clamp to 0..1 at this point; a missing alpha
        // becomes 1.
        if (!NumberArray(v, 3, 4, a)) return wrong();
        out.v = {a[0], a[1], a[2], v.size() == 4 ? a[3] : 1.0f};
        return true;
      case FieldKind::List: {
        if (!v.is_array()) return wrong();
        for (size_t i = 0; i < v.size(); ++i) {
          FieldValue e;
          // A copy with the index added, so an error names the entry, as in "points[2]".
          Where we = w;
          we.field += "[" + std::to_string(i) + "]";
          // The element kind is not passed further down, so a list inside a list fails at its
          // first inner item.
          if (!Convert(v[i], element, FieldKind::None, e, we)) return false;
          out.list.push_back(std::move(e));
        }
        return true;
      }
      default:
        return wrong();
    }
  }

  // A null result has two meanings: with `ok` true the reference is deliberately empty, with `ok`
  // false an error was recorded. Callers must test `ok` first.
  SceneObject* ResolveObject(const Json& v, const PendingRef& p, const Where& w, bool& ok) {
    ok = true;
    if (v.is_null()) return nullptr;
    if (v.is_object() && v.contains("template") && v["template"].is_string()) {
      std::string why;
      SceneObject* asset =
          world_.scenes().TemplateAsset(v["template"].get<std::string>(), p.where.file, why);
      if (!asset) {
        // The inner error names its own file, object and field; both go on this one line.
        ok = Fail(w, "template " + Echo(v["template"]) + " does not load: " + why);
      }
      return asset;
    }
    if (!v.is_string()) {
      ok = Fail(w,
                "expected a reference (\"@id\", \"./child\", \"/Root/path\", {\"template\": ...} "
                "or null)");
      return nullptr;
    }
    std::string s = v.get<std::string>();
    SceneObject* found = nullptr;
    if (s == ".") {
      found = p.self;
    } else if (s.rfind("./", 0) == 0 || s.rfind("../", 0) == 0) {
      found = p.self->Find(s);
    } else if (!s.empty() && s[0] == '@') {
      // For "@door/Handle" the slash is at 5, so the id is the 4 characters "door" and "Handle" is
      // looked up below that object. Without a slash the rest of the text is the id.
      size_t slash = s.find('/');
      std::string id = s.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
      found = p.scope->Lookup(id);
      if (found && slash != std::string::npos) found = found->Find(s.substr(slash + 1));
    } else if (!s.empty() && s[0] == '/') {
      // "/Root/Arm/Hand" splits into the root name "Root" and the path "Arm/Hand" below it.
      std::string rest = s.substr(1);
      size_t slash = rest.find('/');
      std::string first = rest.substr(0, slash);
      // Roots of this load come before objects already in the world, so a scene finds its own
      // "Root" even if one with that name exists. Only the first staged root of that name is
      // tried; if the path is not found under it, the world is searched.
      for (auto* o : staged_)
        if (!o->parent() && o->name() == first) {
          found = slash == std::string::npos ? o : o->Find(rest.substr(slash + 1));
          break;
        }
      if (!found) found = world_.FindPath(s);
    } else {
      ok = Fail(w, "\"" + json_file::EchoText(s) +
                       "\" is not a reference (use \"@id\", \"./child\" or \"/Root/path\")");
      return nullptr;
    }
    if (!found) ok = Fail(w, "reference \"" + json_file::EchoText(s) + "\" points to nothing");
    return found;
  }

  // An empty reference is passed on as kind None with a true result, which tells it apart from a
  // failure.
  bool ResolveValue(const Json& v, FieldKind kind, const PendingRef& p, const Where& w,
                    FieldValue& out) {
    out = FieldValue{};
    out.kind = kind;
    bool ok = true;
    if (kind == FieldKind::Object) {
      out.object = ResolveObject(v, p, w, ok);
      if (!out.object) out.kind = ok ? FieldKind::None : kind;
      return ok;
    }
    // A component reference names an object; the component of the field's type is found on it.
    SceneObject* o = ResolveObject(v, p, w, ok);
    if (!ok) return false;
    if (!o) {
      out.kind = FieldKind::None;
      return true;
    }
    Component* c = p.field->findComponent ? p.field->findComponent(*o) : nullptr;
    // The object exists but lacks the wanted component, or the field has no lookup function; both
    // are errors, unlike a null reference.
    if (!c) return Fail(w, "\"" + o->path() + "\" has no component of the field's type");
    out.component = c;
    return true;
  }

  bool ResolvePending() {
    // Queue order matters. A template's own references are queued before the overrides of its
    // instance, so when both set the same field the override is written last and wins.
    for (auto& p : pending_) {
      if (failed()) return false;
      FieldValue fv;
      if (p.field->kind == FieldKind::List) {
        if (!p.value.is_array()) return Fail(p.where, "expected a list of references");
        fv.kind = FieldKind::List;
        for (size_t i = 0; i < p.value.size(); ++i) {
          Where w = p.where;
          w.field += "[" + std::to_string(i) + "]";
          FieldValue e;
          if (!ResolveValue(p.value[i], p.field->element, p, w, e)) return false;
          // Gives each entry of the list the same kind, so the setter sees a uniform list. A null
          // in a single field keeps kind None.
          if (e.kind == FieldKind::None) e.kind = p.field->element;  // an empty entry
          fv.list.push_back(e);
        }
      } else if (!ResolveValue(p.value, p.field->kind, p, p.where, fv)) {
        return false;
      }
      if (!p.field->set(*p.component, fv))
        return Fail(p.where, "the referenced object does not fit this field");
    }
    return !failed();
  }

  const std::vector<SceneObject*>& survivors() const { return survivors_; }

 private:
  World& world_;
  const Registry& registry_;
  std::string error_;
  std::vector<SceneObject*> staged_;
  std::vector<SceneObject*> survivors_;
  std::vector<PendingRef> pending_;
  // Keeps the scopes of template instances alive until the Builder goes; the outermost scope
  // belongs to the caller.
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::map<std::string, Json> templates_;
  int objectDepth_ = 0;
};

// The common end of a load, run on success and failure alike. The caller's own Scope must still
// exist if anything was queued.
LoadResult Finish(World& world, Builder& b, std::vector<SceneObject*> roots) {
  LoadResult r;
  // References are not resolved once the build has failed, as the tree may be incomplete.
  if (b.failed() || !b.ResolvePending()) {
    r.ok = false;
    r.error = b.error();
    // Removes everything made by this load, finished or not, so pointers to those objects must not
    // be used afterwards. The roots in the result are left unset.
    world.DiscardStaged(b.staged());
    return r;
  }
  r.roots = std::move(roots);
  r.staged = b.staged();
  for (auto* s : b.survivors()) world.DontDestroyOnLoad(*s);
  return r;
}

}  // namespace

LoadResult SceneLoader::StageScene(const std::string& path) {
  std::string why;
  auto text = ReadTextFile(path, why);
  if (!text) {
    LoadResult r;
    r.ok = false;
    // No Builder exists yet, so the line is put together by hand in the same form that Fail
    // produces.
    r.error = path + ": -: -: -: cannot read the file (it " + why + ")";
    return r;
  }
  return StageSceneText(*text, path);
}

LoadResult SceneLoader::StageSceneText(const std::string& text, const std::string& fileName) {
  Builder b(world_);
  Json doc;
  std::vector<SceneObject*> roots;
  if (b.ParseText(text, fileName, doc)) {
    std::string unknown = json_file::UnknownKey(doc, {"objects", "comment"});
    // The overall shape is reported ahead of an unknown key, since without a list of objects the
    // keys say little.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
      b.Fail({fileName, "", "", "objects"}, "a scene file is an object with a list \"objects\"");
    } else if (!unknown.empty()) {
      b.Fail({fileName, "", "", json_file::EchoText(unknown)},
             "unknown key of a scene file (it holds \"objects\" and \"comment\")");
    } else {
      Scope scope;
      scope.file = fileName;
      for (auto& o : doc["objects"]) {
        SceneObject* root = b.BuildObject(o, nullptr, scope, "");
        // Null means the error is already recorded; the remaining objects are skipped and Finish
        // discards those built so far.
        if (!root) break;
        roots.push_back(root);
      }
      // References resolve while the scope is alive.
      return Finish(world_, b, roots);
    }
  }
  // Reached when the text did not parse or has the wrong shape. Nothing was built or queued by
  // then, so no scope is needed and Finish only passes on the error.
  return Finish(world_, b, roots);
}

// Builds a template as a tree of its own, with no scene around it, so its "@id" references see
// only ids from the template and those nested in its chain of scopes.
LoadResult SceneLoader::LoadTemplate(const std::string& name) {
  Builder b(world_);
  std::string file;
  LoadResult r;
  // No file asks for this template, so "templates" and the name stand in as the place of the
  // error.
  const Json* j = b.TemplateJson(name, {"templates", json_file::EchoText(name), "", ""}, file);
  if (!j) return Finish(world_, b, {});
  std::string cycle;
  // When entering fails there is nothing to leave, so this branch returns without LeaveTemplate.
  if (!world_.scenes().EnterTemplate(file, cycle)) {
    b.Fail({file, "", "", "template"}, cycle);
    return Finish(world_, b, {});
  }
  Scope scope;
  scope.file = file;
  SceneObject* root = b.BuildObject(*j, nullptr, scope, "");
  // References to other template assets load those while this one is still being loaded, so a
  // template that refers back to itself, directly or around a loop, is named as a cycle.
  r = Finish(world_, b, root ? std::vector<SceneObject*>{root} : std::vector<SceneObject*>{});
  // Runs for a failed load too; otherwise the template would still count as being loaded.
  world_.scenes().LeaveTemplate();
  // On success `root` is not null, because BuildObject returns null only after an error was
  // recorded. On failure it may point to an object that was already discarded.
  if (r.ok) world_.KeepAsAsset(*root);
  return r;
}

}  // namespace ka
