#include "hazards/level_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "fighters/player.h"
#include "fighters/ragdoll.h"
#include "hazards/debris_off.h"
#include "hazards/die_trigger.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

namespace ka {

namespace {
std::string At(Vec3 p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return buf;
}

bool Finite(Vec3 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The check walks every object of the level; a type compare per component rules out the many
// objects without a fighter for far less than the cast that GetComponent makes on each.
template <class T>
T* ComponentOfExactly(const SceneObject& o) {
  static_assert(std::is_final_v<T>, "only a final type has no subclass the compare would miss");
  for (const auto& c : o.components())
    if (typeid(*c) == typeid(T)) return o.GetComponent<T>();
  return nullptr;
}
}  // namespace

void LevelBounds::Start() {
  if (AutoBounds) DeriveFromGeometry();
  active_ = Min.x < Max.x && Min.y < Max.y && Min.z < Max.z;
  if (!active_) Log("LevelBounds on " + object().path() + ": empty box, the safety net is off");
}

void LevelBounds::DeriveFromGeometry() {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  Vec3 lo{kInf, kInf, kInf}, hi{-kInf, -kInf, -kInf};
  world().ForEachObject([&](SceneObject& o) {
    for (Collider* c : o.GetComponents<Collider>()) {
      if (c->IsTrigger || c->attachedBody() || !c->isActiveAndEnabled()) continue;
      if (dynamic_cast<CapsuleMover*>(c)) continue;
      Vec3 a, b;
      c->GetBounds(a, b);
      if (!Finite(a) || !Finite(b)) continue;
      lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
      hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
    }
  });
  if (!(lo.x <= hi.x)) {
    Min = Max = Vec3{};
    return;
  }
  // Launch pads and blasts throw things high: the box reaches twice as far up as sideways.
  Min = {lo.x - Margin, lo.y - DepthMargin, lo.z - Margin};
  Max = {hi.x + Margin, hi.y + 2 * Margin, hi.z + Margin};
}

bool LevelBounds::Inside(Vec3 p) const {
  // A position that is no number at all (a body blown up by the solver) is out as well.
  return p.x >= Min.x && p.x <= Max.x && p.y >= Min.y && p.y <= Max.y && p.z >= Min.z &&
         p.z <= Max.z;
}

void LevelBounds::FixedUpdate() {
  if (!active_) return;
  if (++steps_ < std::max(CheckEvery, 1)) return;
  steps_ = 0;
  Check();
}

void LevelBounds::Check() {
  std::vector<Player*> fighters;
  std::vector<PhysicsBody*> bodies;
  world().ForEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    if (auto* p = ComponentOfExactly<Player>(o)) fighters.push_back(p);
    if (auto* b = o.GetComponent<PhysicsBody>()) bodies.push_back(b);
  });

  for (Player* p : fighters) {
    if (p->Dead) continue;
    Vec3 where = p->object().position();
    bool out = !Inside(where);
    if (!out)
      if (PhysicsBody* bone = p->BodyBone(); bone && !bone->isKinematic()) {
        where = bone->object().position();
        out = !Inside(where);
      }
    if (!out) continue;
    ++FightersOut;
    Log("Out of bounds: fighter " + p->object().name() + " knocked out at " + At(where) + " (" +
        std::to_string(FightersOut) + " so far)");
    KnockOutByVolume(*p, object());
  }

  for (PhysicsBody* b : bodies) HandleBody(*b);

  // Forget the homes of bodies that are gone (debris that removed itself).
  if (++checks_ % 100 == 0) std::erase_if(homes_, [](const auto& kv) { return !kv.second.body; });
}

void LevelBounds::HandleBody(PhysicsBody& body) {
  if (body.isKinematic() || !body.enabled()) return;
  SceneObject& o = body.object();
  // Ragdoll bones are the fighters' own; the fighter check above handles them.
  if (o.GetComponent<Ragdoll>() || o.GetComponentInParent<Player>()) return;
  const Vec3 p = o.position();
  if (Inside(p)) {
    homes_.try_emplace(o.serial(), Home{&body, p, o.rotation()});
    return;
  }
  auto home = homes_.find(o.serial());
  if (PutBackProps && !o.GetComponent<DebrisOff>() && home != homes_.end()) {
    ++PropsPutBack;
    Log("Out of bounds: " + o.name() + " at " + At(p) + " put back (" +
        std::to_string(PropsPutBack) + " so far)");
    body.setVelocity(Vec3{});
    body.setAngularVelocity(Vec3{});
    o.SetPositionAndRotation(home->second.position, home->second.rotation);
    return;
  }
  ++PropsRemoved;
  Log("Out of bounds: " + o.name() + " at " + At(p) + " removed (" + std::to_string(PropsRemoved) +
      " so far)");
  if (home != homes_.end()) homes_.erase(home);
  // Disabled at once so that the next check, before the removal at the end of the frame, does
  // not count it again.
  body.setEnabled(false);
  world().Remove(o);
}

void LevelBounds::Reflect(TypeBuilder<LevelBounds>& t) {
  using L = LevelBounds;
  t.Field("AutoBounds", &L::AutoBounds)
      .Field("Margin", &L::Margin)
      .Field("DepthMargin", &L::DepthMargin)
      .Field("Min", &L::Min)
      .Field("Max", &L::Max)
      .Field("PutBackProps", &L::PutBackProps)
      .Field("CheckEvery", &L::CheckEvery);
}

}  // namespace ka
