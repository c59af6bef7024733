#pragma once
// The root of a screen and the layout rectangle of every UI object under it.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/ui_draw.h"

namespace ka {

template <class T>
class TypeBuilder;

/// The root of a screen: its objects are laid out against ReferenceResolution and scaled to the
/// window. Canvases draw in SortOrder (then creation) order; a higher one lies on top.
class Canvas : public Component {
 public:
  Vec2 ReferenceResolution{1920, 1080};
  /// 0 scales with the window's width, 1 with its height, between blends the two.
  float MatchWidthOrHeight = 0.5f;
  int SortOrder = 0;
  /// "ScreenSpace" lays the canvas over the whole window; "WorldSpace" centres a canvas of
  /// ReferenceResolution on its object's place in the 3D view, facing the camera and shrinking
  /// with distance (the bars over the AI fighters' heads). World canvases draw under the screen
  /// ones, the farthest first, and never take pointers.
  std::string RenderMode = "ScreenSpace";
  /// World space: metres one reference pixel covers.
  float WorldScale = 0.005f;
  /// World space: the largest reference-to-screen scale, so a canvas near the camera stays small.
  float MaxWorldScale = 1.0f;
  /// World space: the smallest one, so a far or small-window canvas stays readable.
  float MinWorldScale = 0.3f;

  bool worldSpace() const { return RenderMode == "WorldSpace"; }
  /// Reference pixels to screen pixels for a window of `screen` pixels.
  float ScaleFactor(Vec2 screen) const;

  /// Makes sure the world has a UiSystem (a screen needs one to be laid out and drawn).
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<Canvas>& t);
};

/// A screen that buttons open and close: its operations activate and deactivate its own object
/// (they can be called while it is inactive).
class UiScreen : public Component {
 public:
  void Open();
  void Close();
  void Toggle();
  static void Reflect(TypeBuilder<UiScreen>& t);
};

/// Layout of one UI object inside its parent's rectangle. Anchors and pivot are fractions of the
/// parent (0, 0 bottom-left; 1, 1 top-right); Offset moves the pivot from its anchor point and
/// Size is added to the anchors' span, both in reference pixels. With both anchors at one point
/// Size is the object's size; with anchors (0, 0) and (1, 1) and Size (0, 0) it fills the parent.
class UiRect : public Component {
 public:
  Vec2 AnchorMin{0.5f, 0.5f};
  Vec2 AnchorMax{0.5f, 0.5f};
  Vec2 Pivot{0.5f, 0.5f};
  Vec2 Offset{0, 0};
  Vec2 Size{100, 100};

  UiRectPx Compute(const UiRectPx& parent, float scale) const;

  static void Reflect(TypeBuilder<UiRect>& t);
};

}  // namespace ka
