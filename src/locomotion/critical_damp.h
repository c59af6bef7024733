#pragma once
// Critically damped approach of a value to a target: fast at first, then settling without
// overshoot. The velocity state belongs to the caller and carries over between frames.

namespace ka {

/// One step of `deltaTime` from `current` towards `target` with no speed cap. A result that
/// would pass the target is the target, and the velocity then drops to 0.
float CriticalDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

/// The same for an angle in degrees, taking the shorter way round.
float CriticalDampAngle(float current, float target, float& velocity, float smoothTime,
                        float deltaTime);

}  // namespace ka
