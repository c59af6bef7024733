/*
 * Adds the AI component types to the registry it is given, each under a string name that equals
 * its class name.
 */
#include "ai/register.h"

#include "ai/ai_character_control.h"
#include "ai/ai_contact_volume.h"
#include "ai/autopilot.h"
#include "platform/data/registry.h"

namespace ka {
void RegisterAiTypes(Registry& registry) {
  registry.Add<AICharacterControl>("AICharacterControl");
  registry.Add<Checkpoint>("Checkpoint");
  registry.Add<TargetForEnemy>("TargetForEnemy");
  registry.Add<NPC>("NPC");
  registry.Add<AIContactVolume>("AIContactVolume");
  registry.Add<Autopilot>("Autopilot");
}
}  // namespace ka
