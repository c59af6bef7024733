#pragma once
// The scene's navigation: its mesh (built from the static colliders when a scene has loaded), the
// path queries, and the crowd that moves every enabled NavAgent once per frame.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/subsystem.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh_builder.h"

class dtNavMesh;

namespace ka {

class World;
class NavAgent;
class NavGeometry;

class NavSystem : public Subsystem {
 public:
  explicit NavSystem(World& world);
  ~NavSystem() override;

  /// Before animation, so the animation graph sees the frame's agent velocity.
  int Order() const override { return -50; }
  void Animate(World& world, float dt) override;
  void SceneLoaded(World& world) override;

  /// Rebuilds from every active, enabled, static, non-trigger collider whose Navigation is set,
  /// then puts every enabled agent back on the new mesh and re-issues its destination.
  void Rebuild();
  /// Replaces the mesh with one built from raw geometry (tools, tests).
  [[nodiscard]] NavMeshBuild BuildFrom(const NavGeometry& geometry);

  bool hasMesh() const;
  int polyCount() const { return polyCount_; }
  const std::string& lastError() const { return lastError_; }
  const NavBuildSettings& settings() const { return settings_; }
  NavBuildSettings& settings() { return settings_; }
  const dtNavMesh* mesh() const;

  /// Nearest mesh point within `maxDistance` of `point`.
  bool SamplePosition(Vec3 point, float maxDistance, Vec3* out) const;
  /// Corner points of the path from `from` to `to` (both snapped to the mesh). Unreachable gives
  /// the corners towards the nearest reachable point; Invalid, no corners.
  NavPathStatus CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>* corners) const;
  /// Whether two mesh points are joined by walkable ground.
  bool Connected(Vec3 a, Vec3 b) const;

  int agentCount() const { return static_cast<int>(agents_.size()); }

 private:
  friend class NavAgent;
  struct Impl;

  void Attach(NavAgent& agent);
  void Detach(NavAgent& agent);
  bool Place(NavAgent& agent, Vec3 position);
  void Unplace(NavAgent& agent);
  /// Sends the agent's destination to the crowd; false when it cannot be reached.
  bool Issue(NavAgent& agent);
  void Halt(NavAgent& agent, bool zeroVelocity);
  void SendParams(NavAgent& agent, float maxSpeed);
  void InstallMesh(NavMeshPtr mesh, int polyCount);
  void EnsureCapacity();
  void AfterUpdate(NavAgent& agent, float dt);

  World& world_;
  std::unique_ptr<Impl> impl_;
  NavBuildSettings settings_;
  std::vector<NavAgent*> agents_;  // enabled agents in the order they were enabled
  int polyCount_ = 0;
  bool built_ = false;
  std::string lastError_;
};

}  // namespace ka
