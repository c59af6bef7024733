#include "hazards/explosion.h"

#include "fighters/player.h"
#include "fighters/ragdoll.h"
#include "hazards/dynamite.h"
#include "hazards/slowmo.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

namespace ka {

namespace {
constexpr float kFighterSpin = 1e10f;
}  // namespace

void Explosion::Start() {
  StartRoutine(ExplosionOffDelay());
}

Routine Explosion::ExplosionOffDelay() {
  co_await Wait(kLiveSeconds);
  for (Collider* c : object().GetComponents<Collider>()) c->setEnabled(false);
}

void Explosion::OnTriggerEnter(Collider& other) {
  // Contacts already queued in the step that ended the blast's life no longer count.
  bool live = false;
  for (Collider* c : object().GetComponents<Collider>()) live = live || c->enabled();
  if (!live) return;

  SceneObject& target = other.object();
  if (Player* fighter = target.GetComponent<Player>()) {
    // The blast bypasses the damage step: invulnerability frames do not protect against it.
    fighter->HP -= kBlastDamage;
    if (fighter->HP <= 0) fighter->Death(nullptr, -1);
    fighter->RagdollOn();
    ImpulsePlayer(*fighter);
    flung_.emplace_back(&target);
    Slowmo* slowmo = object().GetComponent<Slowmo>();
    if (fighter->Controlable && slowmo) slowmo->SlowMoActivate(0, 0);
    const ka::Dynamite* charge = Dynamite ? Dynamite->GetComponent<ka::Dynamite>() : nullptr;
    if (charge && charge->PlayerTagged && slowmo) slowmo->SlowMoActivate(0, 0);
  }
  // The bones of a fighter that this blast just flung turn dynamic and enter the volume a step
  // later; pushing each of them as a loose body too would throw the fighter three times as far
  // (over the arena walls). A fighter already lying as a ragdoll is still pushed by its bones.
  if (auto* body = target.GetComponent<PhysicsBody>())
    if (!body->isKinematic() && body->useGravity() && !BoneOfFlungFighter(target))
      ImpulseObjects(*body);
}

bool Explosion::BoneOfFlungFighter(const SceneObject& o) const {
  const auto* bone = o.GetComponent<Ragdoll>();
  if (!bone || !bone->RootController) return false;
  for (const Ref<SceneObject>& f : flung_)
    if (f.get() == bone->RootController.get()) return true;
  return false;
}

Vec3 Explosion::Outward(Vec3 target) const {
  const Vec3 d = target - object().position();
  return d.Length() <= 0.00001f ? Vec3::Zero() : d.Normalized();
}

void Explosion::ImpulsePlayer(Player& player) {
  PhysicsBody* body = player.BodyBone();
  if (!body) return;
  const Vec3 d = Outward(player.object().position());
  body->AddForce(Vec3::Up() * 80.0f, ForceMode::Impulse);
  body->AddForce(d * 50.0f, ForceMode::Impulse);
  body->AddTorque(Cross(d, Vec3::Up()) * kFighterSpin, ForceMode::Impulse);
}

void Explosion::ImpulseObjects(PhysicsBody& Object) {
  const Vec3 d = Outward(Object.object().position());
  Object.AddForce(Vec3::Up() * 10.0f, ForceMode::Impulse);
  Object.AddForce(d * 10.0f, ForceMode::Impulse);
  Object.AddTorque(Cross(d, Vec3::Up()) * 500.0f, ForceMode::Impulse);
}

void Explosion::Reflect(TypeBuilder<Explosion>& t) {
  t.Field("Dynamite", &Explosion::Dynamite);
}

}  // namespace ka
