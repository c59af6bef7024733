#pragma once
// A medkit pick-up: a fighter touching it heals (through its own trigger step), and the medkit
// hides, plays its heal sound and comes back `TimeToRespawn` seconds later.
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ka {

template <class T>
class TypeBuilder;
class SoundSource;

class Items : public Component {
 public:
  float TimeToRespawn = 20;
  /// The visible medkit.
  Ref<SceneObject> ItemModel;
  /// Sound recipe played when the medkit is taken; empty: taken silently.
  std::string HealSnd;

  void Start() override;

  /// Takes the medkit; false (and nothing happens) when it is already taken, so that two contacts
  /// in one physics step heal once.
  bool TakeItem();
  void HealSound();
  /// The medkit is there to be taken (its collider is on).
  bool Available() const;

  static void Reflect(TypeBuilder<Items>& t);

 private:
  void TakeItemByName() { TakeItem(); }
  Routine RespawnDelay();
  void SetCollidersEnabled(bool on);

  Ref<SoundSource> m_AudioSource;
};

}  // namespace ka
