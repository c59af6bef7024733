#pragma once
// References that can die: a Ref reads as empty once its target object or component is removed.
#include <memory>
#include <type_traits>

namespace ka {

class SceneObject;
class Component;

/// Shared by a target and every Ref to it; cleared when the target is removed.
struct LifeToken {
  SceneObject* object = nullptr;
  Component* component = nullptr;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : token_(target ? target->lifeToken() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    if (!token_) return nullptr;
    if constexpr (std::is_base_of_v<SceneObject, T> || std::is_same_v<SceneObject, T>) {
      return static_cast<T*>(token_->object);
    } else {
      return static_cast<T*>(token_->component);
    }
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { token_.reset(); }

 private:
  std::shared_ptr<LifeToken> token_;
};

}  // namespace ka
