// Knockabout: a third-person arena brawler. See README.md for the commands and options.
#include <cstdio>

#include "ai/autopilot.h"
#include "fighters/player.h"
#include "game_registry.h"
#include "match/match_record.h"
#include "platform/app/app.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"

int main(int argc, char** argv) {
  ka::AppHooks hooks;
  hooks.registerTypes = ka::RegisterAllTypes;
  bool autopilot = false;
  hooks.configure = [&autopilot](ka::World& world, const ka::AppOptions& options) {
    // The desktop plays with keyboard and mouse unless touch mode is asked for.
    ka::Player::PcControls = !options.touch;
    if (options.touch) world.ensureSystem<ka::InputSystem>().setPreferTouch(true);
    // Before the scene loads, so both see its fighters when it does.
    world.ensureSystem<ka::MatchRecord>();
    autopilot = options.autopilot;
    if (autopilot) world.ensureSystem<ka::AutopilotInstaller>();
    // Nobody listens to a match played headless by the autopilot: the mixer need not run (the
    // music synthesizer would take most of each frame).
    if (autopilot && options.headless)
      world.ensureSystem<ka::AudioSystem>().setHeadlessClock(false);
  };
  hooks.summarize = [](ka::World& world) -> std::string {
    std::string out;
    if (auto* record = world.system<ka::MatchRecord>(); record && record->hasMatch())
      out = record->SummaryJson() + ", ";
    char hash[40];
    std::snprintf(hash, sizeof hash, "\"state_hash\": \"%016llx\"",
                  static_cast<unsigned long long>(ka::MatchRecord::StateHash(world)));
    return out + hash;
  };
  // A match played by the autopilot ends with its result.
  hooks.finished = [&autopilot](ka::World& world) {
    auto* record = world.system<ka::MatchRecord>();
    return autopilot && record && !record->result().empty();
  };
  return ka::RunApp(argc, argv, hooks);
}
