/*
 * Watches a match from beside the level and turns it into counts, a list of anomalies and a JSON
 * summary. SceneLoaded resets everything and takes the baselines that later steps compare with:
 * the saved coins, the fighters, the loose bodies and the box around the static geometry. From
 * then on KnockOut appends entries as they happen, while EndFrame settles the result once and runs
 * Check at intervals. SummaryJson and coinsPaid only read what has gathered, and StateHash needs
 * no record at all, just a world.
 */
#include "match/match_record.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "ai/ai_character_control.h"
#include "economy/saved_keys.h"
#include "fighters/player.h"
#include "hazards/hit_physic.h"
#include "match/game_manager.h"
#include "platform/core/world.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/prefs/prefs_store.h"

namespace ka {

namespace {
/// Seconds between two looks at the fighters and bodies.
constexpr float kCheckInterval = 0.25f;
/// A fighter whose brain wants to walk and who moved less than this in `kStuckSeconds` is stuck.
constexpr float kStuckDistance = 0.2f;
// The clock restarts whenever the fighter gets away from its anchor. Anchored at 10.0 with checks
// at exact quarter seconds, it is reported at 12.25, since 2.0 is not yet more than the limit.
constexpr float kStuckSeconds = 2.0f;
/// Only a destination at least this far along the path counts as wanting to walk.
constexpr float kStuckMinRemaining = 1.5f;
/// How far beyond the level's solid static geometry the arena ends.
constexpr float kArenaMargin = 3.0f;
/// A fighter outside the arena this long and still not knocked out escaped every kill volume.
constexpr float kEscapeSeconds = 3.0f;
// A loose body must stay outside the arena for longer than this, without coming back in between
// checks, to count as lost.
constexpr float kLostBodySeconds = 10.0f;
/// A brain whose every goal stays out of walking reach this long has been left on an island.
constexpr float kMaroonedSeconds = 20.0f;

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// JSON has no NaN or infinity, so a non-finite value, such as the position in a "non-finite"
// anomaly, is written as null.
std::string Number(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// Without a store the balance reads as the starting capital, the same default as for a missing
// key, so a fresh install shows no coins paid.
int SavedCoins(World& world) {
  auto* prefs = world.system<PrefsStore>();
  if (!prefs) return keys::kStartCapital;
  return prefs->GetInt(keys::kCoins, keys::kStartCapital);
}

// Running hash over raw bytes: the order of the calls counts, and so does the machine's byte
// order.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  void Float(float f) {
    // +0 and -0 compare equal and hash equal.
    if (f == 0.0f) f = 0.0f;
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    Bytes(&u, sizeof u);
  }
  void Int(int64_t i) { Bytes(&i, sizeof i); }
  // The length goes in after the characters so that neighbouring texts can't run together: "ab"
  // then "c" differs from "a" then "bc".
  void Text(const std::string& s) {
    Bytes(s.data(), s.size());
    Int(static_cast<int64_t>(s.size()));
  }
};
}  // namespace

const char* KnockOutHowName(KnockOutHow how) {
  switch (how) {
    case KnockOutHow::Blow:
      return "blow";
    case KnockOutHow::Throw:
      return "throw";
    case KnockOutHow::Blast:
      return "blast";
    case KnockOutHow::KillVolume:
      return "kill volume";
    case KnockOutHow::Car:
      return "car";
    case KnockOutHow::Other:
      break;
  }
  return "other";
}

// A Throw result guarantees a non-null hitter with a HitPhysic, and KnockOut dereferences the
// hitter on the strength of that. Kind 4 with no hitter counts as Car, and kinds outside -1 to 4
// as Other.
KnockOutHow KnockOutHowOf(const SceneObject* whoHit, int typeHit) {
  if (typeHit >= 0 && typeHit <= 3) return KnockOutHow::Blow;
  if (typeHit == 4)
    // Flying props and vehicles share the hit kind; only a prop carries a HitPhysic.
    return whoHit && whoHit->GetComponent<HitPhysic>() ? KnockOutHow::Throw : KnockOutHow::Car;
  if (typeHit == -1)
    // A blast names no hitter; a kill volume names itself.
    return whoHit ? KnockOutHow::KillVolume : KnockOutHow::Blast;
  return KnockOutHow::Other;
}

