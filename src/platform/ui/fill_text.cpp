/*
 * Shows an image's fill as a whole number in the Text beside it, rewriting the text only when the
 * number changes.
 */
#include "platform/ui/fill_text.h"

#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/data/registry.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace ka {

void FillText::LateUpdate() {
  Image* source = Source.get();
  if (!source) return;
  // Rounds up after taking off 0.001, so float noise such as 50.0001 stays 50 while 0.4 becomes 1.
  // A non-finite value becomes 0 because it cannot be cast to int.
  float value = source->FillAmount * Scale;
  // A bar with anything left never reads 0.
  int n = std::isfinite(value) ? static_cast<int>(std::ceil(value - 0.001f)) : 0;
  if (n == shown_) return;
  // shown_ is updated only once a Text took the number, so a missing Text is retried next frame.
  if (auto* text = object().GetComponent<Text>()) {
    text->SetText(std::to_string(n));
    shown_ = n;
  }
}

void FillText::Reflect(TypeBuilder<FillText>& t) {
  t.Field("Source", &FillText::Source).Field("Scale", &FillText::Scale);
}

}  // namespace ka
