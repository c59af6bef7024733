/*
 * Expands a 64-bit seed into four words of state and turns them into integers, floats and points.
 * Each draw advances s_ through NextU32, so results depend on the seed and on the exact order and
 * number of calls.
 */
#include "platform/core/random.h"

#include <utility>

namespace ka {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
  // An all-zero state would produce zeros forever, since the step only shifts, rotates and xors.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextU32() {
  const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int Random::Range(int a, int b) {
  if (a > b) std::swap(a, b);
  // 64 bits hold even the full int range. For 1 to 6 the span is 6 and limit is 4294967292, so the
  // top four raw values are drawn again.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;
  // Rejection sampling keeps every value equally likely.
  uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t r;
  do {
    r = NextU32();
  } while (r >= limit);
  return static_cast<int>(a + static_cast<int64_t>(r % span));
}

int Random::RangeExclusive(int a, int b) {
  if (b <= a) return a;
  return Range(a, b - 1);
}

float Random::Value() {
  // 24 random bits mapped onto [0, 1] with both ends reachable.
  return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float a, float b) {
  return a + (b - a) * Value();
}

Vec3 Random::InsideUnitSphere() {
  for (;;) {
    // Braces fix the order of the three draws, which keeps replays equal across compilers.
    Vec3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.SqrLength() <= 1.0f) return v;
  }
}

Vec3 Random::OnUnitSphere() {
  for (;;) {
    Vec3 v = InsideUnitSphere();
    if (v.SqrLength() > 1e-6f) return v.Normalized();
  }
}

}  // namespace ka
