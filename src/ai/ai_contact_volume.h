#pragma once
// The AI fighter's contact volume: a trigger on its own child object of the fighter. Contacts of a
// child that carries its own body reach only that child, so this hands them to the brain on the
// fighter. Contacts of the fighter's other colliders (its capsule) never reach the brain.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;
class AICharacterControl;
class Collider;

class AIContactVolume : public Component {
 public:
  /// The brain the contacts go to; empty on the human (its brain is removed at set-up).
  Ref<AICharacterControl> Brain;

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  static void Reflect(TypeBuilder<AIContactVolume>& t);
};

}  // namespace ka
