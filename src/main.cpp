// Knockabout: a third-person arena brawler. See README.md for the commands and options.
#include "game_registry.h"
#include "platform/app/app.h"

int main(int argc, char** argv) {
  ka::AppHooks hooks;
  hooks.registerTypes = ka::RegisterAllTypes;
  return ka::RunApp(argc, argv, hooks);
}
