#pragma once
// Shared set-up of the navigation tests: a world with the physics and navigation types, and a
// floor with obstacles built straight into the navigation system.
#include <functional>

#include "platform/data/registry.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/nav/register.h"
#include "platform/physics/register.h"
#include "testkit/test_world.h"

namespace ka::testing {

inline void RegisterNavTestTypes(Registry& r) {
  RegisterPhysicsTypes(r);
  RegisterNavTypes(r);
}

struct NavWorld {
  TestWorld tw{RegisterNavTestTypes};
  NavSystem& nav = tw->ensureSystem<NavSystem>();

  /// A 1 m thick floor whose top is at y = 0.
  static void AddFloor(NavGeometry& g, Vec3 center, float sizeX, float sizeZ) {
    g.AddBox({center.x, center.y - 0.5f, center.z}, {sizeX, 1, sizeZ});
  }

  NavAgent& MakeAgent(Vec3 at, float speed = 3.5f) {
    SceneObject& o = tw.Make("Agent");
    o.setPosition(at);
    auto* a = o.AddComponent<NavAgent>();
    a->Speed = speed;
    return *a;
  }

  /// Steps frames of 1/60 s until `done` holds or `seconds` have passed; `each` runs after every
  /// frame. Returns whether `done` held.
  bool StepUntil(float seconds, const std::function<bool()>& done,
                 const std::function<void()>& each = {}) {
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      tw.Step(1);
      if (each) each();
      if (done && done()) return true;
    }
    return false;
  }
};

inline float Flat(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  d.y = 0;
  return d.Length();
}

}  // namespace ka::testing
