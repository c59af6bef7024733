// Grab and throw: a held object rides the grip point of the active model, kinematic and without
// collision, until the throw clip releases it or a hit drops it.
#include "fighters/character_init.h"
#include "fighters/grab_zone.h"
#include "fighters/player.h"
#include "hazards/dynamite.h"
#include "hazards/hit_physic.h"
#include "locomotion/third_person_controller.h"
#include "platform/anim/animation_graph.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

namespace ka {

namespace {
bool InImpactState(const AnimationGraph* graph) {
  if (!graph) return false;
  return graph->IsState(0, "Impact1") || graph->IsState(0, "Impact2") ||
         graph->IsState(0, "Impact3") || graph->IsState(0, "Impact4");
}

void SetCollidersEnabled(SceneObject& o, bool on) {
  for (Collider* c : o.GetComponents<Collider>()) c->setEnabled(on);
}

void Restart(const std::vector<Ref<SceneObject>>& list, size_t i) {
  if (i >= list.size() || !list[i]) return;
  list[i]->SetActive(false);
  list[i]->SetActive(true);
}

// The body leaves the hand at rest: whatever velocity the kinematic body picked up from the
// swinging hand (or from the move to the release point) is not part of the throw.
void MakeDynamic(PhysicsBody& body) {
  body.setIsKinematic(false);
  body.setVelocity(Vec3{});
  body.setAngularVelocity(Vec3{});
}
}  // namespace

SceneObject* Player::GripPoint() const {
  if (!CurrentCharacter) return nullptr;
  auto* init = CurrentCharacter->GetComponent<CharacterInit>();
  return init && init->GrabPoint ? init->GrabPoint.get() : nullptr;
}

bool Player::Holds(const SceneObject* prop) const {
  return prop && prop->IsChildOf(object());
}

void Player::Grab() {
  if (Grabbed) {
    ThrowAnim();
    return;
  }
  if (Controlable) {
    auto* zone = GrabZone ? GrabZone->GetComponent<ka::GrabZone>() : nullptr;
    Projectile = zone ? zone->Projectile.get() : nullptr;
  }
  SceneObject* prop = Projectile.get();
  if (!prop || !prop->activeInHierarchy()) return;
  if (InImpactState(m_Animator.get())) return;
  if (!m_ThirdPersonController || !m_ThirdPersonController->CanMove ||
      !m_ThirdPersonController->Grounded)
    return;
  // An object in another fighter's hand stays there: the brain of an AI fighter may have chosen
  // it before it was picked up.
  if (prop->parent() && prop->parent()->GetComponentInParent<Player>()) return;
  SceneObject* grip = GripPoint();
  if (!grip) return;

  StopRoutine(ChangeTopLayerWeight);
  LayerTopGrabOn();
  if (m_Animator) m_Animator->SetTrigger("Grab");

  // Held before the collider goes off: switching it off reports the trigger exits at once, and
  // the fighter's own exit step forgets an object it does not hold.
  Grabbed = true;
  if (auto* body = prop->GetComponent<PhysicsBody>()) body->setIsKinematic(true);
  SetCollidersEnabled(*prop, false);
  prop->SetParent(grip, false);
  prop->setLocalPosition(Vec3{});
  prop->setLocalRotation(Quat::Identity());

  auto* hit = prop->GetComponent<HitPhysic>();
  if (hit && hit->NeedGuaranteedHit)
    if (auto* body = prop->GetComponent<PhysicsBody>()) body->setCollisionDetection(0);

  Restart(GrabThrowSnd, 0);
}

void Player::ThrowAnim() {
  if (!Grabbed || !m_Animator) return;
  // Once the throw is on its way (the cross-fade into "Throw" counts) a second press does nothing.
  if (!m_Animator->IsState(2, "Grab") || m_Animator->IsInTransition(2)) return;
  m_Animator->SetTrigger("Throw");
}

Routine Player::ContinuousSpeculativeDelay(Ref<SceneObject> projectile) {
  co_await Wait(0.07f);
  if (!projectile) co_return;
  if (auto* body = projectile->GetComponent<PhysicsBody>()) body->setCollisionDetection(1);
}

void Player::ThrowProjectile() {
  SceneObject* prop = Projectile.get();
  if (!Holds(prop)) return;
  auto* hit = prop->GetComponent<HitPhysic>();
  if (hit && hit->NeedGuaranteedHit) StartRoutine(ContinuousSpeculativeDelay(prop));

  prop->SetParent(nullptr, true);
  if (ThrowPoint) prop->SetPositionAndRotation(ThrowPoint->position(), ThrowPoint->rotation());
  auto* body = prop->GetComponent<PhysicsBody>();
  if (body) MakeDynamic(*body);
  SetCollidersEnabled(*prop, true);
  if (body && ThrowPoint) {
    body->AddForce(ThrowPoint->forward() * 20.0f, ForceMode::Impulse);
    body->AddTorque(ThrowPoint->right() * 60.0f, ForceMode::Impulse);
  }

  if (hit) hit->HittedCharacter = &object();
  if (auto* charge = prop->GetComponent<Dynamite>()) charge->PlayerTagged = Controlable;

  Restart(GrabThrowSnd, 1);
  Projectile = nullptr;
  if (m_Animator) m_Animator->ResetTrigger("Throw");
}

void Player::DropProjectile() {
  // Only what this fighter grips: `Projectile` may name an object merely in reach, or one that
  // another fighter has picked up since.
  SceneObject* prop = Projectile.get();
  if (!Holds(prop)) return;
  Grabbed = false;
  prop->SetParent(nullptr, true);
  auto* body = prop->GetComponent<PhysicsBody>();
  if (body) MakeDynamic(*body);
  SetCollidersEnabled(*prop, true);
  if (body && ThrowPoint) {
    body->AddForce(ThrowPoint->up() * 4.0f, ForceMode::Impulse);
    body->AddTorque(ThrowPoint->right() * 4.0f, ForceMode::Impulse);
  }
  Projectile = nullptr;
}

}  // namespace ka
