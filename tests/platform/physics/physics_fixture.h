#pragma once
// Small worlds for the physics tests: a test world with the physics types registered and helpers
// to place static boxes, bodies and event recorders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register.h"
#include "testkit/test_world.h"

namespace ka::testing {

/// Writes every contact event it receives as "<own object> <event> <other object>".
class EventRecorder : public Component {
 public:
  explicit EventRecorder(std::vector<std::string>* out) : out_(out) {}
  void OnTriggerEnter(Collider& o) override { Add("enter", o); }
  void OnTriggerStay(Collider& o) override { Add("stay", o); }
  void OnTriggerExit(Collider& o) override { Add("exit", o); }
  void OnCollisionEnter(const Collision& c) override {
    last = c;
    Add("collision", *c.collider);
  }
  Collision last;

 private:
  void Add(const char* what, Collider& o) {
    out_->push_back(object().name() + " " + what + " " + o.object().name());
  }
  std::vector<std::string>* out_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : tw_(RegisterPhysicsTypes) {}
  World& world() { return tw_.world(); }
  PhysicsWorld& physics() { return world().ensureSystem<PhysicsWorld>(); }
  /// Fixed steps of 0.02 s: one frame per step.
  void Steps(int n) { tw_.Step(n, 0.02f); }

  SceneObject& StaticBox(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
    SceneObject& o = tw_.Make(name);
    o.setPosition(pos);
    auto* b = o.AddComponent<BoxCollider>();
    b->Size = size;
    b->IsTrigger = trigger;
    return o;
  }
  SceneObject& BodySphere(const std::string& name, Vec3 pos, float radius, float mass = 1,
                          bool gravity = true) {
    SceneObject& o = tw_.Make(name);
    o.setPosition(pos);
    auto* b = o.AddComponent<PhysicsBody>();
    b->Mass = mass;
    b->UseGravity = gravity;
    o.AddComponent<SphereCollider>()->Radius = radius;
    return o;
  }
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(log_.begin(), log_.end(), line));
  }
  EventRecorder* Record(SceneObject& o) { return o.AddComponent<EventRecorder>(&log_); }

  // The log outlives the world: leaving the world reports exits too.
  std::vector<std::string> log_;
  TestWorld tw_;
};

inline bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace ka::testing
