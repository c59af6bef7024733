#pragma once
// The falling-ragdoll benchmark scene built on Bullet directly, without our components, as the
// yardstick for the cost of the physics layer: the same shapes, masses, joints, damping and
// sleep thresholds as BuildFallingScene makes through components, and Bullet's world set up as the
// physics layer sets it up (angular cap, bounds of moving bodies only).
#include <memory>

#include "platform/core/math.h"

namespace ka {

class RawBulletFallingScene {
 public:
  RawBulletFallingScene(int ragdolls, int boxes);
  ~RawBulletFallingScene();
  RawBulletFallingScene(const RawBulletFallingScene&) = delete;
  RawBulletFallingScene& operator=(const RawBulletFallingScene&) = delete;

  void Step(float dt);
  int bodyCount() const;
  int sleepingCount() const;
  Vec3 bodyPosition(int index) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ka
