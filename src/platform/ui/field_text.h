#pragma once
// Shows a field of a component on another object in the Text of its own object, every frame
// after Update: "Heartbeat.Beats" of the clock as "Beats: 3". For displays that no component
// of the game feeds (the demo scene's heartbeat, debugging screens).
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;

class FieldText : public Component {
 public:
  Ref<SceneObject> Target;
  /// "Type.Field" of a registered component on Target.
  std::string Field;
  /// The text shown; "{0}" is replaced by the field's value.
  std::string Format = "{0}";

  void LateUpdate() override;
  static void Reflect(TypeBuilder<FieldText>& t);

 private:
  bool warned_ = false;
};

}  // namespace ka
