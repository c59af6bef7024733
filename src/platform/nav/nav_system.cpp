/*
 * Keeps agents walking on a Detour mesh baked from the world's static colliders. Rebuild gathers
 * triangles, BuildFrom turns them into a mesh, and InstallMesh swaps it in along with the query,
 * the crowd and a reachability table that all depend on it. On a tick, Animate first places agents
 * that are new or were moved from outside, then sends their speed limits, steps the crowd once and
 * copies the results back to the scene objects. An agent is tied to the crowd by its crowdIndex_,
 * which is -1 while it has no slot and must be reset whenever the crowd is replaced. The point
 * queries at the end use the mesh directly and need no agent.
 */
#include "platform/nav/nav_system.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

namespace ka {

namespace {

// Generous vertical reach so that an agent standing up after a ragdoll, or a target in the air,
// still finds the ground below it.
constexpr float kPlaceExtents[3] = {2, 10, 2};
// Size of the search node pool. A search that runs out of nodes ends with the best partial path it
// has.
constexpr int kQueryNodes = 2048;
// Limits both the polygons and the corners that CalculatePath can return.
constexpr int kMaxPath = 256;
// Closer than this to the destination counts as arrived even with no stopping distance: the
// crowd's own slow-down only approaches the end point.
constexpr float kArriveDistance = 0.05f;
// A nudge of the destination smaller than this is not worth a new path.
constexpr float kSameTarget = 0.01f;
// Destinations moving less than this slide the end of the existing path instead of replanning,
// so a chased fighter does not reset the path search every frame.
constexpr float kAdjustRange = 1.0f;
// Someone else moved the object if it is this far from where the agent put it.
constexpr float kMovedAway = 1e-3f;
// At or below this horizontal speed the agent keeps its facing, because the direction of a tiny
// velocity is mostly noise.
constexpr float kTurnMinSpeed = 0.1f;

Vec3 ToVec(const float* p) {
  return {p[0], p[1], p[2]};
}
void FromVec(Vec3 v, float* p) {
  p[0] = v.x;
  p[1] = v.y;
  p[2] = v.z;
}
// NaN and infinity take the fallback too, so a bad value set on an agent never reaches the crowd
// or a square root.
float SafeNonNegative(float v, float fallback) {
  return std::isfinite(v) && v >= 0 ? v : fallback;
}

// Only what never moves shapes the mesh: a body (even a disabled or kinematic one) or a character
// capsule anywhere up the hierarchy means the collider will be elsewhere soon.
bool IsStaticGround(const Collider& c) {
  if (!c.enabled() || c.IsTrigger || !c.Navigation) return false;
  if (dynamic_cast<const CapsuleMover*>(&c)) return false;
  return !c.attachedBody() && !c.object().GetComponentInParent<PhysicsBody>();
}

struct CrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

}  // namespace

// Members are destroyed in reverse order, so the crowd and the query go before the mesh they point
// into. Keep mesh declared first.
struct NavSystem::Impl {
  NavMeshPtr mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  dtQueryFilter filter;
  int capacity = 0;
  // Largest agent radius the current crowd was initialised for; EnsureCapacity compares against it
  // to decide whether a new crowd is needed.
  float crowdRadius = 0;
  // Connected-component id of every polygon: reachability without a path search.
  std::vector<int> tileBase;
  std::vector<int> island;

  // Polygons of all tiles share one flat array. If tile 0 has 5 polygons and tile 1 has 3, the
  // bases are 0 and 5, and polygon 2 of tile 1 sits in slot 7. A null reference, a missing mesh or
  // an index out of range gives -1.
  int IslandOf(dtPolyRef ref) const {
    if (!mesh || !ref) return -1;
    unsigned int salt = 0, it = 0, ip = 0;
    mesh->decodePolyId(ref, salt, it, ip);
    if (it >= tileBase.size()) return -1;
    size_t i = static_cast<size_t>(tileBase[it]) + ip;
    return i < island.size() ? island[i] : -1;
  }

