#include "platform/render/camera.h"

#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/data/registry.h"
#include "platform/render/render_math.h"

namespace ka {

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field("FieldOfView", &Camera::FieldOfView)
      .Field("Near", &Camera::Near)
      .Field("Far", &Camera::Far)
      .Field("ClearMode", &Camera::ClearMode)
      .Field("ClearColor", &Camera::ClearColor)
      .Field("SkyTop", &Camera::SkyTop)
      .Field("SkyHorizon", &Camera::SkyHorizon)
      .Field("SkyBottom", &Camera::SkyBottom);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  return render::Perspective(FieldOfView, aspect, Near, Far);
}

Mat4 Camera::ViewMatrix() const {
  return render::LookView(object().position(), object().rotation());
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 screen) const {
  float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
  Mat4 vp = ProjectionMatrix(aspect) * ViewMatrix();
  Vec4 c = render::Transform(vp, world);
  float depth = Dot(world - object().position(), object().forward());
  if (std::fabs(c.w) < 1e-6f) return {0, 0, depth};
  float nx = c.x / c.w, ny = c.y / c.w;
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
