#pragma once
// A vehicle's kill zone: any fighter it touches is knocked out at once and thrown along the
// vehicle's heading. The vehicle's movement is its `CarLoopMover`.
#include "platform/core/component.h"

namespace ka {

template <class T>
class TypeBuilder;

class CarHit : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;

  static void Reflect(TypeBuilder<CarHit>& t);
};

}  // namespace ka
