#pragma once
// Builds a world in code and steps it frame by frame with a chosen delta.
//
//   ka::testing::TestWorld tw;                 // engine types only, seed 1
//   auto& o = tw.Make("Fighter");
//   auto* p = o.AddComponent<Counter>();
//   tw.Step(3);                                // three frames of 1/60 s
//   tw.StepSeconds(2.0f, 0.02f);               // 100 frames of 0.02 s
#include <functional>
#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace ka::testing {

class TestWorld {
 public:
  /// `registerTypes` fills the registry (scene loading, cloning and by-name calls need it).
  explicit TestWorld(std::function<void(Registry&)> registerTypes = {}, uint64_t seed = 1);
  World& world() { return *world_; }
  World* operator->() { return world_.get(); }
  SceneObject& Make(const std::string& name, SceneObject* parent = nullptr) {
    return world_->CreateObject(name, parent);
  }
  void Step(int frames = 1, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) world_->Step(dt);
  }
  /// Steps whole frames of `dt` until `seconds` of real time have passed.
  void StepSeconds(float seconds, float dt = 1.0f / 60.0f);
  /// Path of a file under tests/fixtures.
  static std::string Fixture(const std::string& name);

 private:
  std::unique_ptr<World> world_;
};

}  // namespace ka::testing