// Filling the record here as well lets one created after the scene was loaded start with its
// baselines in place.
MatchRecord::MatchRecord(World& world) : world_(world) {
  SceneLoaded(world);
}

void MatchRecord::SceneLoaded(World& world) {
  knockOuts_.clear();
  anomalies_.clear();
  fighters_.clear();
  bodies_.clear();
  result_.clear();
  resultTime_ = -1;
  nextCheck_ = 0;
  coinsAtLoad_ = SavedCoins(world);
  manager_ = world.FindComponent<GameManager>(/*includeInactive=*/true);
  for (Player* p : world.FindComponents<Player>(/*includeInactive=*/true)) {
    Watch w;
    w.fighter = p;
    w.anchor = p->object().position();
    fighters_.push_back(std::move(w));
  }
  // Loose bodies are gathered once per load, inactive ones included; one created later in the
  // match is not watched.
  for (PhysicsBody* b : world.FindComponents<PhysicsBody>(/*includeInactive=*/true)) {
    // Ragdoll bones and carried props are watched through their fighters; loose props here.
    if (b->object().GetComponentInParent<Player>()) continue;
    BodyWatch w;
    w.body = b;
    bodies_.push_back(std::move(w));
  }
  // The arena is the union of the bounds of enabled, solid colliders that have no body and don't
  // belong to a fighter. If there are none, haveBounds_ stays false and nothing counts as outside.
  haveBounds_ = false;
  world.ForEachObject([&](SceneObject& o) {
    for (Collider* c : o.GetComponents<Collider>()) {
      if (!c->enabled() || c->IsTrigger || c->attachedBody()) continue;
      if (o.GetComponentInParent<Player>()) continue;
      Vec3 mn, mx;
      c->GetBounds(mn, mx);
      // A single infinite or NaN bound would spoil the whole union.
      if (!Finite(mn) || !Finite(mx)) continue;
      if (!haveBounds_) {
        boundsMin_ = mn;
        boundsMax_ = mx;
        haveBounds_ = true;
      } else {
        boundsMin_ = Vec3{std::min(boundsMin_.x, mn.x), std::min(boundsMin_.y, mn.y),
                          std::min(boundsMin_.z, mn.z)};
        boundsMax_ = Vec3{std::max(boundsMax_.x, mx.x), std::max(boundsMax_.y, mx.y),
                          std::max(boundsMax_.z, mx.z)};
      }
    }
  });
}

void MatchRecord::KnockOut(const Player& victim, const SceneObject* whoHit, int typeHit) {
  KnockOutEntry e;
  e.time = world_.time().time;
  e.victim = victim.object().name();
  e.victimHuman = victim.Controlable;
  // Lives is expected to still include the life being taken: a victim with 3 is recorded as having
  // 2 left.
  e.livesLeft = victim.Lives - 1;
  e.how = KnockOutHowOf(whoHit, typeHit);
  const SceneObject* credited = nullptr;
  // A blow is credited only if the hitter object itself carries a Player. For a throw the credit
  // goes to the fighter noted on the prop, and if there is none the entry keeps an empty name.
  if (e.how == KnockOutHow::Blow && whoHit && whoHit->GetComponent<Player>()) credited = whoHit;
  if (e.how == KnockOutHow::Throw)
    if (const auto* prop = whoHit->GetComponent<HitPhysic>())
      credited = prop->HittedCharacter.get();
  if (credited) {
    e.by = credited->name();
    if (const auto* p = credited->GetComponent<Player>()) e.byHuman = p->Controlable;
  }
  knockOuts_.push_back(std::move(e));
}

int MatchRecord::coinsPaid() const {
  return SavedCoins(world_) - coinsAtLoad_;
}

