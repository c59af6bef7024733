/*
 * Applies an attack when its trigger touches something and nearly freezes the attacker's motion
 * for a moment. On hitting a "Hittable" target that is not protected, OnTriggerEnter() switches
 * the box's own colliders off, so later contacts are ignored until they are enabled again, and
 * calls PauseAnim() before dealing damage. PauseAnim() slows the animation and starts
 * AnimSpeedReset(); EndPause() undoes the pause, whether reached from that routine, OnDisable() or
 * OnDestroy().
 */
#include "fighters/hit_box_dmg.h"

#include <utility>

#include "fighters/player.h"
#include "hazards/dynamite.h"
#include "hazards/hit_physic.h"
#include "locomotion/third_person_controller.h"
#include "platform/anim/animation_graph.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"

namespace ka {

// The first flag set wins, so kick and uppercut together give 1.
int HitBoxDmg::TypeOf(bool kick, bool kickJump, bool uppercut) {
  if (kick) return 1;
  if (kickJump) return 2;
  if (uppercut) return 3;
  return 0;
}

void HitBoxDmg::Start() {
  TypeHit = TypeOf(Kick, KickJump, Uppercut);
}

void HitBoxDmg::OnTriggerEnter(Collider& other) {
  // Several contacts can be reported in the step that switched the box off after its hit.
  bool armed = false;
  for (Collider* own : object().GetComponents<Collider>()) armed = armed || own->enabled();
  if (!armed) return;

  SceneObject& target = other.object();
  SceneObject* attacker = PlayerObj.get();
  if (target.CompareTag("Hittable") && &target != attacker) {
    Player* victim = target.GetComponent<Player>();
    // A victim with IFrames leaves the box on, so the same swing can still hit something else.
    if (!victim || !victim->IFrames) {
      for (Collider* own : object().GetComponents<Collider>()) own->setEnabled(false);
      PauseAnim();
    }
    if (victim && !victim->IFrames) {
      victim->Damage(Damage, attacker, TypeHit);
      // HP is read after Damage(), so a fighter this blow brought to 0 is not thrown from here.
      if ((Kick || KickJump) && victim->HP > 0) {
        victim->RagdollOn();
        victim->ImpulseBody(attacker);
      }
      if (Uppercut && victim->HP > 0) {
        victim->RagdollOn();
        victim->ImpulseUppercut(attacker);
      }
    }
  }

  // The reactions from here on do not need the "Hittable" tag or a damaged victim.
  if (auto* prop = target.GetComponent<HitPhysic>()) prop->ImpulseByHit(attacker);

  if (auto* charge = target.GetComponent<Dynamite>()) {
    if (Player* p = attacker ? attacker->GetComponent<Player>() : nullptr)
      if (p->Controlable) charge->PlayerTagged = true;
    charge->Activate();
  }
}

void HitBoxDmg::PauseAnim() {
  SceneObject* attacker = PlayerObj.get();
  if (!attacker) return;
  if (auto* graph = attacker->GetComponent<AnimationGraph>()) graph->speed = 0.01f;
  float pause = 0.1f;
  if (KickJump) {
    pause = 0.2f;
    // Only a component found enabled is noted, so EndPause() does not switch on what was off
    // before the pause; a second pause keeps the first one's notes.
    if (auto* c = attacker->GetComponent<ThirdPersonController>(); c && c->enabled()) {
      c->setEnabled(false);
      disabledController_ = true;
    }
    if (auto* p = attacker->GetComponent<Player>(); p && p->enabled()) {
      p->setEnabled(false);
      disabledPlayer_ = true;
    }
  }
  pausing_ = true;
  StopRoutine(reset_);
  reset_ = StartRoutine(AnimSpeedReset(pause));
  // A box on an inactive object cannot wait: the pause ends at once.
  if (!reset_) EndPause();
}

Routine HitBoxDmg::AnimSpeedReset(float pause) {
  co_await Wait(pause);
  reset_ = {};
  EndPause();
}

void HitBoxDmg::EndPause() {
  // Several paths can end the same pause; the flag lets only the first of them undo it.
  if (!pausing_) return;
  pausing_ = false;
  SceneObject* attacker = PlayerObj.get();
  // Both notes are cleared before the early returns, so they cannot leak into the next pause.
  const bool controller = std::exchange(disabledController_, false);
  const bool player = std::exchange(disabledPlayer_, false);
  if (!attacker) return;
  if (auto* graph = attacker->GetComponent<AnimationGraph>()) graph->speed = 1.0f;
  Player* p = attacker->GetComponent<Player>();
  // A fighter counted out meanwhile stays switched off: its knock-out disabled it for good.
  if (p && p->Dead && p->Lives < 1) return;
  if (controller)
    if (auto* c = attacker->GetComponent<ThirdPersonController>()) c->setEnabled(true);
  if (player && p) p->setEnabled(true);
}

void HitBoxDmg::OnDisable() {
  // Deactivating the attacker (a respawn, a kill volume) ends the reset routine with it.
  StopRoutine(reset_);
  EndPause();
}

void HitBoxDmg::OnDestroy() {
  StopRoutine(reset_);
  EndPause();
}

void HitBoxDmg::Reflect(TypeBuilder<HitBoxDmg>& t) {
  t.Field("Damage", &HitBoxDmg::Damage)
      .Field("Kick", &HitBoxDmg::Kick)
      .Field("KickJump", &HitBoxDmg::KickJump)
      .Field("Uppercut", &HitBoxDmg::Uppercut)
      .Field("PlayerObj", &HitBoxDmg::PlayerObj);
  t.Op("PauseAnim", &HitBoxDmg::PauseAnim);
}

}  // namespace ka
