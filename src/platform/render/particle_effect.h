#pragma once
// CPU particles. A preset gives the look and the emitters (a burst at the start, a continuous
// rate, or both); the designer fields adjust it. Particles live in world space, so a moving
// emitter leaves a trail. Simulated in scaled game time, headless too (they are data), drawn as
// camera-facing sprites when there is a window.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ka {

template <class T>
class TypeBuilder;

/// What a preset sets up. Public so tests and tools can read a preset's numbers.
struct ParticlePreset {
  int burst = 0;       ///< particles emitted at once when playing starts (and each loop)
  float rate = 0;      ///< particles per second while emitting
  float duration = 1;  ///< seconds of emission per cycle
  bool loop = false;
  float lifetimeMin = 0.5f, lifetimeMax = 1;
  float speedMin = 1, speedMax = 2;
  float sizeStart = 0.2f, sizeEnd = 0;
  Color colorStart{1, 1, 1, 1}, colorEnd{1, 1, 1, 0};
  Vec3 gravity{0, 0, 0};
  float drag = 0;        ///< velocity lost per second, as a fraction
  float spread = 1;      ///< 0: straight up, 1: full sphere, 0.5: upper hemisphere
  float emitRadius = 0;  ///< particles start within this distance of the emitter
  float swirl = 0;       ///< turns per second around the emitter's up axis (portal)
  bool additive = true;  ///< glow (added) or plain alpha blending
  int maxParticles = 200;
};

/// The preset of that name ("HitSparks", "RunDust", "Splash", "Blast", "Portal", "Heal",
/// "Wick"); false for an unknown name.
bool FindParticlePreset(const std::string& name, ParticlePreset& out);

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 0.1f;
  Color color;
};

class ParticleEffect : public Component {
 public:
  std::string Preset = "HitSparks";
  bool PlayOnAwake = true;
  bool Loop = false;
  /// Seconds of emission per cycle; 0 keeps the preset's.
  float Duration = 0;
  /// Multiplies sizes, speeds and emission radius.
  float Scale = 1;
  /// Multiplies the preset's colours.
  ka::Color Tint{1, 1, 1, 1};
  /// Multiplies the preset's burst and rate.
  float EmissionMultiplier = 1;

  /// Starts emitting from the beginning of a cycle (a burst preset bursts again).
  void Play();
  /// Stops emitting; live particles fade out on their own.
  void Stop();
  /// Stops and removes every particle at once.
  void Clear();
  /// Emitting, or not yet finished (a non-looping effect plays until its last particle died).
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  /// Emitting or with particles still alive.
  bool isAlive() const { return emitting_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// The preset with this component's adjustments applied.
  const ParticlePreset& settings() const { return settings_; }
  /// Advances the simulation (the component's Update calls it with the scaled frame time).
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  static void Reflect(TypeBuilder<ParticleEffect>& t);

 private:
  void Configure();
  void Emit(int count);
  float Rand01();

  ParticlePreset settings_;
  std::vector<Particle> particles_;
  bool configured_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
  uint32_t rng_ = 0;
};

}  // namespace ka
