#pragma once
// A number beside a bar: shows an Image's fill amount times Scale, rounded, in the Text of its
// own object (the HUD's health and stamina figures). Runs after every Update, so it shows the
// fill the bar's owner set this frame.
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;
class Image;

class FillText : public Component {
 public:
  /// The bar whose fill is shown; none: the text is left alone.
  Ref<Image> Source;
  /// The figure a full bar shows (100: health and stamina in points).
  float Scale = 100;

  void LateUpdate() override;
  static void Reflect(TypeBuilder<FillText>& t);

 private:
  int shown_ = -1;
};

}  // namespace ka
