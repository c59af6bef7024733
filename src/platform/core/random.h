#pragma once
#include <cstdint>

#include "platform/core/math.h"

namespace ka {

/// The one seeded generator every draw of a world goes through (xoshiro128**), so a run with the
/// same seed replays the same match on any machine.
class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  /// Integer from a to b, both included (order of a and b does not matter).
  int Range(int a, int b);
  /// Integer from a to b with b excluded; returns a when the range is empty.
  int RangeExclusive(int a, int b);
  /// Float between a and b, both bounds included.
  float Range(float a, float b);
  /// Float in [0, 1], both included.
  float Value();
  /// True with a chance of `count` in `outOf`.
  bool Chance(int count, int outOf) { return Range(1, outOf) <= count; }
  Vec3 InsideUnitSphere();
  Vec3 OnUnitSphere();

 private:
  uint32_t s_[4] = {};
};

}  // namespace ka
