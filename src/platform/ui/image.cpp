/*
 * Draws shapes and icons from simple primitives, whole or partly filled. Draw first has Parse turn
 * the Shape and FillMethod strings into enums, then works out the rectangle, colour and line width
 * in screen pixels, and finally clips DrawShape or draws a sector or arc for the fill. DrawShape
 * is static and reads no image state, so other widgets can use it for their own parts.
 */
#include "platform/ui/image.h"

#include <cmath>
#include <string_view>

#include "platform/data/registry.h"

namespace ka {

namespace {

// The position in this table is the enum value: ParseImageShape casts the index to ImageShape.
// Keep the order identical to the enum and add new names to both at the same place.
constexpr std::string_view kShapeNames[] = {
    "Rect",       "RoundedRect", "Circle", "Ring",    "Triangle", "Check",  "Cross", "ArrowLeft",
    "ArrowRight", "Play",        "Pause",  "Star",    "Heart",    "Coin",   "Gear",  "Lock",
    "Fist",       "Boot",        "Flag",   "ArrowUp", "Roll",     "Sprint", "Hand"};
// Indexed like the shape names, so the order must match the FillMethod enum.
constexpr std::string_view kFillNames[] = {"None", "Horizontal", "Vertical", "Radial"};

std::string JoinNames(const std::string_view* names, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (i) s += ", ";
    s += names[i];
  }
  return s;
}

// Scales the colour channels and leaves alpha alone, so a darker shade is no more transparent.
ka::Color Shade(ka::Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

/// Point at angle `a` (radians, clockwise from up) on a circle.
Vec2 OnCircle(Vec2 c, float r, float a) {
  // Sine goes to x and cosine to y, which puts angle 0 at the top and pi/2 at the right.
  return {c.x + std::sin(a) * r, c.y + std::cos(a) * r};
}

}  // namespace

// The match is exact, including case. On failure `out` is left untouched, so the caller has to
// choose the fallback.
bool ParseImageShape(std::string_view name, ImageShape& out) {
  for (size_t i = 0; i < std::size(kShapeNames); ++i)
    if (kShapeNames[i] == name) {
      out = static_cast<ImageShape>(i);
      return true;
    }
  return false;
}

bool ParseFillMethod(std::string_view name, FillMethod& out) {
  for (size_t i = 0; i < std::size(kFillNames); ++i)
    if (kFillNames[i] == name) {
      out = static_cast<FillMethod>(i);
      return true;
    }
  return false;
}

void Image::Awake() {
  Parse();
}

// Runs at Awake and again at each Draw, so a name changed at run time takes effect on the next
// draw. The last parsed strings are kept, which reduces the usual call to two comparisons.
void Image::Parse() {
  if (parsedShape_ != Shape) {
    // Remembered before parsing, so an unknown name is reported once and not on each draw; the
    // image shows a Rect until the name changes.
    parsedShape_ = Shape;
    if (!ParseImageShape(Shape, shape_)) {
      shape_ = ImageShape::Rect;
      DataError("Shape", "unknown shape \"" + Shape +
                             "\" (known: " + JoinNames(kShapeNames, std::size(kShapeNames)) + ")");
    }
  }
  if (parsedFill_ != FillMethod) {
    parsedFill_ = FillMethod;
    if (!ParseFillMethod(FillMethod, fill_)) {
      // The member string FillMethod hides the enum of the same name inside the class, hence the
      // ka:: prefix.
      fill_ = ka::FillMethod::None;
      DataError("FillMethod", "unknown fill method \"" + FillMethod + "\" (known: " +
                                  JoinNames(kFillNames, std::size(kFillNames)) + ")");
    }
  }
}

void Image::DrawShape(UiDrawList& list, ImageShape shape, const UiRectPx& full, ka::Color c,
                      float rounding, float thickness) {
  Vec2 ctr = full.center();
  // Half the shorter side. The icons are built from fractions of it around the centre, with y
  // pointing up, so they scale with the rectangle without being stretched. Rect, RoundedRect and
  // Triangle use the full rectangle instead.
  float h = std::min(full.width(), full.height()) * 0.5f;
  switch (shape) {
    case ImageShape::Rect:
      list.Rect(full, c);
      return;
    case ImageShape::RoundedRect:
      // The radius is capped at half the shorter side: a 100x20 rectangle with a rounding of 12
      // gets 10.
      list.Rect(full, c, std::min(rounding, h));
      return;
    case ImageShape::Circle:
      list.Circle(ctr, h, c);
      return;
    case ImageShape::Ring:
      // The radius is pulled in by half the thickness so that a band centred on it ends at h: with
      // h = 50 and thickness 8 it is 46, covering 42 to 50.
      list.Ring(ctr, h - thickness * 0.5f, thickness, c);
      return;
    case ImageShape::Triangle:
      list.Triangle({full.min.x, full.min.y}, {ctr.x, full.max.y}, {full.max.x, full.min.y}, c);
      return;
    case ImageShape::Check:
      list.Line({ctr.x - 0.65f * h, ctr.y + 0.05f * h}, {ctr.x - 0.15f * h, ctr.y - 0.5f * h},
                thickness, c);
      list.Line({ctr.x - 0.15f * h, ctr.y - 0.5f * h}, {ctr.x + 0.7f * h, ctr.y + 0.55f * h},
                thickness, c);
      return;
    case ImageShape::Cross:
      list.Line({ctr.x - 0.6f * h, ctr.y - 0.6f * h}, {ctr.x + 0.6f * h, ctr.y + 0.6f * h},
                thickness, c);
      list.Line({ctr.x - 0.6f * h, ctr.y + 0.6f * h}, {ctr.x + 0.6f * h, ctr.y - 0.6f * h},
                thickness, c);
      return;
    case ImageShape::ArrowLeft:
    case ImageShape::ArrowRight: {
      // One drawing serves both directions: s mirrors the x offsets, with the tip at -0.75h for
      // left and +0.75h for right.
      float s = shape == ImageShape::ArrowLeft ? 1.0f : -1.0f;
      list.Triangle({ctr.x - s * 0.75f * h, ctr.y}, {ctr.x + s * 0.05f * h, ctr.y + 0.65f * h},
                    {ctr.x + s * 0.05f * h, ctr.y - 0.65f * h}, c);
      float x0 = ctr.x + s * 0.0f, x1 = ctr.x + s * 0.75f * h;
      // For ArrowRight x1 lies left of x0, so min and max put the corners back in order.
      list.Rect({{std::min(x0, x1), ctr.y - 0.22f * h}, {std::max(x0, x1), ctr.y + 0.22f * h}}, c);
      return;
    }
    case ImageShape::Play:
      list.Triangle({ctr.x - 0.5f * h, ctr.y + 0.7f * h}, {ctr.x + 0.7f * h, ctr.y},
                    {ctr.x - 0.5f * h, ctr.y - 0.7f * h}, c);
      return;
    case ImageShape::Pause:
      list.Rect({{ctr.x - 0.55f * h, ctr.y - 0.7f * h}, {ctr.x - 0.15f * h, ctr.y + 0.7f * h}}, c);
      list.Rect({{ctr.x + 0.15f * h, ctr.y - 0.7f * h}, {ctr.x + 0.55f * h, ctr.y + 0.7f * h}}, c);
      return;
    case ImageShape::Star: {
      Vec2 pts[10];
      // Ten points 36 degrees apart, starting at the top; even ones are tips at h, odd ones the
      // notches at 0.42h.
      for (int i = 0; i < 10; ++i)
        pts[i] = OnCircle(ctr, (i % 2 == 0) ? h : h * 0.42f, static_cast<float>(i) * kPi / 5.0f);
      list.Fan(ctr, pts, 10, c);
      return;
    }
    case ImageShape::Heart:
      // The two lobes reach past the centre line (0.46h radius against a 0.42h offset), so no gap
      // opens between them above the triangle.
      list.Circle({ctr.x - 0.42f * h, ctr.y + 0.3f * h}, 0.46f * h, c);
      list.Circle({ctr.x + 0.42f * h, ctr.y + 0.3f * h}, 0.46f * h, c);
      list.Triangle({ctr.x - 0.86f * h, ctr.y + 0.14f * h}, {ctr.x + 0.86f * h, ctr.y + 0.14f * h},
                    {ctr.x, ctr.y - 0.85f * h}, c);
      return;
    case ImageShape::Coin:
      list.Circle(ctr, h, c);
      // The rim and the bar use a 72% shade of the same colour and come after the disc, so that
      // they show on it.
      list.Ring(ctr, h * 0.72f, std::max(1.0f, h * 0.1f), Shade(c, 0.72f));
      list.Rect({{ctr.x - 0.1f * h, ctr.y - 0.42f * h}, {ctr.x + 0.1f * h, ctr.y + 0.42f * h}},
                Shade(c, 0.72f), 0.1f * h);
      return;
    case ImageShape::Gear: {
      list.Ring(ctr, 0.5f * h, 0.32f * h, c);
      for (int i = 0; i < 8; ++i) {
        float a = static_cast<float>(i) * kPi / 4.0f;
        float w = 0.13f;
        // Each tooth starts at 0.6h, inside the ring's band, so it joins without a seam. Its angle
        // narrows from root to tip while the radius grows, which keeps the tooth about 0.19h wide
        // along its length.
        list.Quad(OnCircle(ctr, 0.6f * h, a - w * 1.2f), OnCircle(ctr, 0.95f * h, a - w * 0.75f),
                  OnCircle(ctr, 0.95f * h, a + w * 0.75f), OnCircle(ctr, 0.6f * h, a + w * 1.2f),
                  c);
      }
      return;
    }
    case ImageShape::Lock: {
      float t = 0.17f * h;
      Vec2 top{ctr.x, ctr.y + 0.1f * h};
      // From -pi/2 to pi/2 is the upper half circle. The two legs continue from its ends down to
      // -0.1h, below the body's top edge at 0.05h, so the joint is covered.
      list.Arc(top, 0.38f * h, t, -kPi / 2, kPi / 2, c);
      list.Line({ctr.x - 0.38f * h, top.y}, {ctr.x - 0.38f * h, ctr.y - 0.1f * h}, t, c);
      list.Line({ctr.x + 0.38f * h, top.y}, {ctr.x + 0.38f * h, ctr.y - 0.1f * h}, t, c);
      list.Rect({{ctr.x - 0.62f * h, ctr.y - 0.8f * h}, {ctr.x + 0.62f * h, ctr.y + 0.05f * h}}, c,
                0.12f * h);
      return;
    }
    case ImageShape::Fist: {
      list.Rect({{ctr.x - 0.62f * h, ctr.y - 0.7f * h}, {ctr.x + 0.62f * h, ctr.y + 0.3f * h}}, c,
                0.25f * h);
      for (int i = 0; i < 4; ++i) {
        // Four knuckles centred at -0.47h, -0.16h, 0.15h and 0.46h; their radius of 0.19h exceeds
        // half the spacing, so they overlap into one row.
        float x = ctr.x - 0.47f * h + static_cast<float>(i) * 0.31f * h;
        list.Circle({x, ctr.y + 0.35f * h}, 0.19f * h, c);
      }
      list.Rect({{ctr.x - 0.85f * h, ctr.y - 0.4f * h}, {ctr.x - 0.45f * h, ctr.y + 0.05f * h}}, c,
                0.15f * h);
      return;
    }
    case ImageShape::Boot:
      // The upright part reaches down to -0.5h and the foot starts at -0.35h, so the two overlap.
      list.Rect({{ctr.x - 0.45f * h, ctr.y - 0.5f * h}, {ctr.x + 0.1f * h, ctr.y + 0.8f * h}}, c,
                0.08f * h);
      list.Rect({{ctr.x - 0.45f * h, ctr.y - 0.8f * h}, {ctr.x + 0.75f * h, ctr.y - 0.35f * h}}, c,
                0.2f * h);
      return;
    case ImageShape::Flag:
      list.Line({ctr.x - 0.6f * h, ctr.y - 0.9f * h}, {ctr.x - 0.6f * h, ctr.y + 0.9f * h},
                std::max(1.0f, 0.12f * h), c);
      list.Quad({ctr.x - 0.55f * h, ctr.y + 0.85f * h}, {ctr.x + 0.8f * h, ctr.y + 0.55f * h},
                {ctr.x + 0.8f * h, ctr.y - 0.05f * h}, {ctr.x - 0.55f * h, ctr.y + 0.15f * h}, c);
      return;
    case ImageShape::ArrowUp:
      list.Triangle({ctr.x - 0.7f * h, ctr.y - 0.05f * h}, {ctr.x, ctr.y + 0.8f * h},
                    {ctr.x + 0.7f * h, ctr.y - 0.05f * h}, c);
      list.Rect({{ctr.x - 0.24f * h, ctr.y - 0.8f * h}, {ctr.x + 0.24f * h, ctr.y}}, c);
      return;
    case ImageShape::Roll: {
      // Three quarters of a turn, clockwise, with the head at its end; a ball rolls inside.
      const float r = 0.58f * h, a0 = 0.3f * kPi, a1 = 1.75f * kPi;
      list.Arc(ctr, r, 0.2f * h, a0, a1, c);
      const Vec2 p = OnCircle(ctr, r, a1);
      // `along` is the derivative of OnCircle by the angle, the clockwise direction of travel at
      // the arc's end, and `out` points away from the centre. The arrowhead's tip lies along the
      // first and its base spans the second.
      const Vec2 along{std::cos(a1), -std::sin(a1)}, out{std::sin(a1), std::cos(a1)};
      list.Triangle(p + along * (0.42f * h), p + out * (0.3f * h), p - out * (0.3f * h), c);
      list.Circle(ctr, 0.2f * h, c);
      return;
    }
    case ImageShape::Sprint:
      // Each chevron is 0.75h wide, so these two starts cover -0.7h to 0.7h and the pair is
      // centred. The upper and lower quads share the edge at mid height.
      for (float x0 : {-0.7f, -0.05f}) {
        const float x = ctr.x + x0 * h;
        list.Quad({x, ctr.y + 0.7f * h}, {x + 0.32f * h, ctr.y + 0.7f * h}, {x + 0.75f * h, ctr.y},
                  {x + 0.43f * h, ctr.y}, c);
        list.Quad({x + 0.43f * h, ctr.y}, {x + 0.75f * h, ctr.y}, {x + 0.32f * h, ctr.y - 0.7f * h},
                  {x, ctr.y - 0.7f * h}, c);
      }
      return;
    case ImageShape::Hand: {
      list.Rect({{ctr.x - 0.48f * h, ctr.y - 0.85f * h}, {ctr.x + 0.46f * h, ctr.y + 0.1f * h}}, c,
                0.22f * h);
      const float tops[] = {0.62f, 0.82f, 0.78f, 0.6f};
      for (int i = 0; i < 4; ++i) {
        // Fingers 0.19h wide at steps of 0.245h leave gaps of 0.055h. They begin inside the palm,
        // and a corner radius of half their width rounds the tips.
        const float x = ctr.x - 0.46f * h + static_cast<float>(i) * 0.245f * h;
        list.Rect({{x, ctr.y - 0.1f * h}, {x + 0.19f * h, ctr.y + tops[i] * h}}, c, 0.095f * h);
      }
      list.Line({ctr.x - 0.4f * h, ctr.y - 0.45f * h}, {ctr.x - 0.82f * h, ctr.y + 0.05f * h},
                0.2f * h, c);
      return;
    }
  }
}

void Image::Draw(UiDrawList& list) {
  Parse();
  float amount = math::Clamp01(FillAmount);
  // An empty fill draws nothing, but FillAmount has no effect when the fill method is None.
  if (Color.a <= 0 || (fill_ != ka::FillMethod::None && amount <= 0)) return;
  ka::Color c = pressed() ? Shade(Color, 0.8f) : Color;
  UiRectPx full = screenRect();
  // Icons are confined to a centred square before the fill is applied, so the fill is measured on
  // the square. In a 200x100 widget the square is 100 wide, and a horizontal fill of 0.25 shows 25
  // pixels.
  bool square = PreserveAspect && shape_ != ImageShape::Rect && shape_ != ImageShape::RoundedRect &&
                shape_ != ImageShape::Triangle;
  if (square) {
    float h = std::min(full.width(), full.height()) * 0.5f;
    Vec2 ctr = full.center();
    full = {{ctr.x - h, ctr.y - h}, {ctr.x + h, ctr.y + h}};
  }
  float rounding = Rounding * uiScale();
  // At least one pixel, so lines do not vanish at small scales.
  float thickness = std::max(1.0f, Thickness * uiScale());

  switch (fill_) {
    case ka::FillMethod::None:
      DrawShape(list, shape_, full, c, rounding, thickness);
      return;
    case ka::FillMethod::Horizontal:
      // The shape is drawn at full size and cut by the clip, so its outline and rounded corners
      // stay put while the fill changes.
      list.PushClip({full.min, {full.min.x + full.width() * amount, full.max.y}});
      DrawShape(list, shape_, full, c, rounding, thickness);
      list.PopClip();
      return;
    case ka::FillMethod::Vertical:
      list.PushClip({full.min, {full.max.x, full.min.y + full.height() * amount}});
      DrawShape(list, shape_, full, c, rounding, thickness);
      list.PopClip();
      return;
    case ka::FillMethod::Radial: {
      // The angle is measured clockwise from the top: an amount of 0.25 gives pi/2, the upper
      // right quarter.
      float end = 2 * kPi * amount;
      Vec2 ctr = full.center();
      float h = std::min(full.width(), full.height()) * 0.5f;
      if (shape_ == ImageShape::Circle) {
        list.Pie(ctr, h, 0, end, c);
      } else if (shape_ == ImageShape::Ring) {
        // Uses the same centre radius as the whole Ring in DrawShape, so a partial ring lies
        // exactly over a full one.
        list.Arc(ctr, h - thickness * 0.5f, thickness, 0, end, c);
      } else if (amount >= 1) {
        // Only a full amount shows the real outline; below that the sector covers the rectangle.
        DrawShape(list, shape_, full, c, rounding, thickness);
      } else {
        // Other shapes fill as the sector of their rectangle: a sweeping cooldown cover.
        list.PushClip(full);
        // Half the diagonal is the distance to the corners, so the sector reaches them and the
        // clip trims the rest: an 80x60 rectangle needs a radius of 50.
        list.Pie(ctr, full.size().Length() * 0.5f, 0, end, c);
        list.PopClip();
      }
      return;
    }
  }
}

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Field("Color", &Image::Color)
      .Field("Shape", &Image::Shape)
      .Field("Rounding", &Image::Rounding)
      .Field("Thickness", &Image::Thickness)
      .Field("FillAmount", &Image::FillAmount)
      .Field("FillMethod", &Image::FillMethod)
      .Field("PreserveAspect", &Image::PreserveAspect)
      .Field("RaycastTarget", &Image::RaycastTarget);
  // The operation clamps its value to 0 to 1; a FillAmount written directly as a field is clamped
  // in Draw instead.
  t.Op("SetFillAmount", &Image::SetFillAmount);
}

}  // namespace ka
