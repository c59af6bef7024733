#pragma once
// The component registry: for each component type its name, factory, designer fields and the
// operations that scene data (buttons, animation events) call by name.
//
//   void Player::Reflect(TypeBuilder<Player>& t) {
//     t.Field("HP", &Player::HP).Field("Characters", &Player::Characters);
//     t.Op("Punch", &Player::Punch).Op("OnFootstep", &Player::OnFootstep);  // void(float)
//   }
//   registry.Add<Player>("Player");
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/data/field_value.h"

namespace ka {

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::None;
  FieldKind element = FieldKind::None;  ///< for lists
  /// For component references: the component of the right type on an object, or nullptr.
  std::function<Component*(SceneObject&)> findComponent;
  std::string componentType;  ///< for messages
  /// Writes a value of the field's kind; false when the value does not fit (wrong kind or type).
  std::function<bool(Component&, const FieldValue&)> set;
  std::function<FieldValue(const Component&)> get;
};

struct OpInfo {
  std::string name;
  FieldKind arg = FieldKind::None;  ///< None: no argument
  std::function<void(Component&, const FieldValue*)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type = std::type_index(typeid(void));
  unsigned hooks = 0;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  const FieldInfo* FindField(std::string_view n) const;
  const OpInfo* FindOp(std::string_view n) const;
};

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};

template <class M>
constexpr FieldKind KindOf() {
  if constexpr (std::is_same_v<M, bool>)
    return FieldKind::Bool;
  else if constexpr (std::is_integral_v<M> || std::is_enum_v<M>)
    return FieldKind::Int;
  else if constexpr (std::is_floating_point_v<M>)
    return FieldKind::Float;
  else if constexpr (std::is_same_v<M, std::string>)
    return FieldKind::String;
  else if constexpr (std::is_same_v<M, Vec2>)
    return FieldKind::Vec2;
  else if constexpr (std::is_same_v<M, Vec3>)
    return FieldKind::Vec3;
  else if constexpr (std::is_same_v<M, Quat>)
    return FieldKind::Quat;
  else if constexpr (std::is_same_v<M, Color>)
    return FieldKind::Color;
  else if constexpr (IsRef<M>::value) {
    if constexpr (std::is_same_v<typename IsRef<M>::Target, SceneObject>)
      return FieldKind::Object;
    else
      return FieldKind::Component;
  } else if constexpr (IsVector<M>::value)
    return FieldKind::List;
  else
    static_assert(sizeof(M) == 0, "unsupported designer field type");
}

/// Converts between a member value and a FieldValue; false when the value does not fit.
template <class M>
bool Store(M& m, const FieldValue& v) {
  constexpr FieldKind k = KindOf<M>();
  if constexpr (k == FieldKind::List) {
    if (v.kind != FieldKind::List) return false;
    M out;
    out.reserve(v.list.size());
    for (auto& e : v.list) {
      typename IsVector<M>::Element x{};
      if (!Store(x, e)) return false;
      out.push_back(std::move(x));
    }
    m = std::move(out);
    return true;
  } else if constexpr (k == FieldKind::Bool) {
    if (v.kind != FieldKind::Bool) return false;
    m = v.b;
    return true;
  } else if constexpr (k == FieldKind::Int) {
    if (v.kind != FieldKind::Int) return false;
    // A value the member cannot hold is refused rather than wrapped (4294967301 is not 5).
    using Num = typename std::conditional_t<std::is_enum_v<M>, std::underlying_type<M>,
                                            std::type_identity<M>>::type;
    if constexpr (std::is_signed_v<Num>) {
      if (v.i < static_cast<int64_t>(std::numeric_limits<Num>::min()) ||
          v.i > static_cast<int64_t>(std::numeric_limits<Num>::max()))
        return false;
    } else {
      if (v.i < 0 || static_cast<uint64_t>(v.i) > uint64_t{std::numeric_limits<Num>::max()})
        return false;
    }
    m = static_cast<M>(v.i);
    return true;
  } else if constexpr (k == FieldKind::Float) {
    if (v.kind == FieldKind::Float)
      m = static_cast<M>(v.f);
    else if (v.kind == FieldKind::Int)
      m = static_cast<M>(v.i);
    else
      return false;
    return true;
  } else if constexpr (k == FieldKind::String) {
    if (v.kind != FieldKind::String) return false;
    m = v.s;
    return true;
  } else if constexpr (k == FieldKind::Vec2) {
    if (v.kind != FieldKind::Vec2) return false;
    m = Vec2{v.v.x, v.v.y};
    return true;
  } else if constexpr (k == FieldKind::Vec3) {
    if (v.kind != FieldKind::Vec3) return false;
    m = Vec3{v.v.x, v.v.y, v.v.z};
    return true;
  } else if constexpr (k == FieldKind::Quat) {
    if (v.kind != FieldKind::Quat) return false;
    m = Quat{v.v.x, v.v.y, v.v.z, v.v.w};
    return true;
  } else if constexpr (k == FieldKind::Color) {
    if (v.kind != FieldKind::Color) return false;
    m = Color{v.v.x, v.v.y, v.v.z, v.v.w};
    return true;
  } else if constexpr (k == FieldKind::Object) {
    if (v.kind == FieldKind::None) {
      m = nullptr;
      return true;
    }
    if (v.kind != FieldKind::Object) return false;
    m = v.object;
    return true;
  } else {
    using T = typename IsRef<M>::Target;
    if (v.kind == FieldKind::None) {
      m = nullptr;
      return true;
    }
    if (v.kind != FieldKind::Component) return false;
    if (!v.component) {
      m = nullptr;
      return true;
    }
    auto* t = dynamic_cast<T*>(v.component);
    if (!t) return false;
    m = t;
    return true;
  }
}

