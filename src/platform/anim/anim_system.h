#pragma once
// Evaluates every enabled AnimationGraph in the Animate stage of the frame and keeps the loaded
// animation assets of the world (controllers and skeleton descriptors, each loaded once).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/anim_data.h"
#include "platform/core/ref.h"
#include "platform/core/subsystem.h"

namespace ka {

class AnimationGraph;

class AnimSystem : public Subsystem {
 public:
  explicit AnimSystem(World& world);
  int Order() const override { return 0; }
  void Animate(World& world, float dt) override;

  /// The controller assets/anim/<name>.json, loaded once; nullptr with `error` set on failure.
  std::shared_ptr<const Controller> GetController(const std::string& name,
                                                  std::string* error = nullptr);
  /// The descriptor assets/anim/avatars/<name>.json, loaded once.
  std::shared_ptr<const Avatar> GetAvatar(const std::string& name, std::string* error = nullptr);
  /// Puts a controller parsed elsewhere (tests, tools) under `name`.
  void AddController(const std::string& name, std::shared_ptr<const Controller> controller);
  void AddAvatar(const std::string& name, std::shared_ptr<const Avatar> avatar);

  void Join(AnimationGraph& graph);
  void Leave(AnimationGraph& graph);

 private:
  World& world_;
  std::map<std::string, std::shared_ptr<const Controller>> controllers_;
  std::map<std::string, std::string> controllerErrors_;
  std::map<std::string, std::shared_ptr<const Avatar>> avatars_;
  std::map<std::string, std::string> avatarErrors_;
  std::vector<Ref<AnimationGraph>> graphs_;
  std::vector<Ref<AnimationGraph>> snapshot_;
  bool dirty_ = false;
};

}  // namespace ka
