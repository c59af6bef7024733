/*
 * Puts BuyedCharacters into the caller's registry under its own class name.
 */
#include "economy/register.h"

#include "economy/buyed_characters.h"
#include "platform/data/registry.h"

namespace ka {
void RegisterEconomyTypes(Registry& registry) {
  registry.Add<BuyedCharacters>("BuyedCharacters");
}
}  // namespace ka
