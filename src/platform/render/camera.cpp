/*
 * Turns a camera's settings and its object's pose into matrices and pixel positions. The field of
 * view and lens shift depend on the window's aspect and feed ProjectionMatrix, which
 * WorldToScreenPoint combines with ViewMatrix.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/data/registry.h"
#include "platform/render/render_math.h"

namespace ka {

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field("FieldOfView", &Camera::FieldOfView)
      .Field("MinHorizontalFieldOfView", &Camera::MinHorizontalFieldOfView)
      .Field("PortraitShift", &Camera::PortraitShift)
      .Field("Near", &Camera::Near)
      .Field("Far", &Camera::Far)
      .Field("ClearMode", &Camera::ClearMode)
      .Field("ClearColor", &Camera::ClearColor)
      .Field("SkyTop", &Camera::SkyTop)
      .Field("SkyHorizon", &Camera::SkyHorizon)
      .Field("SkyBottom", &Camera::SkyBottom);
}

float Camera::VerticalFieldOfView(float aspect) const {
  float v = std::clamp(FieldOfView, 1.0f, 170.0f);
  // Written as negated comparisons so that NaN also takes this exit.
  if (!(aspect > 0) || !(MinHorizontalFieldOfView > 0)) return v;
  float h = std::min(MinHorizontalFieldOfView, 170.0f);
  // With the default 91.49 degrees across, 4:3 needs about 75.2 degrees vertically; an aspect of
  // 0.5 would need about 128 and is capped at 125 below.
  float needed = 2 * std::atan(std::tan(h * 0.5f * kDeg2Rad) / aspect) * kRad2Deg;
  // A tall portrait window would otherwise ask for nearly 180 degrees.
  return std::max(v, std::min(needed, 125.0f));
}

float Camera::LensShift(float aspect) const {
  if (!(aspect > 0) || aspect >= 1 || !(PortraitShift > 0)) return 0;
  // With the default PortraitShift an aspect of 0.5 gives 0.4, and the cap is reached at 0.25.
  return std::min(PortraitShift * (1 - aspect), 0.6f);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  Mat4 p = render::Perspective(VerticalFieldOfView(aspect), aspect, Near, Far);
  // Moves every point up by the shift after the divide by w (= -z), so the view looks lower.
  p.m[2][1] = -LensShift(aspect);
  return p;
}

Mat4 Camera::ViewMatrix() const {
  return render::LookView(object().position(), object().rotation());
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 screen) const {
  float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
  Mat4 vp = ProjectionMatrix(aspect) * ViewMatrix();
  Vec4 c = render::Transform(vp, world);
  // Computed before the check on w, so even a point without a usable projection returns its depth.
  float depth = Dot(world - object().position(), object().forward());
  if (std::fabs(c.w) < 1e-6f) return {0, 0, depth};
  float nx = c.x / c.w, ny = c.y / c.w;
  // Device y points up but pixel y points down, hence the minus: ny = 1 lands on row 0.
  return {(nx * 0.5f + 0.5f) * screen.x, (0.5f - ny * 0.5f) * screen.y, depth};
}

void DirectionalLight::Reflect(TypeBuilder<DirectionalLight>& t) {
  t.Field("Color", &DirectionalLight::Color)
      .Field("Intensity", &DirectionalLight::Intensity)
      .Field("Ambient", &DirectionalLight::Ambient)
      .Field("Shadows", &DirectionalLight::Shadows)
      .Field("ShadowStrength", &DirectionalLight::ShadowStrength)
      .Field("ShadowDistance", &DirectionalLight::ShadowDistance)
      .Field("ShadowMapSize", &DirectionalLight::ShadowMapSize);
}

}  // namespace ka