void MatchRecord::EndFrame(World& world) {
  // A non-empty result_ closes this branch until the next load. Lives are read in the same frame
  // in which the manager is first seen to have given its result.
  if (result_.empty() && manager_ && manager_->resultGiven()) {
    resultTime_ = world.time().time;
    // The first result of a match stands; the human's last life lost is the only loss.
    result_ = "win";
    for (const Watch& w : fighters_)
      if (w.fighter && w.fighter->Controlable && w.fighter->Lives <= 0) result_ = "lose";
  }
  if (world.time().time >= nextCheck_) {
    nextCheck_ = world.time().time + kCheckInterval;
    Check(world);
  }
}

// There is no upper limit, so a fighter thrown high above the level is still inside. With x bounds
// of -10 and 10, 12.9 is inside and 13.1 outside.
bool MatchRecord::Outside(Vec3 p) const {
  if (!haveBounds_) return false;
  return p.x < boundsMin_.x - kArenaMargin || p.x > boundsMax_.x + kArenaMargin ||
         p.z < boundsMin_.z - kArenaMargin || p.z > boundsMax_.z + kArenaMargin ||
         p.y < boundsMin_.y - kArenaMargin;
}

void MatchRecord::Report(const char* kind, const SceneObject& who, Vec3 at) {
  anomalies_.push_back({world_.time().time, kind, who.name(), at});
}

void MatchRecord::Check(World& world) {
  const float now = world.time().time;
  for (Watch& w : fighters_) {
    Player* p = w.fighter.get();
    if (!p || !p->object().activeInHierarchy()) continue;
    const Vec3 pos = p->object().position();
    // This must come before Outside, whose comparisons are all false for NaN and would call such a
    // position inside. The flag is shared with "escaped", so a fighter yields at most one of the
    // two per load.
    if (!Finite(pos)) {
      if (!w.reportedEscape) Report("non-finite", p->object(), pos);
      w.reportedEscape = true;
      continue;
    }
    // Outside the arena and not knocked out: no kill volume took it.
    if (Outside(pos) && !p->Dead) {
      if (w.outsideSince < 0) w.outsideSince = now;
      if (now - w.outsideSince > kEscapeSeconds && !w.reportedEscape) {
        Report("escaped", p->object(), pos);
        w.reportedEscape = true;
      }
    } else {
      w.outsideSince = -1;
    }
    const AICharacterControl* brain = p->object().GetComponent<AICharacterControl>();
    const NavAgent* agent = p->object().GetComponent<NavAgent>();
    const bool wantsToWalk = brain && brain->enabled() && agent && agent->enabled() &&
                             agent->hasPath() && agent->remainingDistance() > kStuckMinRemaining &&
                             !p->Dead && p->enabled();
    const bool cutOff = brain && brain->enabled() && agent && agent->enabled() && !p->Dead &&
                        agent->pathStatus() == NavPathStatus::Unreachable;
    // Reaching any other path status, dying or losing the brain restarts the wait and allows a new
    // report.
    if (!cutOff) {
      w.cutOffSince = -1;
      w.reportedMarooned = false;
    } else if (w.cutOffSince < 0) {
      w.cutOffSince = now;
    } else if (now - w.cutOffSince > kMaroonedSeconds && !w.reportedMarooned) {
      Report("marooned", p->object(), pos);
      w.reportedMarooned = true;
    }
    // Moving on renews the anchor but keeps reportedStuck while the fighter still wants to walk,
    // so one walk gives at most one report; it is cleared once the wish to walk ends.
    if (!wantsToWalk || Distance(pos, w.anchor) > kStuckDistance) {
      w.anchor = pos;
      w.anchorTime = now;
      if (!wantsToWalk) w.reportedStuck = false;
      continue;
    }
    if (now - w.anchorTime > kStuckSeconds && !w.reportedStuck) {
      Report("stuck", p->object(), pos);
      w.reportedStuck = true;
    }
  }
  for (BodyWatch& b : bodies_) {
    PhysicsBody* body = b.body.get();
    // Bodies moved by code rather than physics are passed over, and a body already reported is
    // never looked at again.
    if (!body || !body->object().activeInHierarchy() || body->IsKinematic || b.reported) continue;
    const Vec3 pos = body->object().position();
    if (!Finite(pos)) {
      Report("non-finite", body->object(), pos);
      b.reported = true;
      continue;
    }
    if (!Outside(pos)) {
      b.outsideSince = -1;
      continue;
    }
    if (b.outsideSince < 0) b.outsideSince = now;
    if (now - b.outsideSince > kLostBodySeconds) {
      Report("lost body", body->object(), pos);
      b.reported = true;
    }
  }
}

