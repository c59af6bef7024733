#pragma once
// A water surface: a living fighter's hip bone entering it splashes. AI waypoints inside the water
// are switched off while they are in it. The water neither harms nor slows anybody.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;

class WaterTrigger : public Component {
 public:
  /// The splash effect template.
  Ref<SceneObject> Splash;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  static void Reflect(TypeBuilder<WaterTrigger>& t);

 private:
  void SwitchCheckpoint(Collider& other, bool on);
};

}  // namespace ka
