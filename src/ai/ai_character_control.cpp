/*
 * Makes a fighter's decisions from two sides. Update steers: it passes the target's position and
 * the controller's speed to the agent, then lets ChooseTarget replace the target once its timer
 * has run out. The contact events act: ContactStay drives FightMode, Atack and FaceToTarget, while
 * ContactEnter can start a pause, a new target or a grab. Both sides write the same target, and
 * the fight phase and attack timer persist between contacts. Awake has to run before contacts
 * arrive, because it finds the companions and the ragdoll layer they rely on.
 */
#include "ai/ai_character_control.h"

#include <cmath>

#include "fighters/character_init.h"
#include "fighters/player.h"
#include "hazards/hit_physic.h"
#include "hazards/props_break.h"
#include "locomotion/third_person_controller.h"
#include "platform/anim/animation_graph.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

namespace ka {

namespace {
constexpr float kFaceRange = 6.0f;
constexpr float kFaceRate = 5.0f;
constexpr float kAttackInterval = 0.5f;
constexpr float kGrabMaxSpeed = 5.0f;
}  // namespace

// Runs from both Awake and Start: an agent or animator already set is kept, the other companions
// are looked up afresh.
void AICharacterControl::LookUp() {
  SceneObject& o = object();
  if (!agent) agent = o.GetComponent<NavAgent>();
  m_Player = o.GetComponent<Player>();
  Npc = o.GetComponent<NPC>();
  m_ThirdPersonController = o.GetComponent<ThirdPersonController>();
  if (!animator) animator = o.GetComponent<AnimationGraph>();
}

void AICharacterControl::Awake() {
  // The locomotion controller and the fighter switch the brain before it first starts (a frozen
  // fighter's brain starts only when the countdown releases it), so its companions are found now.
  LookUp();
  animIDSpeed_ = AnimationGraph::StringToHash("Speed");
  animIDMotionSpeed_ = AnimationGraph::StringToHash("MotionSpeed");
  animIDPunch_ = AnimationGraph::StringToHash("Punch");
  // Prop contacts skip colliders on the layer of the fighters' ragdoll bones.
  ragdollLayer_ = world().LayerFromName("Ragdoll");
}

void AICharacterControl::Start() {
  LookUp();
  TargetsInit();
}

void AICharacterControl::TargetsInit() {
  Enemies.clear();
  Checkpoints.clear();
  for (Player* p : world().FindComponents<Player>())
    if (&p->object() != &object()) Enemies.emplace_back(p);
  for (Checkpoint* c : world().FindComponents<Checkpoint>()) Checkpoints.emplace_back(c);
}

void AICharacterControl::Update() {
  // A missing or inactive target zeroes the timer, so the ChooseTarget call below picks again in
  // this same frame, unless the fighter has an NPC component.
  if (!target || !target->activeSelf())
    TargetTimer = 0;
  else if (agent && agent->enabled())
    agent->SetDestination(target->position());
  if (agent && m_ThirdPersonController) agent->Speed = m_ThirdPersonController->MoveSpeed;
  if (!Npc) ChooseTarget();
}

// An index out of range, an empty slot or a model without CharacterInit gives null, which callers
// store as having no target.
SceneObject* AICharacterControl::AimPointOf(const Player& fighter) {
  const int i = fighter.CharSelect;
  if (i < 0 || i >= static_cast<int>(fighter.Characters.size())) return nullptr;
  const Ref<SceneObject>& model = fighter.Characters[static_cast<size_t>(i)];
  if (!model) return nullptr;
  auto* init = model->GetComponent<CharacterInit>();
  return init ? init->TargetForEnemy.get() : nullptr;
}

void AICharacterControl::ChooseTargetNow() {
  // ChooseTarget counts the timer down first and chooses only once it has run out.
  TargetTimer = 0;
  ChooseTarget();
}

void AICharacterControl::ChooseTarget() {
  TargetTimer -= world().time().deltaTime;
  if (TargetTimer > 0) return;
  Random& random = world().random();
  if (random.Range(0, 100) <= 50 && !Enemies.empty()) {
    TargetTimer = static_cast<float>(random.Range(5, 19));
    std::vector<Player*> candidates;
    candidates.reserve(Enemies.size());
    for (const Ref<Player>& e : Enemies)
      if (e && e->enabled()) candidates.push_back(e.get());
    // With no enemy enabled the target is cleared; the next Update then zeroes the timer set
    // above, so a new choice does not wait it out.
    if (candidates.empty()) {
      target = nullptr;
      return;
    }
    const int pick = random.Range(0, static_cast<int>(candidates.size()) - 1);
    target = AimPointOf(*candidates[static_cast<size_t>(pick)]);
    return;
  }
  TargetTimer = static_cast<float>(random.Range(2, 9));
  // A level without checkpoints keeps the current target; the timer still runs, so the next
  // choice comes as it would after a patrol pick.
  if (Checkpoints.empty()) return;
  const int pick = random.Range(0, static_cast<int>(Checkpoints.size()) - 1);
  const Ref<Checkpoint>& c = Checkpoints[static_cast<size_t>(pick)];
  target = c ? &c->object() : nullptr;
}

void AICharacterControl::FixedUpdate() {
  Move();
}

void AICharacterControl::Move() {
  Velocity = agent ? agent->velocity().Length() : 0.0f;
  if (animator) {
    animator->SetFloat(animIDSpeed_, Velocity);
    animator->SetFloat(animIDMotionSpeed_, 1.0f);
  }
}

// Flips the phase at most once per call. If the time is reached at now = 10 during a pause,
// fighting lasts until some moment between 10.5 and 14, and the first attack can come in this same
// call.
void AICharacterControl::FightMode() {
  const float now = world().time().time;
  if (now >= FightStatusTime) {
    Fight = !Fight;
    Random& random = world().random();
    FightStatusTime = now + (Fight ? random.Range(0.5f, 4.0f) : random.Range(0.1f, 3.0f));
  }
  if (Fight) Atack();
}

// The timer loses time only when this is called, so it stands still between contacts. A roll of 93
// fails the first test and passes the second, giving an uppercut.
void AICharacterControl::Atack() {
  timerAtack -= world().time().deltaTime;
  if (timerAtack > 0) return;
  timerAtack = kAttackInterval;
  if (!m_Player) return;
  const int roll = world().random().Range(1, 100);
  if (roll <= 90)
    m_Player->Punch();
  else if (roll <= 96)
    m_Player->Uppercut();
  else
    m_Player->KickJump();
}

void AICharacterControl::FaceToTarget(SceneObject& facetarget) {
  if (!m_ThirdPersonController || !m_ThirdPersonController->CanMove) return;
  const Vec3 here = transform().position();
  const Vec3 there = facetarget.position();
  // The range includes height but the turn does not; a target straight overhead leaves no
  // horizontal direction to look along, hence the length test below.
  if (Distance(here, there) > kFaceRange) return;
  const Vec3 flat{there.x - here.x, 0.0f, there.z - here.z};
  if (flat.SqrLength() < 1e-10f) return;
  // At a frame time of 0.02 s, t is 0.1, a tenth of the remaining turn; from 0.2 s up the clamp
  // finishes the turn without overshooting.
  const float t = math::Clamp01(world().time().deltaTime * kFaceRate);
  transform().setRotation(Slerp(transform().rotation(), Quat::LookRotation(flat), t));
}

Player* AICharacterControl::OtherFighter(const Collider& c) const {
  SceneObject& o = c.object();
  if (&o == &object()) return nullptr;
  return o.GetComponent<Player>();
}

bool AICharacterControl::IsPropCollider(const Collider& c) const {
  return c.object().GetComponent<HitPhysic>() && c.object().layer() != ragdollLayer_;
}

void AICharacterControl::ContactStay(Collider& other) {
  SceneObject& o = other.object();
  if (target && target.get() == &o) {
    if (o.GetComponent<TargetForEnemy>()) FightMode();
    if (IsPropCollider(other)) Atack();
    FaceToTarget(o);
  }
  if (Player* fighter = OtherFighter(other)) {
    Random& random = world().random();
    if (random.Range(0, 100) == 0) target = AimPointOf(*fighter);
    const float now = world().time().time;
    // One check time serves all touching fighters, so a crowd does not add dodge rolls: a 5 in 100
    // chance every 0.5 to 2 s.
    if (now >= nextDodgeCheckTime) {
      nextDodgeCheckTime = now + random.Range(0.5f, 2.0f);
      if (random.Range(0.0f, 100.0f) < 5.0f && m_Player) m_Player->Dodge();
    }
  }
  if (auto* prop = o.GetComponent<Props_Break>(); prop && prop->NeedBreak) Atack();
}

void AICharacterControl::ContactEnter(Collider& other) {
  Random& random = world().random();
  if (OtherFighter(other)) {
    if (random.Range(0, 100) <= 10 && m_Player) m_Player->Dodge();
    // Fight has to be false here: FightMode flips the flag when the new time comes, which resumes
    // fighting after 0.1 to 3 s.
    Fight = false;
    FightStatusTime = world().time().time + random.Range(0.1f, 3.0f);
  }
  if (IsPropCollider(other) && random.Range(0, 100) <= 20) target = &other.object();
  if (other.object().GetComponent<Grabbed>() && random.Range(0, 100) <= 30) Grab(other);
}

void AICharacterControl::ContactExit(Collider& other) {
  if (IsPropCollider(other) && animator) animator->ResetTrigger(animIDPunch_);
  // A zeroed timer lets the next Atack call strike at once instead of waiting out the interval.
  if (other.object().CompareTag("Hittable")) timerAtack = 0;
}

void AICharacterControl::Grab(Collider& projectile) {
  if (!m_Player) return;
  // When Grabbed is set the earlier Projectile stays, and the speed test below reads that body,
  // not the touched one.
  if (!m_Player->Grabbed) m_Player->Projectile = &projectile.object();
  if (!m_Player->Projectile) return;
  auto* body = m_Player->Projectile->GetComponent<PhysicsBody>();
  if (!body || body->speed() >= kGrabMaxSpeed) return;
  m_Player->Grab();
  StartRoutine(ThrowDelay());
}

Routine AICharacterControl::ThrowDelay() {
  co_await Wait(world().random().Range(0.5f, 3.0f));
  // The fighter may be gone after the wait, so the reference is tested again; this punch is what
  // performs the throw.
  if (m_Player) m_Player->Punch();
}

void AICharacterControl::Reflect(TypeBuilder<AICharacterControl>& t) {
  using C = AICharacterControl;
  t.Field("agent", &C::agent)
      .Field("target", &C::target)
      .Field("Checkpoints", &C::Checkpoints)
      .Field("Enemies", &C::Enemies)
      .Field("animator", &C::animator)
      .Field("Velocity", &C::Velocity)
      .Field("FightStatusTime", &C::FightStatusTime)
      .Field("timerAtack", &C::timerAtack);
  t.Op("ChooseTarget", &C::ChooseTarget)
      .Op("ChooseTargetNow", &C::ChooseTargetNow)
      .Op("FightMode", &C::FightMode)
      .Op("Atack", &C::Atack)
      .Op("Move", &C::Move);
}

}  // namespace ka
