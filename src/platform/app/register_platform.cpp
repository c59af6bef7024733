/*
 * Hands one registry to each module's own registration function, the engine's types first and the
 * UI's last, so a program needs a single call; a module whose call is absent from this list gets
 * nothing registered here.
 */
#include "platform/app/register_platform.h"

#include "platform/anim/register.h"
#include "platform/audio/register.h"
#include "platform/data/registry.h"
#include "platform/input/register.h"
#include "platform/locale/register.h"
#include "platform/nav/register.h"
#include "platform/physics/register.h"
#include "platform/prefs/register.h"
#include "platform/render/register.h"
#include "platform/ui/register.h"

namespace ka {

void RegisterPlatformTypes(Registry& registry) {
  RegisterEngineTypes(registry);
  RegisterPrefsTypes(registry);
  RegisterPhysicsTypes(registry);
  RegisterNavTypes(registry);
  RegisterAnimTypes(registry);
  RegisterInputTypes(registry);
  RegisterRenderTypes(registry);
  RegisterAudioTypes(registry);
  RegisterLocaleTypes(registry);
  RegisterUiTypes(registry);
}

}  // namespace ka
