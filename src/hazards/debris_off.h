#pragma once
// A piece of a broken prop: it removes itself a few seconds after the break.
#include "platform/core/component.h"

namespace ka {

template <class T>
class TypeBuilder;

class DebrisOff : public Component {
 public:
  /// Seconds until the piece is removed; 0 draws a lifetime between 2 and 5 seconds.
  float TimeToDest = 0;

  void Start() override;

  static void Reflect(TypeBuilder<DebrisOff>& t);
};

}  // namespace ka
