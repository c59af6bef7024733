// The fighter's own actions (punch, kick, uppercut, jump kick, dodge roll), its stamina and the
// hit-box switches that the attack clips call at the moment of contact.
#include <algorithm>

#include "fighters/player.h"
#include "locomotion/third_person_controller.h"
#include "platform/anim/animation_graph.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

namespace ka {

namespace {
bool InImpact(const AnimationGraph* graph) {
  if (!graph) return false;
  return graph->IsState(0, "Impact1") || graph->IsState(0, "Impact2") ||
         graph->IsState(0, "Impact3") || graph->IsState(0, "Impact4");
}
}  // namespace

bool Player::ControllerCanMove() const {
  return m_ThirdPersonController && m_ThirdPersonController->CanMove;
}

bool Player::ControllerGrounded() const {
  return m_ThirdPersonController && m_ThirdPersonController->Grounded;
}

// --- actions ---

void Player::Punch() {
  if (Grabbed) {
    ThrowAnim();
    return;
  }
  if (!(Stamina > 0)) return;
  if (InImpact(m_Animator.get()) || !ControllerCanMove()) return;
  HeavyAtackTimer = 0.0f;
  HeavyAtackTimerRun = false;
  Slowed = true;
  if (m_Animator) m_Animator->SetTrigger("Punch");
  LayerTopOn();
}

void Player::Kick() {
  if (!(Stamina > 0) || Grabbed || !ControllerGrounded()) return;
  LayerTopOff();
  CantMove();
  if (m_Animator) m_Animator->SetTrigger("Kick");
}

void Player::Uppercut() {
  if (!(Stamina >= 5) || Grabbed || !ControllerGrounded()) return;
  LayerTopOff();
  CantMove();
  if (m_Animator) m_Animator->SetTrigger("Uppercut");
}

void Player::KickJump() {
  if (!(Stamina > 5) || Grabbed || !ControllerGrounded()) return;
  DistanceMode = 1;
  LayerTopOff();
  if (m_Animator) m_Animator->SetTrigger("KickJump");
}

void Player::Dodge() {
  if (!(Stamina > 0) || Grabbed || !ControllerGrounded()) return;
  // A knocked-out or ragdolled fighter never rolls: the brain of an AI fighter still hears
  // contacts while it lies there, and a roll begun then would keep its invulnerability for good,
  // since the clip that ends it never plays after the stand-up's rebind.
  if (Dead || ragdollOn_) return;
  if ((!Slowed && ControllerCanMove()) || !Controlable) dodge();
}

void Player::dodge() {
  if (m_Animator) {
    if (m_Animator->IsState(1, "Punch") || m_Animator->IsState(1, "Punch 1") ||
        m_Animator->IsState(0, "Kick") || m_Animator->IsState(0, "KickJump"))
      return;
  }
  DistanceMode = 0;
  if (m_Animator) m_Animator->SetTrigger("Dodge");
  IFrames = true;
  if (DodgeSound) {
    SceneObject& self = object();
    world().Instantiate(*DodgeSound, self.position(), Quat::Identity(), &self);
  }
}

// --- stamina ---

void Player::StaminaMinus(float amount) {
  IsStaminaRegen = false;
  Stamina = std::max(Stamina - amount, 0.0f);
  StopRoutine(StaminaRecoverDelay);
  StaminaRecoverDelay = StartRoutine(STaminaRegenDelay());
}

Routine Player::STaminaRegenDelay() {
  co_await Wait(1.5f);
  IsStaminaRegen = true;
}

void Player::StaminaPunch() {
  StaminaMinus(5);
}

void Player::StaminaKick() {
  StaminaMinus(40);
}

void Player::StaminaUppercut() {
  StaminaMinus(40);
}

void Player::StaminaDodge() {
  StaminaMinus(10);
}

void Player::StaminaRegen() {
  const float step = 80.0f * world().time().deltaTime;
  Stamina = Stamina < 100.0f ? std::min(Stamina + step, 100.0f) : std::max(Stamina - step, 100.0f);
}

// --- hit-box switches ---

void Player::HitBoxOn(int box, int effect, float cost) {
  if (box >= 0 && box < static_cast<int>(HitBoxes.size()))
    if (SceneObject* o = HitBoxes[static_cast<size_t>(box)].get())
      for (Collider* c : o->GetComponents<Collider>()) c->setEnabled(true);
  if (effect >= 0 && effect < static_cast<int>(PunchEffect.size()))
    if (SceneObject* fx = PunchEffect[static_cast<size_t>(effect)].get()) {
      // Re-activation restarts an effect that is still showing the previous blow.
      fx->SetActive(false);
      fx->SetActive(true);
    }
  StaminaMinus(cost);
}

void Player::LeftPunchCol() {
  HitBoxOn(0, 1, 5);
}

void Player::RightPunchCol() {
  HitBoxOn(0, 0, 5);
}

void Player::KickCol() {
  HitBoxOn(1, 4, 40);
}

void Player::KickJumpCol() {
  HitBoxOn(2, 3, 40);
}

void Player::UppercutCol() {
  HitBoxOn(3, 2, 40);
}

void Player::IFramesOn() {
  IFrames = true;
}

void Player::IFramesOff() {
  IFrames = false;
}

}  // namespace ka
