// The UI system's world-space part: canvases and texts placed in the 3D view. Each is projected
// through the main camera once per layout and drawn as screen UI at that place, scaled by its
// distance, so it always faces the camera and uses the same font atlas as every other text.
#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/world_label.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace ka {

namespace {

struct Projected {
  Vec2 at;         ///< UI space (origin bottom-left)
  float depth;     ///< along the camera's forward, metres
  float perMetre;  ///< screen pixels one metre covers at that depth
};

bool Project(const Camera& cam, Vec2 screen, Vec3 world, Projected& out) {
  Vec3 s = cam.WorldToScreenPoint(world, screen);
  if (!(s.z > std::max(cam.Near, 0.05f))) return false;
  float vertical = cam.VerticalFieldOfView(screen.x / screen.y);
  out.at = {s.x, screen.y - s.y};
  out.depth = s.z;
  out.perMetre = screen.y / (2 * std::tan(vertical * 0.5f * kDeg2Rad) * s.z);
  return std::isfinite(out.perMetre);
}

}  // namespace

void UiSystem::LayoutWorldCanvases(std::vector<Canvas*>& roots) {
  auto isWorld = [](Canvas* c) { return c->worldSpace(); };
  if (std::none_of(roots.begin(), roots.end(), isWorld)) return;
  std::vector<std::pair<Canvas*, Projected>> placed;
  auto* rs = world_.system<RenderSystem>();
  Camera* cam = rs ? rs->MainCamera() : nullptr;
  if (cam && screen_.x > 0 && screen_.y > 0) {
    for (Canvas* c : roots) {
      if (!c->worldSpace()) continue;
      Projected p;
      if (Project(*cam, screen_, c->object().position(), p)) placed.emplace_back(c, p);
    }
  }
  std::erase_if(roots, isWorld);
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.second.depth > b.second.depth; });
  for (auto& [c, p] : placed) {
    float most = std::max(0.0f, c->MaxWorldScale);
    float scale = std::clamp(c->WorldScale * p.perMetre, std::min(c->MinWorldScale, most), most);
    Vec2 half = c->ReferenceResolution * (0.5f * scale);
    UiRectPx rect{p.at - half, p.at + half};
    if (scale <= 0.01f || rect.max.x < 0 || rect.max.y < 0 || rect.min.x > screen_.x ||
        rect.min.y > screen_.y)
      continue;
    size_t first = nodes_.size();
    Visit(c->object(), rect, scale);
    for (size_t i = first; i < nodes_.size(); ++i) nodes_[i].inWorld = true;
  }
}

void UiSystem::DrawWorldTexts() {
  auto* rs = world_.system<RenderSystem>();
  if (!rs || !rs->settings().worldTextByUi) return;
  Camera* cam = rs->MainCamera();
  if (!cam || screen_.x <= 0 || screen_.y <= 0) return;
  // A capital letter is about 0.7 of the font's size.
  constexpr float kCapHeight = 0.7f;
  for (WorldText* t : rs->worldTexts()) {
    if (!t->isActiveAndEnabled() || t->Text.empty()) continue;
    Projected p;
    if (!Project(*cam, screen_, t->object().position(), p)) continue;
    float size = std::min(t->Size * p.perMetre / kCapHeight, 240.0f);
    if (size < 4) continue;
    float width = size * static_cast<float>(t->Text.size()) + size;
    UiRectPx r{{p.at.x - width * 0.5f, p.at.y - size}, {p.at.x + width * 0.5f, p.at.y + size}};
    if (r.max.x < 0 || r.max.y < 0 || r.min.x > screen_.x || r.min.y > screen_.y) continue;
    if (t->Outline) {
      float o = std::max(1.0f, size * 0.06f);
      const Vec2 offsets[] = {{-o, 0}, {o, 0}, {0, -o}, {0, o}};
      for (Vec2 d : offsets)
        draw_.Text({r.min + d, r.max + d}, t->Text, size, TextAlign::MiddleCenter,
                   {0.05f, 0.05f, 0.08f, 0.85f * t->Color.a});
    }
    draw_.Text(r, t->Text, size, TextAlign::MiddleCenter, t->Color);
  }
}

}  // namespace ka
