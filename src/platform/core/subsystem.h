#pragma once
// The seam through which engine services (physics, navigation, animation, audio, rendering, input)
// join the frame. A world owns its subsystems; components find them with World::system<T>().
namespace ka {

class World;
class SceneObject;

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  /// Lower runs first within each stage.
  virtual int Order() const { return 0; }
  /// Start of the frame: input is read here.
  virtual void BeginFrame(World&) {}
  /// After every component's FixedUpdate of one fixed step: the physics step and its contact
  /// events.
  virtual void FixedStep(World&, float /*dt*/) {}
  /// After Update and the routines: animation, whose events call components.
  virtual void Animate(World&, float /*dt*/) {}
  /// After LateUpdate.
  virtual void Render(World&) {}
  /// Last, after the removals of the frame.
  virtual void EndFrame(World&) {}
  /// A scene finished loading (all its objects are awake): navigation meshes are built here.
  virtual void SceneLoaded(World&) {}
};

}  // namespace ka