  // Flood-fills the polygon links, giving each group of connected polygons its own number. It has
  // to run again after each mesh change, since the slots follow the tile layout.
  void ComputeIslands() {
    tileBase.clear();
    island.clear();
    if (!mesh) return;
    const dtNavMesh& nav = *mesh;
    int total = 0;
    for (int t = 0; t < nav.getMaxTiles(); ++t) {
      // Empty tiles get an entry as well, so that tileBase can be indexed by the tile number
      // decoded from a reference.
      tileBase.push_back(total);
      const dtMeshTile* tile = nav.getTile(t);
      if (tile && tile->header) total += tile->header->polyCount;
    }
    island.assign(static_cast<size_t>(total), -1);
    int next = 0;
    std::vector<dtPolyRef> stack;
    for (int t = 0; t < nav.getMaxTiles(); ++t) {
      const dtMeshTile* tile = nav.getTile(t);
      if (!tile || !tile->header) continue;
      const dtPolyRef base = nav.getPolyRefBase(tile);
      for (int p = 0; p < tile->header->polyCount; ++p) {
        size_t idx = static_cast<size_t>(tileBase[static_cast<size_t>(t)]) + static_cast<size_t>(p);
        if (island[idx] >= 0) continue;
        const int id = next++;
        island[idx] = id;
        // An explicit stack instead of recursion keeps a large connected area from exhausting the
        // call stack.
        stack.assign(1, base | static_cast<dtPolyRef>(p));
        while (!stack.empty()) {
          dtPolyRef ref = stack.back();
          stack.pop_back();
          const dtMeshTile* rt = nullptr;
          const dtPoly* poly = nullptr;
          if (dtStatusFailed(nav.getTileAndPolyByRef(ref, &rt, &poly))) continue;
          for (unsigned int l = poly->firstLink; l != DT_NULL_LINK; l = rt->links[l].next) {
            dtPolyRef n = rt->links[l].ref;
            unsigned int salt = 0, it = 0, ip = 0;
            nav.decodePolyId(n, salt, it, ip);
            size_t ni = static_cast<size_t>(tileBase[it]) + ip;
            // Neighbours are marked when pushed, not when popped, so a polygon reached over
            // several edges enters the stack once.
            if (ni < island.size() && island[ni] < 0) {
              island[ni] = id;
              stack.push_back(n);
            }
          }
        }
      }
    }
  }

