#pragma once
#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/data/registry.h"

namespace ka {

/// On each ragdoll bone of a model (beside its body and collider): the fighter it belongs to.
class Ragdoll : public Component {
 public:
  Ref<SceneObject> RootController;
  static void Reflect(TypeBuilder<Ragdoll>& t) {
    t.Field("RootController", &Ragdoll::RootController);
  }
};

}  // namespace ka
