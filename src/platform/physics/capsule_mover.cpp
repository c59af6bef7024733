#include "platform/physics/capsule_mover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/physics_world.h"

namespace ka {

namespace {
constexpr int kSlideIterations = 4;
constexpr int kDepenetrationIterations = 4;

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

void CapsuleMover::Reflect(TypeBuilder<CapsuleMover>& t) {
  t.Field("Center", As<CapsuleMover>(&Collider::Center))
      .Field("Radius", &CapsuleMover::Radius)
      .Field("Height", &CapsuleMover::Height)
      .Field("SkinWidth", &CapsuleMover::SkinWidth)
      .Field("StepOffset", &CapsuleMover::StepOffset)
      .Field("SlopeLimit", &CapsuleMover::SlopeLimit)
      .Field("MinMoveDistance", &CapsuleMover::MinMoveDistance)
      .Field("Navigation", As<CapsuleMover>(&Collider::Navigation));
}

Vec3 CapsuleMover::worldCenter() const {
  return object().TransformPoint(Center);
}

void CapsuleMover::OnDisable() {
  velocity_ = {};
  grounded_ = false;
  sides_ = false;
  Collider::OnDisable();
}

void CapsuleMover::Move(Vec3 displacement) {
  if (!inWorld() || !enabled() || !physics() || !Finite(displacement)) return;
  if (displacement.Length() < MinMoveDistance) return;
  PhysicsWorld& pw = *physics();
  SceneObject& self = object();
  const Vec3 start = self.position();
  const Vec3 centerOffset = worldCenter() - start;
  const Vec3 s = self.lossyScale();
  const float r = std::max(std::fabs(Radius) * std::max(std::fabs(s.x), std::fabs(s.z)), 1e-3f);
  const float h = std::max(std::fabs(Height) * std::fabs(s.y), 2 * r);
  const float skin = std::max(SkinWidth, 0.001f);
  const float cosSlope = std::cos(std::clamp(SlopeLimit, 0.0f, 90.0f) * kDeg2Rad);
  const unsigned mask = pw.layers().MaskFor(self.layer());
  const bool wasGrounded = grounded_;
  grounded_ = false;
  sides_ = false;
  Vec3 c = start + centerOffset;
  float stepTop = 0;

  // Out of whatever moved into the capsule since the last call.
  for (int i = 0; i < kDepenetrationIterations; ++i) {
    auto pushes = pw.CapsuleOverlaps(r, h, c, mask, &self);
    Vec3 deepest;
    for (auto& p : pushes)
      if (p.push.SqrLength() > deepest.SqrLength()) deepest = p.push;
    if (deepest.SqrLength() < 1e-10f) break;
    c += deepest + deepest.Normalized() * (skin * 0.5f);
  }

  // Ground under a contact: a step's edge touches the rounded bottom with a tilted normal, so the
  // surface itself is asked with a short ray just inside the edge.
  auto walkableAt = [&](const RaycastHit& hit, Vec3 n) {
    if (n.y >= cosSlope) return true;
    if (n.y <= 0.01f) return false;
    Vec3 inward = Vec3{-n.x, 0, -n.z}.Normalized() * 0.02f;
    RaycastHit ground;
    if (!pw.Raycast(hit.point + inward + Vec3{0, 0.05f, 0}, {0, -1, 0}, 0.1f, mask, true, &ground))
      return false;
    return ground.normal.y >= cosSlope;
  };

  // Moves along `move` as far as the world allows, sliding along what it meets.
  auto slide = [&](Vec3 move, bool horizontalPhase) {
    Vec3 remaining = move;
    for (int i = 0; i < kSlideIterations; ++i) {
      float len = remaining.Length();
      if (len < 1e-6f) break;
      Vec3 dir = remaining / len;
      RaycastHit hit;
      if (!pw.CapsuleSweep(r, h, c, dir, len + skin, mask, &self, &hit)) {
        c += remaining;
        break;
      }
      float travel = std::clamp(hit.distance - skin, 0.0f, len);
      c += dir * travel;
      remaining = dir * (len - travel);
      Vec3 n = hit.normal;
      if (Dot(n, dir) > 0) n = -n;
      // Above the step height even a gentle normal is an edge being climbed, not ground.
      const bool walkable = n.y >= cosSlope && (!horizontalPhase || hit.point.y <= stepTop);
      if (walkable) grounded_ = grounded_ || !horizontalPhase || n.y > 0.99f;
      if (horizontalPhase && !walkable) {
        sides_ = true;
        // A wall pushes back only sideways, so steep faces are never climbed.
        Vec3 flat{n.x, 0, n.z};
        if (flat.SqrLength() > 1e-8f) n = flat.Normalized();
      }
      float into = Dot(remaining, n);
      if (into < 0) remaining -= n * into;
    }
  };

  stepTop = c.y - h * 0.5f + std::max(StepOffset, 0.0f) + skin;
  Vec3 horizontal{displacement.x, 0, displacement.z};
  float vertical = displacement.y;
  float lifted = 0;
  if (wasGrounded && vertical <= 0 && StepOffset > 0 && horizontal.SqrLength() > 1e-12f) {
    Vec3 before = c;
    slide(Vec3{0, StepOffset, 0}, false);
    lifted = c.y - before.y;
    grounded_ = false;
  }
  if (vertical > 0) slide(Vec3{0, vertical, 0}, false);
  slide(horizontal, true);
  float down = lifted + std::max(-vertical, 0.0f);
  if (down > 0) {
    RaycastHit hit;
    if (pw.CapsuleSweep(r, h, c, Vec3{0, -1, 0}, down + skin, mask, &self, &hit)) {
      float travel = std::clamp(hit.distance - skin, 0.0f, down);
      c.y -= travel;
      Vec3 n = hit.normal.y < 0 ? -hit.normal : hit.normal;
      if (hit.point.y <= stepTop && walkableAt(hit, n)) {
        grounded_ = true;
      } else {
        // Too steep to stand on: slide down it with what is left of the fall.
        float left = down - travel;
        Vec3 rest{0, -left, 0};
        rest -= n * Dot(rest, n);
        slide(rest, false);
      }
    } else {
      c.y -= down;
    }
  }

  Vec3 end = c - centerOffset;
  self.setPosition(end);
  float dt = world().time().deltaTime;
  velocity_ = dt > 0 ? (end - start) / dt : Vec3{};
  pw.MoverMoved(*this);
}

}  // namespace ka