std::string MatchRecord::SummaryJson() const {
  std::ostringstream out;
  out << "\"result\": " << JsonString(result_.empty() ? "time limit" : result_)
      << ", \"match_seconds\": " << Number(result_.empty() ? world_.time().time : resultTime_)
      << ", \"coins_paid\": " << coinsPaid();
  // Indexed by the enum's value, so the size and the loop below must grow with KnockOutHow.
  int byHow[6] = {};
  int byHuman = 0, ofHuman = 0;
  for (const KnockOutEntry& k : knockOuts_) {
    ++byHow[static_cast<int>(k.how)];
    byHuman += k.byHuman;
    ofHuman += k.victimHuman;
  }
  out << ", \"knockouts_total\": " << knockOuts_.size() << ", \"knockouts_by_human\": " << byHuman
      << ", \"knockouts_of_human\": " << ofHuman << ", \"knockouts_by_how\": {";
  for (int i = 0; i < 6; ++i)
    out << (i ? ", " : "") << JsonString(KnockOutHowName(static_cast<KnockOutHow>(i))) << ": "
        << byHow[i];
  out << "}, \"knockouts\": [";
  for (size_t i = 0; i < knockOuts_.size(); ++i) {
    const KnockOutEntry& k = knockOuts_[i];
    out << (i ? ", " : "") << "{\"t\": " << Number(k.time)
        << ", \"victim\": " << JsonString(k.victim) << ", \"lives_left\": " << k.livesLeft
        << ", \"by\": " << JsonString(k.by) << ", \"how\": " << JsonString(KnockOutHowName(k.how))
        << "}";
  }
  out << "], \"anomalies\": [";
  for (size_t i = 0; i < anomalies_.size(); ++i) {
    const MatchAnomaly& a = anomalies_[i];
    out << (i ? ", " : "") << "{\"t\": " << Number(a.time) << ", \"kind\": " << JsonString(a.kind)
        << ", \"who\": " << JsonString(a.who) << ", \"at\": [" << Number(a.at.x) << ", "
        << Number(a.at.y) << ", " << Number(a.at.z) << "]}";
  }
  out << "]";
  return out.str();
}

// Objects are hashed in the order the world visits them, so two equal hashes also imply the same
// visiting order.
uint64_t MatchRecord::StateHash(World& world) {
  Hasher h;
  world.ForEachObject(
      [&](SceneObject& o) {
        h.Text(o.name());
        h.Int(o.activeInHierarchy() ? 1 : 0);
        const Vec3 p = o.position();
        const Quat q = o.rotation();
        h.Float(p.x);
        h.Float(p.y);
        h.Float(p.z);
        h.Float(q.x);
        h.Float(q.y);
        h.Float(q.z);
        h.Float(q.w);
        if (const auto* f = o.GetComponent<Player>()) {
          h.Float(f->HP);
          h.Float(f->Stamina);
          h.Int(f->Lives);
          // Four flags packed into one number: dead and grabbed together give 5.
          h.Int((f->Dead ? 1 : 0) | (f->Ragdolled ? 2 : 0) | (f->Grabbed ? 4 : 0) |
                (f->IFrames ? 8 : 0));
        }
      },
      /*includeInactive=*/true);
  // Drawing from a copy reveals the generator's position without advancing it, so hashing leaves
  // the match's later random choices unchanged.
  Random probe = world.random();
  h.Int(probe.NextU32());
  return h.h;
}

}  // namespace ka
