/*
 * Publishes the volume's switches, intensities and vignette colour as named fields, and two
 * setters as named operations; raw intensities are stored as given, and the effective getters
 * clamp them to 0..1.
 */
#include "platform/render/post_effect_volume.h"

#include "platform/data/registry.h"

namespace ka {

void PostEffectVolume::Reflect(TypeBuilder<PostEffectVolume>& t) {
  t.Field("VignetteOn", &PostEffectVolume::VignetteOn)
      .Field("Vignette", &PostEffectVolume::Vignette)
      .Field("VignetteColor", &PostEffectVolume::VignetteColor)
      .Field("ChromaticAberrationOn", &PostEffectVolume::ChromaticAberrationOn)
      .Field("ChromaticAberration", &PostEffectVolume::ChromaticAberration);
  t.Op("SetChromaticAberrationOn", &PostEffectVolume::SetChromaticAberrationOn)
      .Op("SetVignette", &PostEffectVolume::SetVignette);
}

}  // namespace ka
