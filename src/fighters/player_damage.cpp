// The fighter's reaction chain: damage and hit reactions, the ragdoll and its stand-up, the
// knock-out with its lives, rewards and slow motion, and the respawn.
#include <string>

#include "ai/ai_character_control.h"
#include "economy/rewards.h"
#include "economy/saved_progress.h"
#include "fighters/player.h"
#include "fighters/ragdoll.h"
#include "hazards/hit_physic.h"
#include "hazards/slowmo.h"
#include "locomotion/third_person_controller.h"
#include "match/game_manager.h"
#include "match/match_record.h"
#include "match/spawner.h"
#include "platform/anim/animation_graph.h"
#include "platform/core/world.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/follow_camera_rig.h"

namespace ka {

namespace {
constexpr float kSpinTorque = 1e10f;

SceneObject* Element(const std::vector<Ref<SceneObject>>& list, size_t i) {
  return i < list.size() ? list[i].get() : nullptr;
}

void SpawnAt(World& w, const SceneObject* original, const SceneObject* at) {
  if (!original || !at) return;
  w.Instantiate(*original, at->position(), Quat::Identity());
}
}  // namespace

Ragdoll* Player::BodyBoneMarker() const {
  return RagdollBones.size() > 5 ? RagdollBones[5].get() : nullptr;
}

PhysicsBody* Player::BodyBone() const {
  Ragdoll* bone = BodyBoneMarker();
  return bone ? bone->object().GetComponent<PhysicsBody>() : nullptr;
}

// --- damage and knock-out ---

void Player::Damage(int damage, SceneObject* WhoHit, int TypeHit) {
  if (IFrames) return;
  World& w = world();
  HP -= static_cast<float>(damage);
  SpawnAt(w, Element(HitFx, 0), Element(HitFx, 1));

  if (Grabbed) {
    if (m_Animator) m_Animator->Rebind();
    DropProjectile();
    // The rebind cuts the throw clip before its LayerTopGrabOff: the grab pose ends here, or a hit
    // between the release and that event would leave the fighter refusing kicks and rolls.
    Grabbed = false;
    if (m_Animator) m_Animator->SetLayerWeight(2, 0.0f);
  }

  if (m_ThirdPersonController) m_ThirdPersonController->CanMove = false;
  StopRoutine(ChangeTopLayerWeight);
  if (m_Animator) {
    m_Animator->SetLayerWeight(1, 0.0f);
    m_Animator->ResetTrigger("Punch");
    m_Animator->ResetTrigger("Kick");
    m_Animator->ResetTrigger("KickJump");
    m_Animator->Play("Impact" + std::to_string(w.random().Range(1, 4)), -1, 0.0f);
  }
  OffHitBoxes();

  if (!Controlable && w.random().Range(0, 100) <= 20) Dodge();

  if (HP <= 0) {
    Death(WhoHit, TypeHit);
    SpawnAt(w, Element(HitFx, 2), Element(HitFx, 1));
  }

  if (!Controlable && CharacterUI) {
    CharacterUI->SetActive(true);
    StopRoutine(HideCharacterUI);
    HideCharacterUI = StartRoutine(HideCharacterUIDelay());
  }
}

bool Player::HumanScored(const SceneObject* WhoHit) const {
  if (!WhoHit) return false;
  if (const auto* p = WhoHit->GetComponent<Player>()) return p->Controlable;
  // A prop remembers who threw it last; the knock-out is that fighter's.
  if (const auto* prop = WhoHit->GetComponent<HitPhysic>())
    if (SceneObject* thrower = prop->HittedCharacter.get())
      if (const auto* p = thrower->GetComponent<Player>()) return p->Controlable;
  return false;
}

void Player::Death(SceneObject* WhoHit, int TypeHit) {
  if (Dead) return;
  Dead = true;
  HP = 0;
  world().ensureSystem<MatchRecord>().KnockOut(*this, WhoHit, TypeHit);
  RagdollOn();

  if (TypeHit == 3)
    ImpulseUppercut(WhoHit);
  else if (TypeHit >= 0)
    ImpulseBody(WhoHit);

  Slowmo* slowmo = object().GetComponent<Slowmo>();
  if (HumanScored(WhoHit)) {
    if (slowmo) slowmo->SlowMoActivate(0, 0);
    if (!Controlable) KillEnemiesCount();
  }
  if (Controlable) {
    if (slowmo) slowmo->SlowMoActivate(0, 0);
  } else if (CharacterUI) {
    CharacterUI->SetActive(false);
  }

  Lives -= 1;
  if (Lives >= 1) {
    StartRoutine(RespawnDelay(4));
    return;
  }
  LastLifeLost();
}

void Player::KillEnemiesCount() {
  AddCoins(world().ensureSystem<PrefsStore>(), rewards::KillReward);
  if (gameManager) gameManager->KilledEnemies += 1;
  if (KillCoins)
    world().Instantiate(*KillCoins, object().position() + Vec3{0, 1, 0}, Quat::Identity());
}

void Player::LastLifeLost() {
  if (Controlable) {
    if (gameManager) gameManager->Lose();
    return;
  }
  if (gameManager) {
    gameManager->EnemiesCount -= 1;
    if (gameManager->EnemiesCount <= 0) gameManager->Win();
  }
  if (m_AiCharacterControl) m_AiCharacterControl->setEnabled(false);
  setEnabled(false);
  world().Remove(object(), 4.0f);
}

// --- impulses on the body bone ---

void Player::ImpulseBody(SceneObject* WhoHit) {
  PushBody(WhoHit, 80, 150);
}

void Player::ImpulseUppercut(SceneObject* WhoHit) {
  PushBody(WhoHit, 160, 100);
}

void Player::PushBody(SceneObject* WhoHit, float up, float forward) {
  PhysicsBody* body = BodyBone();
  if (!body) return;
  body->AddForce(Vec3::Up() * up, ForceMode::Impulse);
  // Without a hitter (a hazard that names nobody) only the upward part has a direction.
  if (!WhoHit) return;
  body->AddForce(WhoHit->forward() * forward, ForceMode::Impulse);
  body->AddTorque(WhoHit->right() * kSpinTorque, ForceMode::Impulse);
}

void Player::ImpulseByObject(Vec3 Direction, float UpForce, float ForwardForce) {
  RagdollOn();
  PhysicsBody* body = BodyBone();
  if (!body) return;
  body->AddForce(Vec3::Up() * UpForce, ForceMode::Impulse);
  body->AddForce(Direction * ForwardForce, ForceMode::Impulse);
  body->AddTorque(object().right() * kSpinTorque, ForceMode::Impulse);
}

// --- ragdoll ---

void Player::RagdollOn() {
  CantMove();
  if (!Controlable) {
    if (m_AiCharacterControl) m_AiCharacterControl->setEnabled(false);
    if (auto* nav = object().GetComponent<NavAgent>()) nav->setEnabled(false);
    if (CharacterUI) CharacterUI->SetActive(false);
  }
  IFrames = false;
  if (m_controller) m_controller->setEnabled(false);
  if (Collision) Collision->SetActive(false);
  BonePhysicOn();
  if (m_Animator) m_Animator->setEnabled(false);
  ragdollOn_ = true;
  ragdolledDelay_ = StartRoutine(RagdolledDelay());
  DropProjectile();
}

void Player::RagdollOff() {
  if (!Controlable) {
    if (m_AiCharacterControl) m_AiCharacterControl->setEnabled(true);
    if (auto* nav = object().GetComponent<NavAgent>()) nav->setEnabled(true);
  }
  if (m_controller) m_controller->setEnabled(true);
  if (Collision) Collision->SetActive(true);
  if (m_ThirdPersonController) m_ThirdPersonController->setEnabled(true);
  BonePhysicOff();
  if (m_Animator) m_Animator->setEnabled(true);
  // A roll cut short by the ragdoll never reaches the clip moment that ends its invulnerability.
  IFrames = false;
  ragdollOn_ = false;
}

void Player::BonePhysicOn() {
  for (auto& ref : RagdollBones) {
    Ragdoll* bone = ref.get();
    if (!bone) continue;
    SceneObject& o = bone->object();
    for (Collider* c : o.GetComponents<Collider>()) c->setEnabled(true);
    if (auto* body = o.GetComponent<PhysicsBody>()) {
      body->setUseGravity(true);
      // The body keeps the velocity the animation gave it and is awake for the first push.
      body->setIsKinematic(false);
      body->WakeUp();
    }
  }
}

Routine Player::RagdolledDelay() {
  co_await Wait(0.5f);
  Ragdolled = true;
}

void Player::StandUpWatch() {
  // A switch-off of the fighter's object ends the routine that starts the watch (a respawn's
  // blink, a freeze): a living ragdoll whose routine is gone is watched all the same, or it
  // would lie (or stand frozen, brain and mover off) for the rest of the match.
  if (!Ragdolled && ragdollOn_ && !Dead && !IsRunning(ragdolledDelay_) && !IsRunning(standUpDelay_))
    Ragdolled = true;
  if (!Ragdolled) return;
  PhysicsBody* body = BodyBone();
  if (body && body->speed() >= 0.5f) return;
  Ragdolled = false;
  if (HP > 0) standUpDelay_ = StartRoutine(StandUpDelay(1));
}

Routine Player::StandUpDelay(float delay) {
  co_await Wait(delay);
  // A kill volume or a blast may have knocked the fighter out during the wait: it then lies until
  // its respawn (or its removal), and an eliminated AI fighter must not get its brain back.
  if (Dead || HP <= 0) co_return;
  MoveForward = false;
  if (Ragdoll* bone = BodyBoneMarker()) object().setPosition(bone->object().position());
  RagdollOff();
  if (m_Animator) {
    m_Animator->Rebind();
    m_Animator->Evaluate(0);
    m_Animator->Play("StandUp", -1, 0.0f);
  }
  Grabbed = false;
}

// --- lives and respawn ---

Routine Player::RespawnDelay(float delay) {
  co_await Wait(delay);
  PlayerRespawn();
}

void Player::PlayerRespawn() {
  Dead = false;
  RagdollOff();
  if (m_Animator) {
    m_Animator->Rebind();
    m_Animator->Evaluate(0);
  }
  Grabbed = false;
  CanMove();
  HP = MaxHP;
  if (CharacterUI) CharacterUI->SetActive(false);

  if (auto* spawner = world().FindComponent<Spawner>(true)) spawner->Spawn(&object());

  CameraFollow(CameraRoot.get());
}

void Player::CameraFollow(SceneObject* target) {
  if (!Controlable) return;
  if (SceneObject* cam = world().FindByName("PlayerFollowCamera"))
    if (auto* rig = cam->GetComponent<FollowCameraRig>()) rig->Follow = target;
}

// --- health ---

void Player::HpFix() {
  if (HP > MaxHP) HP = MaxHP;
}

void Player::TakeMedkit() {
  HP += 30;
  if (HealFx) {
    HealFx->SetActive(false);
    HealFx->SetActive(true);
  }
  HpFix();
}

}  // namespace ka
