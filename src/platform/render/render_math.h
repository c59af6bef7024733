#pragma once
// Matrix helpers of the renderer (view space looks down -z, as OpenGL expects).
#include "platform/core/math.h"

namespace ka::render {

/// Vertical field of view in degrees.
Mat4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);
Mat4 Orthographic(float left, float right, float bottom, float top, float nearPlane,
                  float farPlane);
/// World to view for an eye at `position` looking along rotation * forward.
Mat4 LookView(Vec3 position, Quat rotation);
Vec4 Transform(const Mat4& m, Vec3 p);

/// The six planes of a view-projection (inside: a*x + b*y + c*z + d >= 0).
struct Frustum {
  Vec4 planes[6];
  bool SphereVisible(Vec3 centre, float radius) const;
};
Frustum FrustumOf(const Mat4& viewProjection);

}  // namespace ka::render
