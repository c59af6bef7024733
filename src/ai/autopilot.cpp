#include "ai/autopilot.h"

#include <cmath>

#include "ai/ai_character_control.h"
#include "fighters/grab_zone.h"
#include "fighters/player.h"
#include "hazards/items.h"
#include "locomotion/game_pause.h"
#include "locomotion/third_person_controller.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/input/control_input.h"
#include "platform/input/player_input.h"
#include "platform/nav/nav_system.h"

namespace ka {

namespace {
/// Seconds between two path queries while walking.
constexpr float kRepathInterval = 0.5f;
/// A path corner closer than this counts as reached.
constexpr float kCornerReached = 0.4f;
/// Facing error (degrees) within which it strikes or throws.
constexpr float kStrikeCone = 40.0f;
/// Walking with less progress than this in `kStuckSeconds` makes it jump.
constexpr float kStuckDistance = 0.3f;
constexpr float kStuckSeconds = 1.5f;
constexpr float kThrowRange = 9.0f;
constexpr float kMedkitRange = 30.0f;
/// An enemy whose feet are this much higher stands where fists cannot reach.
constexpr float kReachHeight = 1.2f;
constexpr float kOutOfReachPenalty = 1000.0f;

float Flat(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

/// Signed angle (degrees) from the fighter's forward to `direction`, around the vertical.
float HeadingError(const SceneObject& self, Vec3 direction) {
  const Vec3 f = self.forward();
  const float have = std::atan2(f.x, f.z) * kRad2Deg;
  const float want = std::atan2(direction.x, direction.z) * kRad2Deg;
  float d = std::fmod(want - have + 540.0f, 360.0f) - 180.0f;
  return d;
}
}  // namespace

void Autopilot::Start() {
  SceneObject& o = object();
  player_ = o.GetComponent<Player>();
  input_ = o.GetComponent<ControlInput>();
  controller_ = o.GetComponent<ThirdPersonController>();
  camera_ = world().FindWithTag("MainCamera");
  for (Player* p : world().FindComponents<Player>(/*includeInactive=*/true))
    if (p != player_.get()) fighters_.emplace_back(p);
  progressAnchor_ = o.position();
  progressSince_ = world().time().time;
}

Vec3 Autopilot::BodyOf(const Player& fighter) {
  if (const SceneObject* aim = AICharacterControl::AimPointOf(fighter)) return aim->position();
  return fighter.object().position();
}

Player* Autopilot::NearestEnemy(float* distance) const {
  Player* best = nullptr;
  float bestDistance = 1e30f;
  const Vec3 here = object().position();
  for (const Ref<Player>& ref : fighters_) {
    Player* p = ref.get();
    if (!p || !p->object().activeInHierarchy() || p->Controlable || p->Dead || !p->enabled())
      continue;
    // One standing high above (on a stack, a roof) is out of reach from here: a person goes
    // after the others first.
    const float d = Flat(BodyOf(*p), here) + (Above(*p) ? kOutOfReachPenalty : 0.0f);
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  if (distance) *distance = bestDistance;
  return best;
}

SceneObject* Autopilot::NearestMedkit(float* distance) const {
  SceneObject* best = nullptr;
  float bestDistance = 1e30f;
  const Vec3 here = object().position();
  for (SceneObject* kit : world().FindAllWithTag("Medkit")) {
    // A taken medkit stays where it was until it comes back; there is nothing to fetch there.
    if (const auto* item = kit->GetComponent<Items>(); item && !item->Available()) continue;
    const float d = Flat(kit->position(), here);
    if (d < bestDistance) {
      bestDistance = d;
      best = kit;
    }
  }
  if (distance) *distance = bestDistance;
  return best;
}

bool Autopilot::Above(const Player& enemy) const {
  return enemy.object().position().y - object().position().y > kReachHeight;
}

Vec2 Autopilot::StickFor(Vec3 direction) const {
  if (direction.x * direction.x + direction.z * direction.z < 1e-8f) return {};
  // The locomotion controller reads the stick relative to the main camera's heading.
  const float cameraYaw = camera_ ? camera_->eulerAngles().y : 0.0f;
  const float a = (std::atan2(direction.x, direction.z) * kRad2Deg - cameraYaw) * kDeg2Rad;
  return Vec2{std::sin(a), std::cos(a)};
}

Vec2 Autopilot::SteerTowards(Vec3 to) {
  const Vec3 here = object().position();
  const float now = world().time().time;
  auto* nav = world().system<NavSystem>();
  if (nav && nav->hasMesh() && (path_.empty() || now - pathAge_ > kRepathInterval)) {
    path_.clear();
    if (nav->CalculatePath(here, to, &path_) == NavPathStatus::Invalid) path_.clear();
    // The first corner is where the walk starts; heading back to it would walk in circles.
    if (!path_.empty()) path_.erase(path_.begin());
    pathAge_ = now;
  }
  while (!path_.empty() && Flat(path_.front(), here) < kCornerReached) path_.erase(path_.begin());
  const Vec3 next = path_.empty() ? to : path_.front();
  return StickFor(next - here);
}

void Autopilot::Think() {
  Random& random = world().random();
  const float now = world().time().time;
  nextThink_ = now + random.Range(ReactionMin, ReactionMax);
  Player& me = *player_;
  float enemyDistance = 0;
  enemy_ = NearestEnemy(&enemyDistance);
  float kitDistance = 0;
  SceneObject* kit = NearestMedkit(&kitDistance);
  medkit_ = kit;
  if (kit && kitDistance < kMedkitRange && me.HP < HurtHealth &&
      (me.HP < LowHealth || enemyDistance > 3.0f))
    goal_ = Goal::Medkit;
  else if (enemy_ && me.HP < LowHealth && enemyDistance < 2.5f)
    goal_ = Goal::Flee;
  else
    goal_ = enemy_ ? Goal::Enemy : Goal::None;

  // Something in reach of the hands: pick it up now and then, as a person would.
  if (!me.Grabbed && grabAt_ < 0 && me.GrabZone)
    if (auto* zone = me.GrabZone->GetComponent<GrabZone>(); zone && zone->Projectile)
      if (random.Range(0, 99) < 50) grabAt_ = now + random.Range(ReactionMin, ReactionMax);
  if (me.Grabbed && throwAt_ < 0) throwAt_ = now + random.Range(0.4f, 1.2f);
  if (!me.Grabbed) throwAt_ = -1;
}

void Autopilot::Act() {
  Player& me = *player_;
  ControlInput& in = *input_;
  const float now = world().time().time;
  Random& random = world().random();
  in.analogMovement = true;
  in.sprint = false;
  in.jump = false;
  in.look = {};
  Vec2 stick;
  SceneObject& self = object();
  const Vec3 here = self.position();

  if (grabAt_ >= 0 && now >= grabAt_) {
    grabAt_ = -1;
    me.Grab();
  }

  const Player* enemy = enemy_.get();
  if (enemy && (enemy->Dead || !enemy->enabled())) enemy = nullptr;
  const Vec3 enemyAt = enemy ? BodyOf(*enemy) : here;
  const Vec3 toEnemy{enemyAt.x - here.x, 0, enemyAt.z - here.z};
  const float enemyDistance = Flat(enemyAt, here);

  switch (goal_) {
    case Goal::Medkit:
      if (medkit_)
        if (const auto* item = medkit_->GetComponent<Items>(); !item || item->Available())
          stick = SteerTowards(medkit_->position());
      break;
    case Goal::Flee:
      if (enemy) {
        stick = StickFor(Vec3{-toEnemy.x, 0, -toEnemy.z});
        if (now >= nextDodge_ && std::fabs(HeadingError(self, -toEnemy)) < 60.0f) {
          me.Dodge();
          nextDodge_ = now + random.Range(1.2f, 2.0f);
        }
      }
      break;
    case Goal::Enemy:
      if (!enemy) break;
      if (me.Grabbed && throwAt_ >= 0 && now >= throwAt_ && enemyDistance < kThrowRange) {
        // Turn to the enemy, then let go.
        if (std::fabs(HeadingError(self, toEnemy)) < kStrikeCone) {
          me.Punch();
          throwAt_ = -1;
        } else {
          stick = StickFor(toEnemy) * 0.2f;
        }
        break;
      }
      if (enemyDistance > AttackRange || Above(*enemy)) {
        stick = SteerTowards(enemyAt);
        // Sprinting only helps while the controller still has a sprint speed (a stop clears it).
        in.sprint = enemyDistance > SprintDistance && controller_ &&
                    controller_->SprintSpeed > controller_->MoveSpeed;
        break;
      }
      if (std::fabs(HeadingError(self, toEnemy)) > 25.0f) stick = StickFor(toEnemy) * 0.2f;
      if (now >= nextPunch_ && std::fabs(HeadingError(self, toEnemy)) < kStrikeCone) {
        if (random.Range(0, 99) < 10)
          me.Uppercut();
        else
          me.Punch();
        nextPunch_ = now + PunchInterval + random.Range(0.0f, 0.2f);
      }
      // Now and then a roll out of the exchange, as players do when the other side swings.
      if (now >= nextDodge_ && me.HP < HurtHealth && random.Range(0, 999) < 8) {
        me.Dodge();
        nextDodge_ = now + random.Range(1.2f, 2.0f);
      }
      break;
    case Goal::None:
      break;
  }

  // Pressing on without getting anywhere: jump, and ask for a fresh path.
  const bool walking = stick.SqrLength() > 0.25f;
  if (!walking || Flat(here, progressAnchor_) > kStuckDistance) {
    progressAnchor_ = here;
    progressSince_ = now;
  } else if (now - progressSince_ > kStuckSeconds) {
    in.jump = true;
    path_.clear();
    progressAnchor_ = here;
    progressSince_ = now;
  }
  in.move = stick;
}

void Autopilot::Update() {
  if (!player_ || !input_) return;
  // The autopilot is the fighter's input device; the real devices stay off.
  if (auto* devices = object().GetComponent<PlayerInput>(); devices && devices->enabled())
    devices->setEnabled(false);
  const Player& me = *player_;
  if (IsGamePaused(world()) || me.Dead || me.Ragdolled || !me.enabled()) {
    input_->move = {};
    input_->sprint = false;
    return;
  }
  if (world().time().time >= nextThink_) Think();
  Act();
}

void Autopilot::Reflect(TypeBuilder<Autopilot>& t) {
  using C = Autopilot;
  t.Field("ReactionMin", &C::ReactionMin)
      .Field("ReactionMax", &C::ReactionMax)
      .Field("AttackRange", &C::AttackRange)
      .Field("PunchInterval", &C::PunchInterval)
      .Field("LowHealth", &C::LowHealth)
      .Field("HurtHealth", &C::HurtHealth)
      .Field("SprintDistance", &C::SprintDistance);
}

void AutopilotInstaller::SceneLoaded(World& world) {
  Install(world);
}

void AutopilotInstaller::Install(World& world) {
  for (Player* p : world.FindComponents<Player>(/*includeInactive=*/true)) {
    if (!p->Controlable || p->object().GetComponent<Autopilot>()) continue;
    p->object().AddComponent<Autopilot>();
  }
}

}  // namespace ka
