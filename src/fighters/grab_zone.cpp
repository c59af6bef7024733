#include "fighters/grab_zone.h"

#include "fighters/player.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

namespace ka {

namespace {
// The pick-up marker sits on the object of the collider, or on the object of the body that a
// child collider belongs to.
SceneObject* GrabbableOf(Collider& c) {
  if (c.object().GetComponent<Grabbed>()) return &c.object();
  if (PhysicsBody* body = c.attachedBody())
    if (body->object().GetComponent<Grabbed>()) return &body->object();
  return nullptr;
}
}  // namespace

void GrabZone::Start() {
  ShowUseButton(false);
}

void GrabZone::FixedUpdate() {
  // Hidden before every physics step and shown again by the step's stay events, so the button is
  // up exactly while something is in reach.
  ShowUseButton(false);
}

void GrabZone::OnTriggerStay(Collider& other) {
  SceneObject* o = GrabbableOf(other);
  if (!o) return;
  Projectile = o;
  ShowUseButton(true);
}

void GrabZone::OnTriggerExit(Collider& other) {
  SceneObject* o = GrabbableOf(other);
  if (!o) return;
  // Another object still in the zone keeps its claim; its next stay event re-sets it anyway.
  if (Projectile.get() == o || !Projectile) {
    Projectile = nullptr;
    ShowUseButton(false);
  }
}

void GrabZone::ShowUseButton(bool on) {
  if (Player::PcControls || !player || !player->UseBtn) return;
  player->UseBtn->SetActive(on);
}

void GrabZone::Reflect(TypeBuilder<GrabZone>& t) {
  t.Field("player", &GrabZone::player);
}

}  // namespace ka
