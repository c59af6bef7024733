#include "menus/simple_menu.h"

#include "economy/saved_keys.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"
#include "platform/input/input_system.h"
#include "platform/prefs/prefs_store.h"

namespace ka {

void SimpleMenu::Start() {
  // A level left by its menu button asks the menu to open its level map; this menu has none, so
  // the marker is only consumed.
  world().ensureSystem<PrefsStore>().DeleteKey(keys::kToMenu);
  // A level may have locked and hidden the cursor; the menu is clicked.
  auto& input = world().ensureSystem<InputSystem>();
  input.setCursorLocked(false);
  input.setCursorVisible(true);
}

void SimpleMenu::Play() {
  world().scenes().Load(FirstLevel);
}

void SimpleMenu::Quit() {
  world().app().Quit();
}

void SimpleMenu::Reflect(TypeBuilder<SimpleMenu>& t) {
  t.Field("FirstLevel", &SimpleMenu::FirstLevel);
  t.Op("Play", &SimpleMenu::Play).Op("Quit", &SimpleMenu::Quit);
}

}  // namespace ka
