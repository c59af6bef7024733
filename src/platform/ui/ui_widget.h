#pragma once
// Base of the UI components that take part in layout, drawing and hit-testing.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/ui_draw.h"

namespace ka {

class UiWidget : public Component {
 public:
  /// Where the object sits on screen (UI space), as laid out this frame.
  const UiRectPx& screenRect() const { return rect_; }
  /// Reference pixels to screen pixels for this object's canvas.
  float uiScale() const { return scale_; }
  /// A pointer is held down on this object.
  bool pressed() const { return pressed_; }

  virtual void Draw(UiDrawList&) {}
  /// Whether a pointer over this widget's rectangle lands on it (and not on what lies below).
  virtual bool IsRaycastTarget() const { return false; }

  /// Called by the UI system's layout pass.
  void SetLayout(const UiRectPx& rect, float scale, bool pressed) {
    rect_ = rect;
    scale_ = scale;
    pressed_ = pressed;
  }

 protected:
  /// "scenes/<scene>.json: <object path>: <Type>: <field>: " for error lines.
  std::string Where(std::string_view field) const;
  /// Logs a data error about this component once per distinct message.
  void DataError(std::string_view field, std::string_view what);
  /// Logs lines that already start with their field ("OnClickCalls[1]: ...").
  void DataErrors(const std::vector<std::string>& lines);

 private:
  UiRectPx rect_;
  float scale_ = 1;
  bool pressed_ = false;
  std::string lastError_;
};

/// Parses the names of TextAlign ("UpperLeft" ... "LowerRight"); false for anything else.
bool ParseTextAlign(std::string_view name, TextAlign& out);

}  // namespace ka
