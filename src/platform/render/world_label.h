#pragma once
// Labels placed in the world: a text and a fill bar. With FaceCamera they turn to the main camera
// when drawn (a billboard); without, they follow their object's rotation (for components that turn
// labels themselves).
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ka {

template <class T>
class TypeBuilder;

class WorldText : public Component {
 public:
  std::string Text;
  ka::Color Color{1, 1, 1, 1};
  /// Height of a capital letter, metres.
  float Size = 0.25f;
  bool FaceCamera = true;
  /// Dark outline behind the glyphs so the text reads on any background.
  bool Outline = true;

  void SetText(const std::string& text) { Text = text; }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }
  static void Reflect(TypeBuilder<WorldText>& t);
};

class WorldBar : public Component {
 public:
  /// Filled part, 0 to 1 (clamped when drawn).
  float Value = 1;
  float Width = 1;
  float Height = 0.12f;
  ka::Color FillColor{0.2f, 0.85f, 0.25f, 1};
  ka::Color BackColor{0.1f, 0.1f, 0.1f, 0.8f};
  bool FaceCamera = true;

  void SetValue(float v) { Value = v; }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }
  static void Reflect(TypeBuilder<WorldBar>& t);
};

}  // namespace ka