  // Snaps a point to the closest walkable polygon within a box of half-sizes `extents`. On false,
  // *out is untouched.
  bool Nearest(Vec3 p, const float* extents, dtPolyRef* ref, Vec3* out) const {
    if (!query) return false;
    float c[3], nearest[3];
    FromVec(p, c);
    *ref = 0;
    // Detour reports success with a zero reference when the box holds no polygon, so both must be
    // checked.
    if (dtStatusFailed(query->findNearestPoly(c, extents, &filter, ref, nearest)) || !*ref)
      return false;
    *out = ToVec(nearest);
    return true;
  }
};

NavSystem::NavSystem(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
  impl_->filter.setIncludeFlags(kNavPolyWalk);
  impl_->filter.setExcludeFlags(0);
}

// Agents may outlive the system, so they are cut loose here rather than left with a pointer to it.
NavSystem::~NavSystem() {
  for (NavAgent* a : agents_) {
    a->crowdIndex_ = -1;
    a->attached_ = false;
    a->system_ = nullptr;
  }
}

bool NavSystem::hasMesh() const {
  return impl_->mesh != nullptr;
}
const dtNavMesh* NavSystem::mesh() const {
  return impl_->mesh.get();
}

void NavSystem::SceneLoaded(World&) {
  Rebuild();
}

// A collider whose triangles are refused is logged and skipped; the rest still form the mesh.
void NavSystem::Rebuild() {
  NavGeometry geometry;
  std::vector<Vec3> verts;
  std::vector<int> tris;
  world_.ForEachObject([&](SceneObject& o) {
    for (Collider* c : o.GetComponents<Collider>()) {
      if (!IsStaticGround(*c)) continue;
      verts.clear();
      tris.clear();
      c->AppendWorldTriangles(verts, tris);
      std::string error = geometry.AddShape(verts, tris);
      if (!error.empty())
        world_.log().Write("Navigation: " + o.path() + ": " + c->typeName() + ": " + error +
                           "; left out of the navigation mesh");
    }
  });
  (void)BuildFrom(geometry);
}

// The mesh is moved into the system, so the returned result has a null mesh even on success; read
// ok, error and polyCount from it. A failed build still goes through InstallMesh, which drops the
// previous mesh.
NavMeshBuild NavSystem::BuildFrom(const NavGeometry& geometry) {
  NavMeshBuild result = BuildNavMesh(geometry, settings_);
  lastError_ = result.error;
  if (!result.ok) world_.log().Write("Navigation mesh build failed: " + result.error);
  InstallMesh(std::move(result.mesh), result.polyCount);
  return result;
}

// The order matters: indices are cleared before their crowd goes, and the crowd and query are
// released before the mesh they refer to. A null mesh is accepted and leaves the agents without a
// slot.
void NavSystem::InstallMesh(NavMeshPtr mesh, int polyCount) {
  for (NavAgent* a : agents_) a->crowdIndex_ = -1;
  impl_->crowd.reset();
  impl_->query.reset();
  impl_->mesh = std::move(mesh);
  polyCount_ = impl_->mesh ? polyCount : 0;
  // Set even for a null mesh, so that Animate does not repeat the whole build on each tick when
  // nothing is walkable.
  built_ = true;
  impl_->ComputeIslands();
  if (impl_->mesh) {
    impl_->query.reset(dtAllocNavMeshQuery());
    if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh.get(), kQueryNodes))) {
      impl_->query.reset();
      lastError_ = "navigation query could not be initialised";
      world_.log().Write("Navigation: " + lastError_);
    }
  }
  // Forgets the old size, so the new crowd starts from 32 slots again and grows to fit the agents.
  impl_->capacity = 0;
  EnsureCapacity();
  for (NavAgent* a : agents_) Place(*a, a->object().position());
}

// Creates the crowd, or replaces it when there are more agents than slots or an agent is wider
// than it was made for. A Detour crowd cannot grow in place, and its maximum radius sizes its
// neighbour grid and placement search.
void NavSystem::EnsureCapacity() {
  Impl& m = *impl_;
  if (!m.mesh || !m.query) return;
  float radius = settings_.agentRadius;
  for (NavAgent* a : agents_) radius = std::max(radius, SafeNonNegative(a->Radius, 0));
  const int wanted = static_cast<int>(agents_.size());
  if (m.crowd && wanted <= m.capacity && radius <= m.crowdRadius) return;

  // A new crowd drops every agent: keep where they stand and put them back.
  std::vector<std::pair<NavAgent*, Vec3>> placed;
  // Positions must be read before the old crowd is freed below. Agents without a slot are left out
  // and need a Place call from elsewhere.
  if (m.crowd)
    for (NavAgent* a : agents_)
      if (a->placed()) placed.emplace_back(a, ToVec(m.crowd->getAgent(a->crowdIndex_)->npos));
  for (NavAgent* a : agents_) a->crowdIndex_ = -1;

  // Doubling keeps replacements rare: with 33 agents the size goes from 32 to 64, and the next
  // replacement for lack of slots comes at 65.
  int capacity = std::max(32, m.capacity);
  while (capacity < wanted) capacity *= 2;
  m.crowd.reset(dtAllocCrowd());
  if (!m.crowd || !m.crowd->init(capacity, radius, m.mesh.get())) {
    m.crowd.reset();
    m.capacity = 0;
    lastError_ = "navigation crowd could not be initialised";
    world_.log().Write("Navigation: " + lastError_);
    return;
  }
  m.capacity = capacity;
  m.crowdRadius = radius;
  // Slot 0 of the avoidance settings and of the filters is what SendParams selects for each agent,
  // so both are set up before agents are put back.
  dtObstacleAvoidanceParams avoid = *m.crowd->getObstacleAvoidanceParams(0);
  avoid.velBias = 0.5f;
  avoid.adaptiveDivs = 7;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 3;
  m.crowd->setObstacleAvoidanceParams(0, &avoid);
  *m.crowd->getEditableFilter(0) = m.filter;
  for (auto& [a, pos] : placed) Place(*a, pos);
}

