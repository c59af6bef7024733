#include "hazards/props_break.h"

#include "fighters/hit_box_dmg.h"
#include "hazards/explosion.h"
#include "hazards/hit_physic.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

namespace ka {

namespace {
bool IsBullet(const SceneObject& o) {
  auto* hit = o.GetComponent<HitPhysic>();
  return hit && hit->Bullet;
}

// The other side of a contact: the collider's own object, and the object of the body that a child
// collider moves with.
template <class F>
bool EitherObject(Collider* c, SceneObject* o, F&& test) {
  if (o && test(*o)) return true;
  if (c)
    if (PhysicsBody* body = c->attachedBody())
      if (&body->object() != o && test(body->object())) return true;
  return false;
}
}  // namespace

void Props_Break::OnTriggerEnter(Collider& other) {
  if (EitherObject(&other, &other.object(), [&](const SceneObject& o) {
        return IsBullet(o) || o.GetComponent<Explosion>() ||
               (BreakByPunch && o.GetComponent<HitBoxDmg>());
      }))
    BreakProp();
}

void Props_Break::OnCollisionEnter(const Collision& collision) {
  if (EitherObject(collision.collider, collision.object, [&](const SceneObject& o) {
        return IsBullet(o) || (BreakByPunch && o.GetComponent<HitBoxDmg>());
      }))
    BreakProp();
}

void Props_Break::BreakProp() {
  // Two contacts in one step (a bullet and a blast) break it once.
  if (broken_) return;
  broken_ = true;
  if (BreakedProp) {
    BreakedProp->SetParent(nullptr, true);
    BreakedProp->SetActive(true);
  }
  object().SetActive(false);
}

void Props_Break::Reflect(TypeBuilder<Props_Break>& t) {
  t.Field("BreakedProp", &Props_Break::BreakedProp)
      .Field("BreakByPunch", &Props_Break::BreakByPunch)
      .Field("NeedBreak", &Props_Break::NeedBreak);
  t.Op("BreakProp", &Props_Break::BreakProp);
}

}  // namespace ka