template <class M>
FieldValue Load(const M& m) {
  constexpr FieldKind k = KindOf<M>();
  FieldValue v;
  v.kind = k;
  if constexpr (k == FieldKind::List) {
    for (const auto& e : m) v.list.push_back(Load<typename IsVector<M>::Element>(e));
  } else if constexpr (k == FieldKind::Bool)
    v.b = m;
  else if constexpr (k == FieldKind::Int)
    v.i = static_cast<int64_t>(m);
  else if constexpr (k == FieldKind::Float)
    v.f = m;
  else if constexpr (k == FieldKind::String)
    v.s = m;
  else if constexpr (k == FieldKind::Vec2)
    v.v = {m.x, m.y, 0, 0};
  else if constexpr (k == FieldKind::Vec3)
    v.v = {m.x, m.y, m.z, 0};
  else if constexpr (k == FieldKind::Quat)
    v.v = {m.x, m.y, m.z, m.w};
  else if constexpr (k == FieldKind::Color)
    v.v = {m.r, m.g, m.b, m.a};
  else if constexpr (k == FieldKind::Object)
    v.object = m.get();
  else
    v.component = m.get();
  return v;
}

template <class M>
constexpr FieldKind ElementKindOf() {
  if constexpr (IsVector<M>::value)
    return KindOf<typename IsVector<M>::Element>();
  else
    return FieldKind::None;
}

template <class M>
struct ElementOr {
  using Type = M;
};
template <class T, class A>
struct ElementOr<std::vector<T, A>> {
  using Type = T;
};

template <class M>
std::function<Component*(SceneObject&)> ComponentFinder() {
  using E = typename ElementOr<M>::Type;
  if constexpr (IsRef<E>::value) {
    using T = typename IsRef<E>::Target;
    if constexpr (!std::is_same_v<T, SceneObject>) {
      return [](SceneObject& o) -> Component* { return o.GetComponent<T>(); };
    } else {
      return {};
    }
  } else {
    return {};
  }
}

template <class A>
constexpr FieldKind ArgKindOf() {
  using D = std::decay_t<A>;
  return KindOf<D>();
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// A designer field; the member may belong to a base class of T.
  template <class M, class B>
  TypeBuilder& Field(std::string name, M B::*member) {
    static_assert(std::is_base_of_v<B, T>, "the field must be a member of T or of a base of T");
    FieldInfo f;
    f.name = std::move(name);
    f.kind = detail::KindOf<M>();
    f.element = detail::ElementKindOf<M>();
    f.findComponent = detail::ComponentFinder<M>();
    f.set = [member](Component& c, const FieldValue& v) {
      return detail::Store(static_cast<T&>(c).*member, v);
    };
    f.get = [member](const Component& c) { return detail::Load(static_cast<const T&>(c).*member); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// An operation with no argument; when an animation event or a button passes one, it is ignored.
  TypeBuilder& Op(std::string name, void (T::*fn)()) {
    info_.ops.push_back({std::move(name), FieldKind::None,
                         [fn](Component& c, const FieldValue*) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  /// An operation with one argument (bool, int, float or string).
  template <class A>
  TypeBuilder& Op(std::string name, void (T::*fn)(A)) {
    using D = std::decay_t<A>;
    info_.ops.push_back(
        {std::move(name), detail::ArgKindOf<A>(), [fn](Component& c, const FieldValue* v) {
           D arg{};
           if (v) detail::Store(arg, *v);
           (static_cast<T&>(c).*fn)(arg);
         }});
    return *this;
  }

  /// Takes over the fields and operations already registered for a base type.
  TypeBuilder& Inherit(const TypeInfo& base) {
    info_.fields.insert(info_.fields.begin(), base.fields.begin(), base.fields.end());
    info_.ops.insert(info_.ops.begin(), base.ops.begin(), base.ops.end());
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T>
concept Reflectable = requires(TypeBuilder<T>& b) {
  T::Reflect(b);
};

class Registry {
 public:
  /// Registers T under `name`, calling T::Reflect(builder) when T has one.
  template <class T>
  TypeBuilder<T> Add(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = std::type_index(typeid(T));
    info->hooks = HookMaskOf<T>();
    if constexpr (std::is_default_constructible_v<T>) {
      info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    TypeInfo& ref = *info;
    Insert(std::move(info));
    TypeBuilder<T> b(ref);
    if constexpr (Reflectable<T>) T::Reflect(b);
    return b;
  }

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  /// The registered type of a live component (by its dynamic type).
  const TypeInfo* TypeOf(const Component& c) const;
  std::vector<const TypeInfo*> All() const;

  /// Calls operation `op` on `c`; false when its type has no such operation.
  bool Invoke(Component& c, std::string_view op, const FieldValue* arg = nullptr) const;
  /// Calls `op` on every component of the object that has it (enabled or not), in order; returns
  /// how many were called.
  int InvokeOnObject(SceneObject& o, std::string_view op, const FieldValue* arg = nullptr) const;
  /// Whether any registered type has an operation of that name.
  bool HasOperation(std::string_view op) const;

 private:
  void Insert(std::unique_ptr<TypeInfo> info);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::map<std::string, TypeInfo*, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

/// The engine's own component types (none yet beyond what modules add).
void RegisterEngineTypes(Registry& registry);

}  // namespace ka
