/*
 * Simulates particles on the CPU from a named preset. Configure copies the preset into settings_
 * and applies the designer fields; emission, simulation and the render system then read only
 * settings_, so a designer field changed later does nothing until Configure runs again. Awake
 * seeds the random stream and configures, OnEnable registers with the render system and may start
 * playing, and Update steps Simulate, which emits, moves and removes particles.
 */
#include "platform/render/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/render/render_system.h"

namespace ka {

// Resets p to the defaults first, so a branch lists only what differs and nothing leaks in from an
// earlier preset. An unknown name leaves p at those defaults and returns false.
bool FindParticlePreset(const std::string& name, ParticlePreset& p) {
  p = ParticlePreset{};
  if (name == "HitSparks") {
    p.burst = 24;
    p.duration = 0.3f;
    p.lifetimeMin = 0.15f, p.lifetimeMax = 0.4f;
    p.speedMin = 3, p.speedMax = 7;
    p.sizeStart = 0.09f, p.sizeEnd = 0.01f;
    p.colorStart = {1, 0.9f, 0.45f, 1}, p.colorEnd = {1, 0.35f, 0.05f, 0};
    p.gravity = {0, -9, 0};
    p.drag = 2;
    p.spread = 1;
  } else if (name == "RunDust") {
    p.rate = 18;
    p.duration = 1;
    p.loop = true;
    p.lifetimeMin = 0.5f, p.lifetimeMax = 0.9f;
    p.speedMin = 0.2f, p.speedMax = 0.7f;
    p.sizeStart = 0.18f, p.sizeEnd = 0.45f;
    p.colorStart = {0.72f, 0.65f, 0.52f, 0.55f}, p.colorEnd = {0.72f, 0.65f, 0.52f, 0};
    p.gravity = {0, 0.3f, 0};
    p.drag = 1.5f;
    p.spread = 0.5f;
    p.emitRadius = 0.15f;
    p.additive = false;
  } else if (name == "Splash") {
    p.burst = 40;
    p.duration = 0.5f;
    p.lifetimeMin = 0.5f, p.lifetimeMax = 1.0f;
    p.speedMin = 2.5f, p.speedMax = 5.5f;
    p.sizeStart = 0.14f, p.sizeEnd = 0.05f;
    p.colorStart = {0.75f, 0.88f, 1, 0.9f}, p.colorEnd = {0.5f, 0.7f, 1, 0};
    p.gravity = {0, -9.81f, 0};
    p.spread = 0.35f;
    p.emitRadius = 0.3f;
    p.additive = false;
  } else if (name == "Blast") {
    p.burst = 90;
    p.duration = 0.6f;
    p.lifetimeMin = 0.4f, p.lifetimeMax = 1.1f;
    p.speedMin = 4, p.speedMax = 11;
    p.sizeStart = 0.6f, p.sizeEnd = 1.4f;
    p.colorStart = {1, 0.75f, 0.3f, 1}, p.colorEnd = {0.25f, 0.2f, 0.18f, 0};
    p.gravity = {0, 1.5f, 0};
    p.drag = 3;
    p.spread = 1;
    p.emitRadius = 0.4f;
    p.maxParticles = 300;
  } else if (name == "Portal") {
    p.rate = 70;
    p.duration = 1.5f;
    p.lifetimeMin = 0.6f, p.lifetimeMax = 1.0f;
    p.speedMin = 0.3f, p.speedMax = 0.8f;
    p.sizeStart = 0.12f, p.sizeEnd = 0.02f;
    p.colorStart = {0.55f, 0.35f, 1, 1}, p.colorEnd = {0.3f, 0.9f, 1, 0};
    p.gravity = {0, 1.5f, 0};
    p.spread = 0;
    p.emitRadius = 0.6f;
    p.swirl = 0.8f;
  } else if (name == "Heal") {
    p.burst = 12;
    p.rate = 14;
    p.duration = 1;
    p.lifetimeMin = 0.7f, p.lifetimeMax = 1.2f;
    p.speedMin = 0.6f, p.speedMax = 1.3f;
    p.sizeStart = 0.14f, p.sizeEnd = 0.05f;
    p.colorStart = {0.45f, 1, 0.5f, 1}, p.colorEnd = {0.8f, 1, 0.6f, 0};
    p.gravity = {0, 0.5f, 0};
    p.spread = 0;
    p.emitRadius = 0.45f;
  } else if (name == "Wick") {
    p.rate = 30;
    p.duration = 1;
    p.loop = true;
    p.lifetimeMin = 0.15f, p.lifetimeMax = 0.35f;
    p.speedMin = 0.6f, p.speedMax = 1.6f;
    p.sizeStart = 0.05f, p.sizeEnd = 0.01f;
    p.colorStart = {1, 0.85f, 0.35f, 1}, p.colorEnd = {1, 0.3f, 0.05f, 0};
    p.gravity = {0, -2, 0};
    p.spread = 0.6f;
    p.maxParticles = 60;
  } else {
    return false;
  }
  return true;
}

void ParticleEffect::Reflect(TypeBuilder<ParticleEffect>& t) {
  t.Field("Preset", &ParticleEffect::Preset)
      .Field("PlayOnAwake", &ParticleEffect::PlayOnAwake)
      .Field("Loop", &ParticleEffect::Loop)
      .Field("Duration", &ParticleEffect::Duration)
      .Field("Scale", &ParticleEffect::Scale)
      .Field("Tint", &ParticleEffect::Tint)
      .Field("EmissionMultiplier", &ParticleEffect::EmissionMultiplier);
  t.Op("Play", &ParticleEffect::Play)
      .Op("Stop", &ParticleEffect::Stop)
      .Op("Clear", &ParticleEffect::Clear);
}

// Starts from a fresh preset on each call, so Scale, Tint and EmissionMultiplier do not compound
// when it runs twice.
void ParticleEffect::Configure() {
  if (!FindParticlePreset(Preset, settings_)) {
    Log(object().path() + ": ParticleEffect: Preset: unknown preset \"" + Preset +
        "\"; using HitSparks");
    FindParticlePreset("HitSparks", settings_);
  }
  // The loop flag and duration are the designer's; a looping preset stays looping.
  settings_.loop = settings_.loop || Loop;
  if (Duration > 0) settings_.duration = Duration;
  // A negative scale counts as 0. Gravity, drag and lifetimes are not scaled.
  float s = std::max(0.0f, Scale);
  settings_.sizeStart *= s;
  settings_.sizeEnd *= s;
  settings_.speedMin *= s;
  settings_.speedMax *= s;
  settings_.emitRadius *= s;
  float e = std::max(0.0f, EmissionMultiplier);
  // Rounds to whole particles: a burst of 24 at multiplier 0.1 gives 2.4, so 2. The rate stays
  // fractional because Simulate carries the remainder. maxParticles is left alone and still caps
  // the result.
  settings_.burst = static_cast<int>(std::lround(static_cast<float>(settings_.burst) * e));
  settings_.rate *= e;
  auto tint = [&](Color c) {
    return Color{c.r * Tint.r, c.g * Tint.g, c.b * Tint.b, c.a * Tint.a};
  };
  settings_.colorStart = tint(settings_.colorStart);
  settings_.colorEnd = tint(settings_.colorEnd);
  configured_ = true;
}

// The seed's lowest bit is forced to 1 because the xorshift in Rand01 would return 0 forever from
// a zero state.
void ParticleEffect::Awake() {
  // Each effect draws from its own stream so particles never shift the game's seeded draws.
  rng_ = static_cast<uint32_t>(object().serial() * 2654435761u) | 1u;
  Configure();
}

// PlayOnAwake is tested at each enable, so switching the object off and on restarts the effect.
// Without a render system the effect still simulates; that system's constructor picks up effects
// that are already enabled.
void ParticleEffect::OnEnable() {
  if (auto* rs = world().system<RenderSystem>()) rs->Track(this);
  if (PlayOnAwake) Play();
}

void ParticleEffect::OnDisable() {
  if (auto* rs = world().system<RenderSystem>()) rs->Untrack(this);
  Clear();
}

// The render system holds plain pointers, so this one must leave its list before the component
// goes. Untracking again after OnDisable erases nothing.
void ParticleEffect::OnDestroy() {
  if (auto* rs = world().system<RenderSystem>()) rs->Untrack(this);
}

// One xorshift step. The top 24 bits divided by 2^24 fit a float exactly, so the result lies in
// [0, 1) and cannot round up to 1.
float ParticleEffect::Rand01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

// Restarts the cycle without removing live particles; the new burst joins them and shares their
// limit.
void ParticleEffect::Play() {
  if (!configured_) Configure();
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0;
  emitDebt_ = 0;
  Emit(settings_.burst);
}

// Drops both flags at once, so while the remaining particles fade only isAlive still reports them.
void ParticleEffect::Stop() {
  emitting_ = false;
  playing_ = false;
}

void ParticleEffect::Clear() {
  Stop();
  particles_.clear();
}

// Appends up to count particles at the emitter's current pose. Live ones count towards
// maxParticles and the excess is dropped, not queued: a Blast burst of 90 at multiplier 4 asks for
// 360 and stops at 300.
void ParticleEffect::Emit(int count) {
  if (count <= 0) return;
  const ParticlePreset& p = settings_;
  Vec3 origin = object().position();
  Quat rot = object().rotation();
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < p.maxParticles; ++i) {
    // Directions around the emitter's up axis; spread 0 is straight up, 1 the whole sphere.
    float cosMax = 1 - 2 * math::Clamp01(p.spread);
    // A uniform cosine spreads directions evenly over the spherical cap. Spread 0.35 gives cosMax
    // 0.3, so directions lean at most about 72.5 degrees from up.
    float cz = math::Lerp(1.0f, cosMax, Rand01());
    float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
    float phi = 2 * kPi * Rand01();
    Vec3 dir = rot * Vec3{sz * std::cos(phi), cz, sz * std::sin(phi)};
    float ang = 2 * kPi * Rand01();
    // The square root evens out the density over the disc; a plain uniform radius would crowd the
    // centre.
    float rad = p.emitRadius * std::sqrt(Rand01());
    Vec3 offset = rot * Vec3{std::cos(ang) * rad, 0, std::sin(ang) * rad};
    Particle q;
    q.position = origin + offset;
    q.velocity = dir * math::Lerp(p.speedMin, p.speedMax, Rand01());
    // The floor keeps the division age / lifetime in Simulate finite.
    q.lifetime = std::max(0.01f, math::Lerp(p.lifetimeMin, p.lifetimeMax, Rand01()));
    q.size = p.sizeStart;
    q.color = p.colorStart;
    particles_.push_back(q);
  }
}

