#pragma once
// Removes its object a set time after it starts: the footstep and landing sounds that the
// locomotion controller spawns are never removed by the controller itself.
#include "platform/core/component.h"

namespace ka {

template <class T>
class TypeBuilder;

class RemoveAfter : public Component {
 public:
  /// Seconds of game time from the start until the object is removed.
  float Seconds = 1;
  void Start() override;
  static void Reflect(TypeBuilder<RemoveAfter>& t);
};

}  // namespace ka
