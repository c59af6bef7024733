/*
 * Builds view and projection matrices and culls spheres against them. Matrices are stored as
 * m[column][row] and multiply column vectors, so translation sits in m[3] and a combined matrix is
 * projection * view. FrustumOf takes such a product and yields world-space planes for
 * SphereVisible.
 */
#include "platform/render/render_math.h"

#include <cmath>

namespace ka::render {

Mat4 Perspective(float fov, float aspect, float n, float f) {
  Mat4 m;
  float t = 1.0f / std::tan(fov * kDeg2Rad * 0.5f);
  if (aspect <= 0) aspect = 1;
  // Keeps f - n from being zero or negative below. With n 1 and f 3, view z -1 maps to depth -1
  // and z -3 to depth 1.
  if (f <= n) f = n + 1;
  m.m[0][0] = t / aspect;
  m.m[1][1] = t;
  m.m[2][2] = -(f + n) / (f - n);
  m.m[2][3] = -1;
  m.m[3][2] = -2 * f * n / (f - n);
  m.m[3][3] = 0;
  return m;
}

Mat4 Orthographic(float l, float r, float b, float t, float n, float f) {
  Mat4 m;
  m.m[0][0] = 2 / (r - l);
  m.m[1][1] = 2 / (t - b);
  m.m[2][2] = -2 / (f - n);
  m.m[3][0] = -(r + l) / (r - l);
  m.m[3][1] = -(t + b) / (t - b);
  m.m[3][2] = -(f + n) / (f - n);
  return m;
}

Mat4 LookView(Vec3 p, Quat q) {
  Vec3 r = q * Vec3::Right(), u = q * Vec3::Up(), f = q * Vec3::Forward();
  Mat4 m;
  m.m[0][0] = r.x;
  m.m[1][0] = r.y;
  m.m[2][0] = r.z;
  m.m[3][0] = -Dot(r, p);
  m.m[0][1] = u.x;
  m.m[1][1] = u.y;
  m.m[2][1] = u.z;
  m.m[3][1] = -Dot(u, p);
  m.m[0][2] = -f.x;
  m.m[1][2] = -f.y;
  m.m[2][2] = -f.z;
  m.m[3][2] = Dot(f, p);
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
  m.m[3][3] = 1;
  return m;
}

Vec4 Transform(const Mat4& m, Vec3 p) {
  Vec4 o;
  o.x = m.m[0][0] * p.x + m.m[1][0] * p.y + m.m[2][0] * p.z + m.m[3][0];
  o.y = m.m[0][1] * p.x + m.m[1][1] * p.y + m.m[2][1] * p.z + m.m[3][1];
  o.z = m.m[0][2] * p.x + m.m[1][2] * p.y + m.m[2][2] * p.z + m.m[3][2];
  o.w = m.m[0][3] * p.x + m.m[1][3] * p.y + m.m[2][3] * p.z + m.m[3][3];
  return o;
}

Frustum FrustumOf(const Mat4& m) {
  auto row = [&](int r) { return Vec4{m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]}; };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto add = [](Vec4 a, Vec4 b, float s) {
    return Vec4{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w};
  };
  Frustum f;
  // Clip space keeps -w <= x <= w, so w + x >= 0 is the left plane and w - x >= 0 the right.
  f.planes[0] = add(r3, r0, 1);
  f.planes[1] = add(r3, r0, -1);
  f.planes[2] = add(r3, r1, 1);
  f.planes[3] = add(r3, r1, -1);
  f.planes[4] = add(r3, r2, 1);
  f.planes[5] = add(r3, r2, -1);
  for (auto& p : f.planes) {
    float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // Unit normals make the plane value a true distance, which SphereVisible compares with the
    // radius.
    if (l > 1e-8f) p = {p.x / l, p.y / l, p.z / l, p.w / l};
  }
  return f;
}

bool Frustum::SphereVisible(Vec3 c, float radius) const {
  for (const Vec4& p : planes)
    if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
  return true;
}

}  // namespace ka::render
