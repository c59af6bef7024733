#pragma once
#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/data/registry.h"

namespace ka {

/// On each character model: where held objects sit and the point AI fighters aim at.
class CharacterInit : public Component {
 public:
  Ref<SceneObject> GrabPoint;
  Ref<SceneObject> TargetForEnemy;
  static void Reflect(TypeBuilder<CharacterInit>& t) {
    t.Field("GrabPoint", &CharacterInit::GrabPoint)
        .Field("TargetForEnemy", &CharacterInit::TargetForEnemy);
  }
};

}  // namespace ka
