#include "platform/render/label_text.h"

#include <stb/stb_easy_font.h>

#include <algorithm>
#include <cstring>

namespace ka {

void AppendLabelText(const std::string& text, Vec3 centre, Vec3 right, Vec3 up, float size,
                     Color color, bool outline, std::vector<LabelQuad>& out) {
  if (text.empty() || size <= 0) return;
  std::string clean = text;
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  if (clean.size() > 256) clean.resize(256);
  // About 270 bytes of vertices per character is what the font needs at most.
  std::vector<char> buffer(clean.size() * 300 + 64);
  unsigned char rgba[4] = {255, 255, 255, 255};
  int quads =
      stb_easy_font_print(0, 0, clean.data(), rgba, buffer.data(), static_cast<int>(buffer.size()));
  constexpr float kCapHeight = 7;  // font units from the top of a capital to the baseline
  float unit = size / kCapHeight;
  struct Vtx {
    float x, y, z;
    unsigned char c[4];
  };
  static_assert(sizeof(Vtx) == 16);
  // Centre on the inked extent: the font's own width counts the spacing after the last glyph.
  float inkLeft = 1e30f, inkRight = -1e30f;
  for (int q = 0; q < quads * 4; ++q) {
    Vtx v;
    std::memcpy(&v, buffer.data() + static_cast<size_t>(q) * sizeof(Vtx), sizeof(Vtx));
    inkLeft = std::min(inkLeft, v.x);
    inkRight = std::max(inkRight, v.x);
  }
  if (quads == 0) return;
  float mid = (inkLeft + inkRight) * 0.5f;
  auto toWorld = [&](float x, float y) {
    return centre + right * ((x - mid) * unit) + up * ((kCapHeight * 0.5f - y) * unit);
  };
  auto emit = [&](bool back) {
    for (int q = 0; q < quads; ++q) {
      Vtx v[4];
      std::memcpy(v, buffer.data() + static_cast<size_t>(q) * sizeof(v), sizeof(v));
      float x0 = v[0].x, y0 = v[0].y, x1 = v[2].x, y1 = v[2].y;
      if (back) {
        x0 -= 0.7f, y0 -= 0.7f, x1 += 0.7f, y1 += 0.7f;
      }
      LabelQuad l;
      l.corners[0] = toWorld(x0, y1);
      l.corners[1] = toWorld(x1, y1);
      l.corners[2] = toWorld(x1, y0);
      l.corners[3] = toWorld(x0, y0);
      l.color = back ? Color{0.05f, 0.05f, 0.05f, color.a * 0.85f} : color;
      out.push_back(l);
    }
  };
  if (outline) emit(true);
  emit(false);
}

}  // namespace ka
