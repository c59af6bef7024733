#pragma once
// The grab trigger in front of a fighter: it remembers the grabbable object in reach and, in touch
// mode, shows the use button exactly while one is there.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;
class Player;

class GrabZone : public Component {
 public:
  /// The grabbable object currently in the zone, or none.
  Ref<SceneObject> Projectile;
  /// The fighter the zone belongs to.
  Ref<Player> player;

  void Start() override;
  void FixedUpdate() override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  static void Reflect(TypeBuilder<GrabZone>& t);

 private:
  void ShowUseButton(bool on);
  bool stayedLastStep_ = false;
};

}  // namespace ka
