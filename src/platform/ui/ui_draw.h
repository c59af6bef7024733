#pragma once
// The UI's own list of drawing commands for one frame. Widgets fill it in draw order; the window
// mode replays it into Dear ImGui draw lists, and headless runs keep it as plain data (tests look
// at it, benchmarks measure building it). Coordinates are UI space: pixels, origin bottom-left.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace ka {

/// An axis-aligned rectangle in UI space.
struct UiRectPx {
  Vec2 min, max;
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  bool Contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  /// Point at fractions (0..1) of the rectangle, (0, 0) being the bottom-left corner.
  Vec2 At(Vec2 f) const { return {min.x + f.x * width(), min.y + f.y * height()}; }
  UiRectPx Intersect(const UiRectPx& o) const;
  bool operator==(const UiRectPx&) const = default;
};

enum class TextAlign : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

enum class UiPrim : uint8_t {
  Rect,      ///< filled rectangle a..b with `rounding`
  Circle,    ///< filled disc at a, `radius`
  Ring,      ///< circle outline at a, `radius`, `thickness`
  Pie,       ///< filled sector at a, `radius`, from angle0 to angle1 (radians, clockwise from up)
  Arc,       ///< stroked sector edge at a, `radius`, `thickness`, angle0..angle1
  Triangle,  ///< filled a, b, c
  Quad,      ///< filled convex a, b, c, d
  Line,      ///< a to b, `thickness`
  Text,      ///< text laid into the rectangle a..b with `align` and `fontSize`
  Fan,       ///< filled outline points (range in points()) that all see the centre a
};

struct UiDrawCmd {
  UiPrim kind = UiPrim::Rect;
  TextAlign align = TextAlign::MiddleCenter;
  Color color;
  Vec2 a, b, c, d;
  float radius = 0, thickness = 0, rounding = 0;
  float angle0 = 0, angle1 = 0;
  float fontSize = 0;
  uint32_t textBegin = 0, textEnd = 0;  ///< range in textBytes(), or in points() for a Fan
  UiRectPx clip;                        ///< drawing is limited to this rectangle
};

class UiDrawList {
 public:
  /// Starts a frame; keeps the capacity so that steady frames do not allocate.
  void Clear(Vec2 screenSize);
  Vec2 screenSize() const { return screen_; }

  void PushClip(const UiRectPx& r);
  void PopClip();
  const UiRectPx& clip() const { return clips_.back(); }

  void Rect(const UiRectPx& r, Color c, float rounding = 0);
  void Circle(Vec2 center, float radius, Color c);
  void Ring(Vec2 center, float radius, float thickness, Color c);
  void Pie(Vec2 center, float radius, float angle0, float angle1, Color c);
  void Arc(Vec2 center, float radius, float thickness, float angle0, float angle1, Color c);
  void Triangle(Vec2 a, Vec2 b, Vec2 c, Color col);
  void Quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color col);
  void Line(Vec2 a, Vec2 b, float thickness, Color c);
  void Text(const UiRectPx& r, std::string_view text, float fontSize, TextAlign align, Color c);
  /// A shape every point of which sees `center` (a star): filled without seams between its parts.
  void Fan(Vec2 center, const Vec2* outline, size_t count, Color c);

  const std::vector<UiDrawCmd>& commands() const { return cmds_; }
  std::string_view TextOf(const UiDrawCmd& c) const {
    return std::string_view(text_).substr(c.textBegin, c.textEnd - c.textBegin);
  }
  const std::string& textBytes() const { return text_; }
  const std::vector<Vec2>& points() const { return points_; }

 private:
  UiDrawCmd& Push(UiPrim kind, Color c);
  std::vector<UiDrawCmd> cmds_;
  std::vector<UiRectPx> clips_;
  std::string text_;
  std::vector<Vec2> points_;
  Vec2 screen_;
};

}  // namespace ka
