#pragma once
// Small engine-level behaviours for demo and test scenes.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ka {

template <class T>
class TypeBuilder;

/// Turns its object at a constant rate (degrees per second about each local axis).
class Rotator : public Component {
 public:
  Vec3 DegreesPerSecond{0, 90, 0};
  void Update() override;
  static void Reflect(TypeBuilder<Rotator>& t);
};

/// Writes "<Message> <n> at <t> s (<object>)" to the log at every multiple of Interval seconds of
/// game time.
class Heartbeat : public Component {
 public:
  float Interval = 1;
  std::string Message = "Heartbeat";
  int Beats = 0;
  void Start() override;
  static void Reflect(TypeBuilder<Heartbeat>& t);

 private:
  Routine BeatCor();
};

}  // namespace ka
