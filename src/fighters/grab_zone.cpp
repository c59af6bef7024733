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
  // Shown by each step's stay events and hidden before the next step when none came, so the
  // button is up exactly while something is in reach. It is not switched off and on again every
  // step while it stays up: a press on it would be cut short.
  if (!stayedLastStep_) ShowUseButton(false);
  stayedLastStep_ = false;
}

void GrabZone::OnTriggerStay(Collider& other) {
  SceneObject* o = GrabbableOf(other);
  if (!o) return;
  Projectile = o;
  stayedLastStep_ = true;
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
