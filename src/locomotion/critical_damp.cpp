/*
 * Moves a value one step along a critically damped spring curve; the angle version only picks a
 * nearby target and hands over to the plain one.
 */
#include "locomotion/critical_damp.h"

#include <algorithm>
#include <cmath>

namespace ka {

float CriticalDamp(float current, float target, float& velocity, float smoothTime,
                   float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // A cheap, accurate stand-in for exp(-x).
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  // From 0 to 10, starting at rest, with smoothTime 0.1 and a step of 0.02: omega is 20, temp is
  // -4, e about 0.67 and the result about 0.62.
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float result = target + (change + temp) * e;
  // True when a rising value has passed the target, and when a falling one has reached or passed
  // it.
  if ((target - current > 0.0f) == (result > target)) {
    result = target;
    velocity = 0.0f;
  }
  return result;
}

float CriticalDampAngle(float current, float target, float& velocity, float smoothTime,
                        float deltaTime) {
  float diff = target - current;
  // From 350 to 10 the difference -340 becomes 20; from 10 to 350 it is 340 and then -20. The
  // result is not wrapped, so it can pass 360.
  diff = diff - std::floor(diff / 360.0f) * 360.0f;
  diff = std::clamp(diff, 0.0f, 360.0f);
  if (diff > 180.0f) diff -= 360.0f;
  return CriticalDamp(current, current + diff, velocity, smoothTime, deltaTime);
}

}  // namespace ka