// Before the first build the agent is only registered; needsPlacement_ makes it get its slot
// later.
void NavSystem::Attach(NavAgent& agent) {
  if (agent.attached_) return;
  agent.attached_ = true;
  agents_.push_back(&agent);
  agent.crowdIndex_ = -1;
  agent.needsPlacement_ = true;
  if (built_) {
    EnsureCapacity();
    Place(agent, agent.object().position());
  }
}

void NavSystem::Detach(NavAgent& agent) {
  if (!agent.attached_) return;
  Unplace(agent);
  agent.attached_ = false;
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

// Gives up the crowd slot but keeps the agent registered and its destination intact, so a later
// Place can resume the trip.
void NavSystem::Unplace(NavAgent& agent) {
  if (agent.placed() && impl_->crowd) impl_->crowd->removeAgent(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
  agent.velocity_ = {};
}

// Needs a placed agent and a live crowd. Values equal to the last ones sent are skipped, which
// makes it cheap to call on each tick.
void NavSystem::SendParams(NavAgent& agent, float maxSpeed) {
  const float accel = SafeNonNegative(agent.Acceleration, 0);
  const float radius = SafeNonNegative(agent.Radius, settings_.agentRadius);
  const float height =
      std::isfinite(agent.Height) && agent.Height > 0 ? agent.Height : settings_.agentHeight;
  if (maxSpeed == agent.sentSpeed_ && accel == agent.sentAcceleration_ &&
      radius == agent.sentRadius_ && height == agent.sentHeight_)
    return;
  dtCrowdAgentParams p{};
  p.radius = radius;
  p.height = height;
  p.maxAcceleration = accel;
  p.maxSpeed = maxSpeed;
  // Both ranges scale with the radius: 0.4 gives 4.8 and 12. The 0.1 floor keeps a zero-radius
  // agent aware of its surroundings, with 1.2 and 3.
  p.collisionQueryRange = std::max(radius, 0.1f) * 12.0f;
  p.pathOptimizationRange = std::max(radius, 0.1f) * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  p.userData = &agent;
  impl_->crowd->updateAgentParameters(agent.crowdIndex_, &p);
  agent.sentSpeed_ = maxSpeed;
  agent.sentAcceleration_ = accel;
  agent.sentRadius_ = radius;
  agent.sentHeight_ = height;
}

// Puts the agent on the ground nearest to `position`, in a fresh slot, and moves its object there.
// Current velocity and arrival are forgotten, and a pending destination is issued again.
bool NavSystem::Place(NavAgent& agent, Vec3 position) {
  Impl& m = *impl_;
  // Cleared and recorded before success is known: an agent with no ground near it is not retried
  // on each tick, only once its object has moved or a new mesh arrives.
  agent.needsPlacement_ = false;
  agent.lastWritten_ = position;
  dtPolyRef ref = 0;
  Vec3 onMesh;
  if (!m.crowd || !m.Nearest(position, kPlaceExtents, &ref, &onMesh)) {
    Unplace(agent);
    if (agent.hasDestination_) agent.status_ = NavPathStatus::Invalid;
    agent.remaining_ = 0;
    return false;
  }
  if (agent.placed()) m.crowd->removeAgent(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
  dtCrowdAgentParams p{};
  p.radius = settings_.agentRadius;
  p.height = settings_.agentHeight;
  p.collisionQueryRange = 1;
  p.pathOptimizationRange = 1;
  float pos[3];
  FromVec(onMesh, pos);
  const int idx = m.crowd->addAgent(pos, &p);
  // The crowd can hand out a slot and still mark the agent invalid when it finds no polygon under
  // it, so that slot is given back.
  if (idx < 0 || m.crowd->getAgent(idx)->state == DT_CROWDAGENT_STATE_INVALID) {
    if (idx >= 0) m.crowd->removeAgent(idx);
    if (agent.hasDestination_) agent.status_ = NavPathStatus::Invalid;
    return false;
  }
  agent.crowdIndex_ = idx;
  // No valid parameter is negative, so -1 guarantees that the next SendParams really sends.
  agent.sentSpeed_ = agent.sentAcceleration_ = agent.sentRadius_ = agent.sentHeight_ = -1;
  SendParams(agent, SafeNonNegative(agent.Speed, 0));
  agent.object().setPosition(onMesh);
  // Read back from the object rather than copied from onMesh, so a difference introduced by
  // storing the position is not mistaken for an outside move.
  agent.lastWritten_ = agent.object().position();
  agent.velocity_ = {};
  agent.arrived_ = false;
  agent.remaining_ = 0;
  if (agent.hasDestination_) Issue(agent);
  return true;
}

// Drops the crowd target. Without zeroVelocity the agent slows down within its acceleration limit;
// with it, all three crowd velocities are cleared so it stands still at once.
void NavSystem::Halt(NavAgent& agent, bool zeroVelocity) {
  if (!agent.placed() || !impl_->crowd) return;
  impl_->crowd->resetMoveTarget(agent.crowdIndex_);
  if (zeroVelocity) {
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(agent.crowdIndex_);
    for (int i = 0; i < 3; ++i) ag->vel[i] = ag->nvel[i] = ag->dvel[i] = 0;
    agent.velocity_ = {};
  }
}

// Turns requested_ into a crowd target and sets the status: Invalid when no ground is near the
// request, Unreachable when that ground is on another island. True means the destination was
// accepted, even if no new search was needed.
bool NavSystem::Issue(NavAgent& agent) {
  Impl& m = *impl_;
  if (!agent.placed() || !m.crowd) return false;
  dtCrowdAgent* ag = m.crowd->getEditableAgent(agent.crowdIndex_);
  dtPolyRef ref = 0;
  Vec3 dest;
  if (!m.Nearest(agent.requested_, kPlaceExtents, &ref, &dest)) {
    agent.status_ = NavPathStatus::Invalid;
    agent.destination_ = agent.requested_;
    agent.remaining_ = 0;
    agent.arrived_ = false;
    Halt(agent, false);
    return false;
  }
  const Vec3 previous = agent.destination_;
  const bool wasComplete = agent.status_ == NavPathStatus::Complete;
  agent.destination_ = dest;
  // The first corridor polygon is the one the agent stands on. Comparing islands rejects a
  // hopeless target without a search that would flood the whole reachable area.
  if (m.IslandOf(ag->corridor.getFirstPoly()) != m.IslandOf(ref)) {
    agent.status_ = NavPathStatus::Unreachable;
    agent.remaining_ = 0;
    agent.arrived_ = false;
    Halt(agent, false);
    return false;
  }
  agent.status_ = NavPathStatus::Complete;
  // A stopped agent keeps its checked destination, but no movement is requested.
  if (agent.stopped_) return true;

  const Vec3 here = ToVec(ag->npos);
  // An agent that has arrived stays at rest while the new destination is within its stopping
  // distance. With a stop of 2 and a target now 1.5 away, only remaining_ changes; at 2.5 it sets
  // off again.
  if (agent.arrived_ && wasComplete) {
    if (Distance(previous, dest) < kSameTarget) return true;
    const float stop = SafeNonNegative(agent.StoppingDistance, 0);
    if (stop > 0 && Distance(here, dest) <= stop) {
      agent.remaining_ = Distance(here, dest);
      return true;
    }
  }
  agent.arrived_ = false;
  const Vec3 current = ToVec(ag->targetPos);
  const float moved = Distance(current, dest);
  if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
    if (moved < kSameTarget) return true;
    if (moved < kAdjustRange) {
      float p[3];
      FromVec(dest, p);
      // The corridor end slides along the mesh surface and can be held up by a wall, so the point
      // reached is checked. More than 0.05 off falls through to a full search.
      if (ag->corridor.moveTargetPosition(p, m.query.get(), &m.filter) &&
          Distance(ToVec(ag->corridor.getTarget()), dest) < 0.05f) {
        // The crowd keeps its own copy of the target; without this update the next call would
        // measure from the old place.
        ag->targetRef = ag->corridor.getLastPoly();
        dtVcopy(ag->targetPos, ag->corridor.getTarget());
        return true;
      }
    }
  } else if (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
             ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
             ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) {
    // A search is under way; it lands near enough and the end is slid once it has.
    if (moved < kAdjustRange) return true;
  }
  float p[3];
  FromVec(dest, p);
  if (!m.crowd->requestMoveTarget(agent.crowdIndex_, ref, p)) {
    agent.status_ = NavPathStatus::Invalid;
    return false;
  }
  // A straight-line estimate until AfterUpdate can add up the path corners.
  agent.remaining_ = Distance(here, dest);
  return true;
}

void NavSystem::Animate(World&, float dt) {
  if (!built_) Rebuild();
  Impl& m = *impl_;
  bool any = false;
  for (NavAgent* a : agents_) {
    const Vec3 at = a->object().position();
    // Squared lengths are compared, which avoids a square root per agent.
    const bool movedAway = (at - a->lastWritten_).SqrLength() > kMovedAway * kMovedAway;
    if (a->needsPlacement_ || movedAway) Place(*a, at);
    if (!a->placed()) continue;
    any = true;
    float maxSpeed = SafeNonNegative(a->Speed, 0);
    const float stop = SafeNonNegative(a->StoppingDistance, 0);
    // Brake so as to come to rest at the stopping distance rather than slide past it.
    if (a->status_ == NavPathStatus::Complete && !a->arrived_ && a->remaining_ > 0)
      maxSpeed = std::min(maxSpeed, std::sqrt(2.0f * SafeNonNegative(a->Acceleration, 0) *
                                              std::max(0.0f, a->remaining_ - stop)));
    // The braking cap is the speed from which the acceleration can just stop in the distance left.
    // With acceleration 8, 2 units remaining and a stop of 1, it is sqrt(2 * 8 * 1) = 4; at the
    // stopping distance it reaches 0.
    SendParams(*a, maxSpeed);
  }
  // Written as !(dt > 0) so that NaN is refused along with zero and negative steps.
  if (!any || !m.crowd || !(dt > 0)) return;
  m.crowd->update(dt, nullptr);
  for (NavAgent* a : agents_)
    if (a->placed()) AfterUpdate(*a, dt);
}

void NavSystem::AfterUpdate(NavAgent& agent, float dt) {
  const dtCrowdAgent* ag = impl_->crowd->getAgent(agent.crowdIndex_);
  const Vec3 pos = ToVec(ag->npos);
  SceneObject& o = agent.object();
  o.setPosition(pos);
  agent.lastWritten_ = o.position();
  agent.velocity_ = ToVec(ag->vel);

  // Height is dropped so that slopes do not tilt the agent.
  Vec3 flat{agent.velocity_.x, 0, agent.velocity_.z};
  const float turnRate = SafeNonNegative(agent.AngularSpeed, 0);
  if (flat.Length() > kTurnMinSpeed && turnRate > 0) {
    const Quat current = o.rotation();
    const Quat wanted = Quat::LookRotation(flat.Normalized());
    const float angle = Angle(current, wanted);
    const float step = turnRate * dt;
    // Turns by at most `step`: with 90 degrees to go and a step of 9, a tenth of the way. The
    // first branch also covers a zero angle, which would otherwise be a divisor.
    o.setRotation(angle <= step ? wanted : Slerp(current, wanted, step / angle));
  }

  if (!agent.hasDestination_ || agent.status_ != NavPathStatus::Complete) {
    agent.remaining_ = 0;
    return;
  }
  // With no active path there are no corners to add up, so the straight distance is reported.
  if (agent.arrived_ || agent.stopped_ || ag->targetState == DT_CROWDAGENT_TARGET_NONE) {
    agent.remaining_ = Distance(pos, agent.destination_);
    return;
  }
  // The crowd keeps only the next few corners; past them the rest is taken as a straight line.
  float remaining = 0;
  Vec3 from = pos;
  bool reachedEnd = false;
  for (int i = 0; i < ag->ncorners; ++i) {
    Vec3 c = ToVec(&ag->cornerVerts[static_cast<size_t>(i) * 3]);
    remaining += Distance(from, c);
    from = c;
    if (ag->cornerFlags[i] & DT_STRAIGHTPATH_END) reachedEnd = true;
  }
  if (!reachedEnd) remaining += Distance(from, ToVec(ag->targetPos));
  agent.remaining_ = remaining;

  const float stop = SafeNonNegative(agent.StoppingDistance, 0);
  // Arrival counts only once the search has settled; before that the corners may belong to a
  // provisional path.
  if (ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
      remaining <= std::max(stop, kArriveDistance)) {
    agent.arrived_ = true;
    Halt(agent, true);
  }
}

// The negated test refuses NaN as well as negative distances.
bool NavSystem::SamplePosition(Vec3 point, float maxDistance, Vec3* out) const {
  if (!(maxDistance >= 0)) return false;
  const float e[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  Vec3 p;
  // The search area is a box, whose corners lie farther away than maxDistance. For a distance of
  // 1, a hit at offset (0.9, 0.9, 0) is about 1.27 away and is rejected here.
  if (!impl_->Nearest(point, e, &ref, &p) || Distance(p, point) > maxDistance) return false;
  if (out) *out = p;
  return true;
}

bool NavSystem::Connected(Vec3 a, Vec3 b) const {
  dtPolyRef ra = 0, rb = 0;
  Vec3 pa, pb;
  if (!impl_->Nearest(a, kPlaceExtents, &ra, &pa) || !impl_->Nearest(b, kPlaceExtents, &rb, &pb))
    return false;
  return impl_->IslandOf(ra) == impl_->IslandOf(rb);
}

// Plans a path without an agent. Unreachable means the search ended on a polygon other than the
// goal's; the corners then lead as far as it got.
NavPathStatus NavSystem::CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>* corners) const {
  const Impl& m = *impl_;
  if (corners) corners->clear();
  dtPolyRef ra = 0, rb = 0;
  Vec3 pa, pb;
  if (!m.Nearest(from, kPlaceExtents, &ra, &pa) || !m.Nearest(to, kPlaceExtents, &rb, &pb))
    return NavPathStatus::Invalid;
  float sa[3], sb[3];
  FromVec(pa, sa);
  FromVec(pb, sb);
  std::vector<dtPolyRef> path(kMaxPath);
  int count = 0;
  if (dtStatusFailed(m.query->findPath(ra, rb, sa, sb, &m.filter, path.data(), &count, kMaxPath)) ||
      count == 0)
    return NavPathStatus::Invalid;
  const bool complete = path[static_cast<size_t>(count - 1)] == rb;
  float end[3];
  dtVcopy(end, sb);
  // A partial path must end on its own last polygon, so the goal is pulled to the closest point
  // there before corners are traced.
  if (!complete)
    m.query->closestPointOnPoly(path[static_cast<size_t>(count - 1)], sb, end, nullptr);
  if (corners) {
    std::vector<float> pts(static_cast<size_t>(kMaxPath) * 3);
    int n = 0;
    if (dtStatusSucceed(m.query->findStraightPath(sa, end, path.data(), count, pts.data(), nullptr,
                                                  nullptr, &n, kMaxPath)))
      for (int i = 0; i < n; ++i) corners->push_back(ToVec(&pts[static_cast<size_t>(i) * 3]));
  }
  return complete ? NavPathStatus::Complete : NavPathStatus::Unreachable;
}

}  // namespace ka
