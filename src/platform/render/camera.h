#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ka {

template <class T>
class TypeBuilder;

/// A perspective camera looking along its object's forward. The one on the object tagged
/// "MainCamera" draws the frame (else the first camera found).
class Camera : public Component {
 public:
  float FieldOfView = 60;  ///< vertical, degrees (at 16:9 and wider)
  /// Narrower windows (4:3, portrait) widen the vertical angle until they see at least this
  /// much across, degrees; the default is what 60 degrees vertical shows at 16:9. 0: off.
  float MinHorizontalFieldOfView = 91.49f;
  float Near = 0.1f;
  float Far = 500;
  /// "Sky" draws a vertical gradient; "Color" clears to ClearColor.
  std::string ClearMode = "Sky";
  ka::Color ClearColor{0.19f, 0.3f, 0.47f, 1};
  ka::Color SkyTop{0.25f, 0.45f, 0.85f, 1};
  ka::Color SkyHorizon{0.75f, 0.85f, 0.95f, 1};
  ka::Color SkyBottom{0.35f, 0.33f, 0.3f, 1};

  /// Portrait windows look lower than the view's centre (a lens shift, so less sky and more
  /// floor around the fighter): this much of the screen's half height per unit of narrowness
  /// below 1:1. 0: off.
  float PortraitShift = 0.8f;

  /// The lens shift for a drawable of that aspect, in normalised device units (up is positive).
  float LensShift(float aspect) const;
  /// The vertical angle used for a drawable of that aspect (width / height), degrees.
  float VerticalFieldOfView(float aspect) const;
  /// Projection of this camera for a drawable of that aspect (width / height).
  Mat4 ProjectionMatrix(float aspect) const;
  /// World to view (view space: x right, y up, looking down -z).
  Mat4 ViewMatrix() const;
  /// Pixel position (origin top-left) of a world point; z is the distance along forward
  /// (negative: behind the camera).
  Vec3 WorldToScreenPoint(Vec3 world, Vec2 screenSize) const;

  static void Reflect(TypeBuilder<Camera>& t);
};

/// The sun: lights along its object's forward and casts the shadow map.
class DirectionalLight : public Component {
 public:
  ka::Color Color{1, 0.96f, 0.9f, 1};
  float Intensity = 1.1f;
  ka::Color Ambient{0.42f, 0.45f, 0.52f, 1};
  /// Shadows of this light; the renderer's shadows setting must be on too.
  bool Shadows = true;
  float ShadowStrength = 0.65f;
  /// Half size of the square the shadow map covers around the camera focus, metres.
  float ShadowDistance = 30;
  int ShadowMapSize = 1024;

  static void Reflect(TypeBuilder<DirectionalLight>& t);
};

}  // namespace ka
