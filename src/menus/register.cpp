/*
 * Makes both menu components known to the registry under their plain class names.
 */
#include "menus/register.h"

#include "menus/menu_starter.h"
#include "menus/simple_menu.h"
#include "platform/data/registry.h"

namespace ka {
void RegisterMenuTypes(Registry& registry) {
  registry.Add<MenuStarter>("MenuStarter");
  registry.Add<SimpleMenu>("SimpleMenu");
}
}  // namespace ka
