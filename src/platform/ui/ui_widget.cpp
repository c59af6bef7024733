/*
 * Builds the log lines by which a widget reports bad scene data, and turns alignment names into
 * enum values. Both reporting methods get their prefix from Where, so an error names its scene,
 * object, type and field.
 */
#include "platform/ui/ui_widget.h"

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/scene_manager.h"

namespace ka {

std::string UiWidget::Where(std::string_view field) const {
  std::string s;
  const std::string& scene = world().scenes().activeName();
  if (!scene.empty()) s += "scenes/" + scene + ".json: ";
  s += object().path();
  s += ": ";
  s += typeName().empty() ? std::string("UiWidget") : typeName();
  s += ": ";
  s += field;
  s += ": ";
  return s;
}

void UiWidget::DataError(std::string_view field, std::string_view what) {
  std::string line = Where(field);
  line += what;
  // A fault found again on each frame gives the same line, and is logged once.
  if (line == lastError_) return;
  lastError_ = line;
  Log(line);
}

void UiWidget::DataErrors(const std::vector<std::string>& lines) {
  for (auto& l : lines) {
    auto colon = l.find(':');
    std::string field = l.substr(0, colon);
    std::string what = colon == std::string::npos ? std::string() : l.substr(colon + 2);
    Log(Where(field) + what);
  }
}

bool ParseTextAlign(std::string_view name, TextAlign& out) {
  static constexpr std::string_view kNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                "LowerLeft",  "LowerCenter",  "LowerRight"};
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (kNames[i] == name) {
      // The index becomes the enum value, so kNames must keep TextAlign's order: "MiddleCenter" is
      // entry 4. Without a match, out stays untouched.
      out = static_cast<TextAlign>(i);
      return true;
    }
  return false;
}

}  // namespace ka
