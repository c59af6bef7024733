/*
 * A label that shows its own string or the translation of a text id. While enabled with a known id
 * it is subscribed to LocalisationService, whose callback copies the current translation into
 * Value, the string that Draw shows. Alignment and LocalisedId may be written directly, so Draw
 * compares them with the copies last parsed and catches up first.
 */
#include "platform/ui/text.h"

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/locale/localisation_service.h"

namespace ka {

void Text::Awake() {
  if (!ParseTextAlign(Alignment, align_))
    DataError("Alignment", "unknown alignment \"" + Alignment +
                               "\" (expected UpperLeft, UpperCenter, UpperRight, MiddleLeft, "
                               "MiddleCenter, MiddleRight, LowerLeft, LowerCenter or LowerRight)");
  parsedAlignment_ = Alignment;
}

void Text::SetTextId(const std::string& id) {
  LocalisedId = id;
  // While disabled only the id is stored; OnEnable resolves it.
  if (isActiveAndEnabled()) {
    Unsubscribe();
    Subscribe();
  }
}

void Text::Subscribe() {
  // Noted before the checks, so that an unknown id is reported once and not again by every Draw.
  parsedId_ = LocalisedId;
  textId_ = -1;
  if (LocalisedId.empty()) return;
  auto id = TextIdFromName(LocalisedId);
  if (!id) {
    DataError("TextId", "unknown text id \"" + LocalisedId + "\"");
    return;
  }
  textId_ = static_cast<int>(*id);
  auto& loc = world().ensureSystem<LocalisationService>();
  // The callback holds a bare `this`, so it must not outlive the label; OnDisable ends the
  // subscription.
  subscription_ = loc.Subscribe([this] { RefreshLocalised(); });
  RefreshLocalised();
}

void Text::Unsubscribe() {
  if (subscription_ == 0) return;
  // Looks the service up without creating it: if it is already gone there is nothing to leave.
  if (auto* loc = world().system<LocalisationService>()) loc->Unsubscribe(subscription_);
  subscription_ = 0;
}

void Text::RefreshLocalised() {
  if (textId_ < 0) return;
  if (auto* loc = world().system<LocalisationService>())
    Value = loc->Text(static_cast<TextId>(textId_));
}

void Text::OnEnable() {
  Subscribe();
}

void Text::OnDisable() {
  Unsubscribe();
}

void Text::Draw(UiDrawList& list) {
  if (parsedAlignment_ != Alignment) {
    parsedAlignment_ = Alignment;
    if (!ParseTextAlign(Alignment, align_))
      DataError("Alignment", "unknown alignment \"" + Alignment + "\"");
  }
  // An id written straight into the field (by a binding or by code) takes effect here.
  if (parsedId_ != LocalisedId) {
    Unsubscribe();
    Subscribe();
  }
  if (Value.empty()) return;
  float size = FontSize * uiScale();
  if (OutlineColor.a > 0) {
    float o = std::max(1.0f, size * 0.06f);
    // The outline is the same text drawn four more times underneath, shifted to each side: 1.92
    // pixels at size 32, and never less than one.
    const Vec2 offsets[] = {{-o, 0}, {o, 0}, {0, -o}, {0, o}};
    for (Vec2 d : offsets) {
      UiRectPx r{screenRect().min + d, screenRect().max + d};
      list.Text(r, Value, size, align_, OutlineColor);
    }
  }
  list.Text(screenRect(), Value, size, align_, Color);
}

void Text::Reflect(TypeBuilder<Text>& t) {
  t.Field("Text", &Text::Value)
      .Field("FontSize", &Text::FontSize)
      .Field("Color", &Text::Color)
      .Field("Alignment", &Text::Alignment)
      .Field("TextId", &Text::LocalisedId)
      .Field("OutlineColor", &Text::OutlineColor)
      .Field("RaycastTarget", &Text::RaycastTarget);
  t.Op("SetText", &Text::SetText).Op("SetTextId", &Text::SetTextId);
}

}  // namespace ka
