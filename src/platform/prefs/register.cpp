#include "platform/prefs/register.h"

#include "platform/data/registry.h"

namespace ka {
void RegisterPrefsTypes(Registry& /*registry*/) {}
}  // namespace ka
