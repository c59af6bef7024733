/*
 * Computes the scale of a screen and the pixel rectangles of the objects laid out in it, and
 * registers enabled canvases with the world's UiSystem. ScaleFactor turns a window size into one
 * factor, and UiRect::Compute applies such a factor to offsets and sizes given in reference
 * pixels. UiScreen only switches its own object on and off.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/ui/ui_system.h"

namespace ka {

float Canvas::ScaleFactor(Vec2 screen) const {
  // A zero or negative size has no usable logarithm, so the scale falls back to 1.
  if (ReferenceResolution.x <= 0 || ReferenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1.0f;
  // Blending in log space keeps the scale symmetric: a window twice as wide and half as high as
  // the reference gives 1 at a match of 0.5.
  float w = std::log2(screen.x / ReferenceResolution.x);
  float h = std::log2(screen.y / ReferenceResolution.y);
  // For a 1920x1080 reference, a 3840x1080 window gives w = 1 and h = 0; a match of 0.5 blends
  // them to 0.5, and 2^0.5 is a scale of about 1.41.
  return std::exp2(math::Lerp(w, h, math::Clamp01(MatchWidthOrHeight)));
}

void Canvas::Awake() {
  world().ensureSystem<UiSystem>();
}

void Canvas::OnEnable() {
  world().ensureSystem<UiSystem>().AddCanvas(*this);
}

void Canvas::OnDisable() {
  // Looks the system up without creating it, since there is nothing to leave if it does not exist.
  if (auto* ui = world().system<UiSystem>()) ui->RemoveCanvas(*this);
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Field("ReferenceResolution", &Canvas::ReferenceResolution)
      .Field("MatchWidthOrHeight", &Canvas::MatchWidthOrHeight)
      .Field("SortOrder", &Canvas::SortOrder)
      .Field("RenderMode", &Canvas::RenderMode)
      .Field("WorldScale", &Canvas::WorldScale)
      .Field("MaxWorldScale", &Canvas::MaxWorldScale)
      .Field("MinWorldScale", &Canvas::MinWorldScale);
}

void UiScreen::Open() {
  object().SetActive(true);
}

void UiScreen::Close() {
  object().SetActive(false);
}

void UiScreen::Toggle() {
  object().SetActive(!object().activeSelf());
}

void UiScreen::Reflect(TypeBuilder<UiScreen>& t) {
  t.Op("Open", &UiScreen::Open).Op("Close", &UiScreen::Close).Op("Toggle", &UiScreen::Toggle);
}

// One axis as an example: parent 0 to 1000, both anchors and pivot 0.5, Size 100, Offset 20, scale
// 2. The span is 0, the size 200 and the pivot lands at 540, so the result runs from 440 to 640.
// With anchors 0 and 1, a Size of -40 at scale 1 leaves a margin of 20 on each side.
UiRectPx UiRect::Compute(const UiRectPx& parent, float scale) const {
  Vec2 a0 = parent.At(AnchorMin);
  Vec2 a1 = parent.At(AnchorMax);
  Vec2 span = a1 - a0;
  Vec2 size{span.x + Size.x * scale, span.y + Size.y * scale};
  Vec2 pivotAt{a0.x + span.x * Pivot.x + Offset.x * scale,
               a0.y + span.y * Pivot.y + Offset.y * scale};
  UiRectPx r;
  r.min = {pivotAt.x - size.x * Pivot.x, pivotAt.y - size.y * Pivot.y};
  r.max = r.min + size;
  return r;
}

void UiRect::Reflect(TypeBuilder<UiRect>& t) {
  t.Field("AnchorMin", &UiRect::AnchorMin)
      .Field("AnchorMax", &UiRect::AnchorMax)
      .Field("Pivot", &UiRect::Pivot)
      .Field("Offset", &UiRect::Offset)
      .Field("Size", &UiRect::Size);
}

}  // namespace ka
