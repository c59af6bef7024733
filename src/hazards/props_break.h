#pragma once
// Fixed breakable scenery (fences, vases): swaps itself for its broken version when a flying prop,
// a blast or, if so set, a fighter's blow reaches it.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;

class Props_Break : public Component {
 public:
  /// The broken version, an inactive child until the break.
  Ref<SceneObject> BreakedProp;
  /// A fighter's hit box breaks the scenery too.
  bool BreakByPunch = false;
  /// AI fighters attack the scenery while it is inside their trigger.
  bool NeedBreak = false;

  void OnTriggerEnter(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;
  /// Breaks the scenery now (at most once).
  void BreakProp();

  bool broken() const { return broken_; }

  static void Reflect(TypeBuilder<Props_Break>& t);

 private:
  bool broken_ = false;
};

}  // namespace ka
