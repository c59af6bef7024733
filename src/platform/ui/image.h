#pragma once
#include <cstdint>
#include <string>

#include "platform/core/math.h"
#include "platform/ui/ui_widget.h"

namespace ka {

template <class T>
class TypeBuilder;

/// Procedural pictures an Image can show.
enum class ImageShape : uint8_t {
  Rect,
  RoundedRect,
  Circle,
  Ring,
  Triangle,
  Check,
  Cross,
  ArrowLeft,
  ArrowRight,
  Play,
  Pause,
  Star,
  Heart,
  Coin,
  Gear,
  Lock,
  Fist,
  Boot,
  Flag,
  ArrowUp,  ///< jump
  Roll,     ///< a curved arrow: dodge roll
  Sprint,   ///< a double chevron
  Hand,     ///< an open hand: grab and throw
};

enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial };

bool ParseImageShape(std::string_view name, ImageShape& out);
bool ParseFillMethod(std::string_view name, FillMethod& out);

/// A coloured shape or icon, optionally only partly filled (health bars, cooldown dials).
/// Horizontal fills from the left, Vertical from the bottom, Radial clockwise from the top.
class Image : public UiWidget {
 public:
  ka::Color Color{1, 1, 1, 1};
  std::string Shape = "Rect";
  float Rounding = 12;   ///< corner radius of RoundedRect, reference pixels
  float Thickness = 8;   ///< line width of Ring and the line icons, reference pixels
  float FillAmount = 1;  ///< 0 to 1
  std::string FillMethod = "None";
  bool PreserveAspect = true;  ///< icons and circles keep a square inside the rectangle
  bool RaycastTarget = true;

  void SetFillAmount(float f) { FillAmount = math::Clamp01(f); }
  void SetColor(ka::Color c) { Color = c; }

  void Awake() override;
  void Draw(UiDrawList& list) override;
  bool IsRaycastTarget() const override { return RaycastTarget; }

  static void Reflect(TypeBuilder<Image>& t);

  /// Draws a shape into `r` (also used by other widgets for their own parts).
  static void DrawShape(UiDrawList& list, ImageShape shape, const UiRectPx& r, ka::Color c,
                        float rounding, float thickness);

 private:
  void Parse();
  ImageShape shape_ = ImageShape::Rect;
  ka::FillMethod fill_ = ka::FillMethod::None;
  std::string parsedShape_, parsedFill_;
};

}  // namespace ka
