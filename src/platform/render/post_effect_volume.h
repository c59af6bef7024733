#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ka {

template <class T>
class TypeBuilder;

/// The level's post-processing profile. Each effect has an on switch and an intensity (0 to 1);
/// an effect that is off draws nothing whatever its intensity. The first enabled volume of the
/// scene is applied to the whole frame.
class PostEffectVolume : public Component {
 public:
  bool VignetteOn = true;
  float Vignette = 0.3f;
  ka::Color VignetteColor{0, 0, 0, 1};
  bool ChromaticAberrationOn = false;
  float ChromaticAberration = 0.8f;

  float effectiveVignette() const { return VignetteOn ? math::Clamp01(Vignette) : 0.0f; }
  float effectiveChromaticAberration() const {
    return ChromaticAberrationOn ? math::Clamp01(ChromaticAberration) : 0.0f;
  }
  void SetChromaticAberrationOn(bool on) { ChromaticAberrationOn = on; }
  void SetVignette(float v) { Vignette = v; }

  static void Reflect(TypeBuilder<PostEffectVolume>& t);
};

}  // namespace ka
