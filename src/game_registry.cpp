/*
 * Fills one registry by calling the platform's registration first and then that of the game
 * folders in turn. A new component type goes into its folder's own function; only a new folder
 * needs an include and a call here.
 */
#include "game_registry.h"

#include "ads/register.h"
#include "ai/register.h"
#include "audio/register.h"
#include "camera/register.h"
#include "economy/register.h"
#include "fighters/register.h"
#include "hazards/register.h"
#include "locomotion/register.h"
#include "match/register.h"
#include "menus/register.h"
#include "platform/app/register_platform.h"
#include "platform/data/registry.h"

namespace ka {

void RegisterAllTypes(Registry& registry) {
  RegisterPlatformTypes(registry);
  RegisterFighterTypes(registry);
  RegisterLocomotionTypes(registry);
  RegisterAiTypes(registry);
  RegisterCameraTypes(registry);
  RegisterMatchTypes(registry);
  RegisterHazardTypes(registry);
  RegisterEconomyTypes(registry);
  RegisterAdsTypes(registry);
  RegisterMenuTypes(registry);
  RegisterGameAudioTypes(registry);
}

}  // namespace ka
