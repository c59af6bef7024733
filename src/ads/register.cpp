#include "ads/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterAdsTypes(Registry& /*registry*/) {}
}  // namespace ka