void ParticleEffect::Update() {
  Simulate(world().time().deltaTime);
}

// A zero or negative dt changes nothing, so effects freeze while game time stands still. Particles
// emitted in this step are also aged and moved by the full dt.
void ParticleEffect::Simulate(float dt) {
  if (dt <= 0) return;
  const ParticlePreset& p = settings_;
  if (emitting_) {
    cycleTime_ += dt;
    if (p.rate > 0) {
      // Carries the fraction between steps: rate 18 at dt 1/60 adds 0.3 a step, so the fourth step
      // reaches 1.2, emits one particle and keeps 0.2.
      emitDebt_ += p.rate * dt;
      int n = static_cast<int>(emitDebt_);
      emitDebt_ -= static_cast<float>(n);
      Emit(n);
    }
    if (cycleTime_ >= p.duration) {
      if (p.loop) {
        // Keeps the overshoot so the cycle does not drift. However many cycles one long step
        // spans, it bursts once. The minimum divisor avoids a NaN from a zero duration.
        cycleTime_ = std::fmod(cycleTime_, std::max(p.duration, 1e-3f));
        Emit(p.burst);
      } else {
        emitting_ = false;
      }
    }
  }
  Vec3 centre = object().position();
  Quat rot = object().rotation();
  Vec3 axis = rot * Vec3::Up();
  // Clamped at 0 so a long step stops a particle instead of reversing it: drag 3 at dt 0.5 would
  // give -0.5.
  float drag = std::max(0.0f, 1 - p.drag * dt);
  for (Particle& q : particles_) {
    q.age += dt;
    q.velocity = (q.velocity + p.gravity * dt) * drag;
    if (p.swirl != 0) {
      // Turn about the emitter's axis, keeping the distance from it.
      Vec3 r = q.position - centre;
      // Turns per second become degrees for this step: swirl 0.8 at dt 1/60 is 4.8 degrees. Only
      // the position turns; the velocity keeps its direction.
      Quat turn = Quat::AngleAxis(360 * p.swirl * dt, axis);
      q.position = centre + turn * r;
    }
    q.position += q.velocity * dt;
    float t = math::Clamp01(q.age / q.lifetime);
    q.size = math::Lerp(p.sizeStart, p.sizeEnd, t);
    q.color = {
        math::Lerp(p.colorStart.r, p.colorEnd.r, t), math::Lerp(p.colorStart.g, p.colorEnd.g, t),
        math::Lerp(p.colorStart.b, p.colorEnd.b, t), math::Lerp(p.colorStart.a, p.colorEnd.a, t)};
  }
  std::erase_if(particles_, [](const Particle& q) { return q.age >= q.lifetime; });
  // A finished one-shot is no longer playing once its last particle is gone.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace ka
