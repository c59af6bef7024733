#pragma once
#include <cstdint>
#include <string>

#include "platform/core/math.h"
#include "platform/ui/ui_widget.h"

namespace ka {

template <class T>
class TypeBuilder;

/// A text label. With a TextId it shows that text in the current language and follows every
/// language change while it is enabled.
class Text : public UiWidget {
 public:
  std::string Value;    ///< the text shown ("Text" in scene data)
  float FontSize = 32;  ///< reference pixels
  ka::Color Color{1, 1, 1, 1};
  std::string Alignment = "MiddleCenter";  ///< UpperLeft ... LowerRight
  /// A text identifier ("Play" or its number); empty for a plain label.
  std::string LocalisedId;             ///< "TextId" in scene data
  ka::Color OutlineColor{0, 0, 0, 0};  ///< alpha 0: no outline
  bool RaycastTarget = false;

  const std::string& text() const { return Value; }
  void SetText(std::string text) { Value = std::move(text); }
  /// Takes a text identifier by name or number and shows its translation at once.
  void SetTextId(const std::string& id);
  /// Fetches the translation again (called on language changes).
  void RefreshLocalised();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Draw(UiDrawList& list) override;
  bool IsRaycastTarget() const override { return RaycastTarget; }

  static void Reflect(TypeBuilder<Text>& t);

 private:
  void Subscribe();
  void Unsubscribe();
  TextAlign align_ = TextAlign::MiddleCenter;
  std::string parsedAlignment_ = "MiddleCenter";
  int textId_ = -1;
  std::string parsedId_;
  uint64_t subscription_ = 0;
};

}  // namespace ka
