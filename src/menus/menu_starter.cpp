/*
 * Loads the scene named Menu as soon as its component starts.
 */
#include "menus/menu_starter.h"

#include "platform/core/world.h"
#include "platform/data/scene_manager.h"

namespace ka {

void MenuStarter::Start() {
  world().scenes().Load("Menu");
}

}  // namespace ka
