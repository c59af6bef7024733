/*
 * Connects the text and bar components to the renderer and to reflection. Each hands its own
 * pointer to the RenderSystem when enabled and takes it back when disabled; destruction goes
 * through OnDisable too. Nothing is drawn here: the fields are only data for whoever draws them.
 */
#include "platform/render/world_label.h"

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/render/render_system.h"

namespace ka {

void WorldText::Reflect(TypeBuilder<WorldText>& t) {
  t.Field("Text", &WorldText::Text)
      .Field("Color", &WorldText::Color)
      .Field("Size", &WorldText::Size)
      .Field("FaceCamera", &WorldText::FaceCamera)
      .Field("Outline", &WorldText::Outline);
  t.Op("SetText", &WorldText::SetText);
}
void WorldText::OnEnable() {
  // A world may have no RenderSystem; the label then simply goes untracked.
  if (auto* rs = world().system<RenderSystem>()) rs->Track(this);
}
void WorldText::OnDisable() {
  if (auto* rs = world().system<RenderSystem>()) rs->Untrack(this);
}

void WorldBar::Reflect(TypeBuilder<WorldBar>& t) {
  t.Field("Value", &WorldBar::Value)
      .Field("Width", &WorldBar::Width)
      .Field("Height", &WorldBar::Height)
      .Field("FillColor", &WorldBar::FillColor)
      .Field("BackColor", &WorldBar::BackColor)
      .Field("FaceCamera", &WorldBar::FaceCamera);
  t.Op("SetValue", &WorldBar::SetValue);
}
void WorldBar::OnEnable() {
  if (auto* rs = world().system<RenderSystem>()) rs->Track(this);
}
void WorldBar::OnDisable() {
  if (auto* rs = world().system<RenderSystem>()) rs->Untrack(this);
}

}  // namespace ka
