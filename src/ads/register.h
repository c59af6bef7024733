#pragma once

namespace ka {
class Registry;
/// Registers the component types of src/ads.
void RegisterAdsTypes(Registry& registry);
}  // namespace ka
