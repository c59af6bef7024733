// Knockabout: a third-person arena brawler. See README.md for the commands and options.
#include "fighters/player.h"
#include "game_registry.h"
#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"

int main(int argc, char** argv) {
  ka::AppHooks hooks;
  hooks.registerTypes = ka::RegisterAllTypes;
  hooks.configure = [](ka::World& world, const ka::AppOptions& options) {
    // The desktop plays with keyboard and mouse unless touch mode is asked for.
    ka::Player::PcControls = !options.touch;
    if (options.touch) world.ensureSystem<ka::InputSystem>().setPreferTouch(true);
  };
  return ka::RunApp(argc, argv, hooks);
}
