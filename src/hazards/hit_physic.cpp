/*
 * Measures the body's velocity once per frame and lets a fast enough prop strike. Update stores
 * Speed, Direction and Bullet; OnCollisionEnter works from those stored values, not from the
 * velocity at the moment of contact, and passes the strike on to the fighter as damage and a push.
 * BreakThis scatters the pieces along the same stored Direction, and the broken_ flag it sets also
 * ends further strikes.
 */
#include "hazards/hit_physic.h"

#include <algorithm>

#include "fighters/player.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

namespace ka {

namespace {
// A prop meets a fighter through the fighter's own capsule (its object carries the `Player`) or
// through its body-collision object (the `CharacterCollision` marker names the fighter).
Player* FighterOf(SceneObject* o) {
  if (!o) return nullptr;
  if (auto* p = o->GetComponent<Player>()) return p;
  if (auto* cc = o->GetComponent<CharacterCollision>())
    if (cc->PlayerRoot) return cc->PlayerRoot->GetComponent<Player>();
  return nullptr;
}
}  // namespace

// Looks the body up again while the reference is empty, so a blow that comes before Start still
// finds it; null when the object has no body.
PhysicsBody* HitPhysic::Body() {
  if (!RBody) RBody = object().GetComponent<PhysicsBody>();
  return RBody.get();
}

void HitPhysic::Start() {
  RBody = object().GetComponent<PhysicsBody>();
}

void HitPhysic::Update() {
  CheckSpeed();
  CheckDirection();
}

void HitPhysic::CheckSpeed() {
  PhysicsBody* body = Body();
  Speed = body ? body->velocity().Length() : 0.0f;
  Bullet = Speed >= SpeedToBullet;
}

void HitPhysic::CheckDirection() {
  PhysicsBody* body = Body();
  const Vec3 v = body ? body->velocity() : Vec3{};
  const float len = v.Length();
  // A prop at rest gets a zero direction instead of a division by zero; breaking it then spins the
  // pieces without pushing them.
  Direction = len > 0.00001f ? v / len : Vec3{};
}

void HitPhysic::OnCollisionEnter(const Collision& collision) {
  // A broken prop is gone: a second contact queued in the same step strikes nobody.
  if (!Bullet || broken_ || !object().activeInHierarchy()) return;
  Player* fighter = FighterOf(collision.object);
  if (!fighter || fighter->IFrames) return;
  // The capsule and the body-collision object of one fighter touch the prop in the same step:
  // that is one strike.
  const uint64_t frame = world().time().frameCount;
  if (lastStruck_.get() == fighter && lastStrikeFrame_ == frame) return;
  lastStruck_ = fighter;
  lastStrikeFrame_ = frame;

  // The cast drops the fraction: at a speed of 7.3 the damage is 14. With a multiplier of 1 or
  // less the push values are 36.5 and 73.
  fighter->Damage(static_cast<int>(Speed * 2.0f), &object(), 4);
  const float m = std::max(PushForceMultiplier, 1.0f);
  fighter->ImpulseByObject(Direction, m * Speed * 5.0f, m * Speed * 10.0f);
  if (Breakable) BreakThis();
}

void HitPhysic::ImpulseByHit(SceneObject* HitedChar) {
  HittedCharacter = HitedChar;
  PhysicsBody* body = Body();
  if (!body) return;
  body->AddForce(Vec3::Up() * 6.0f, ForceMode::Impulse);
  if (!HitedChar) return;
  body->AddForce(HitedChar->forward() * 15.0f, ForceMode::Impulse);
  body->AddTorque(HitedChar->right() * 80.0f, ForceMode::Impulse);
}

void HitPhysic::BreakThis() {
  if (broken_) return;
  broken_ = true;
  if (BreakObj) {
    // Detached first: as a child it would vanish with this object when that is deactivated at the
    // end.
    BreakObj->SetParent(nullptr, true);
    BreakObj->SetActive(true);
  }
  Random& random = world().random();
  for (auto& piece : Debris) {
    if (!piece) continue;
    piece->AddForce(Direction * 10.0f, ForceMode::Impulse);
    Vec3 spin{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
    // Scaling the random axis to length 1 gives the pieces the same strength of spin whatever was
    // drawn.
    const float len = spin.Length();
    spin = len > 0.00001f ? spin / len : Vec3{};
    piece->AddTorque(spin * 80.0f, ForceMode::Impulse);
  }
  object().SetActive(false);
}

void HitPhysic::Reflect(TypeBuilder<HitPhysic>& t) {
  using H = HitPhysic;
  t.Field("Bullet", &H::Bullet)
      .Field("NeedGuaranteedHit", &H::NeedGuaranteedHit)
      .Field("SpeedToBullet", &H::SpeedToBullet)
      .Field("Speed", &H::Speed)
      .Field("PushForceMultiplier", &H::PushForceMultiplier)
      .Field("Breakable", &H::Breakable)
      .Field("BreakObj", &H::BreakObj)
      .Field("Debris", &H::Debris)
      .Field("HittedCharacter", &H::HittedCharacter);
  t.Op("CheckSpeed", &H::CheckSpeed)
      .Op("CheckDirection", &H::CheckDirection)
      .Op("BreakThis", &H::BreakThis);
}

}  // namespace ka
