#include "platform/render/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterRenderTypes(Registry& /*registry*/) {}
}  // namespace ka
