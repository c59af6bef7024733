#pragma once
// Keeps every fighter frozen while the start countdown runs and releases them when it ends.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;
class GameManager;

class StartTimer : public Component {
 public:
  Ref<GameManager> Manager;

  void Awake() override;
  void Start() override;

  void StopCharacters();
  /// Called by the level's countdown when it ends.
  void StartCharacter();

  static void Reflect(TypeBuilder<StartTimer>& t);
};

}  // namespace ka
