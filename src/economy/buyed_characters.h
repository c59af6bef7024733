#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace ka {

/// The bought-character flags of the shop: entry i is true when character i has been bought.
/// Persisted under "BuyedCharacters" as {"CharactersPurchased":[false,true]} (no whitespace).
class BuyedCharacters : public Component {
 public:
  std::vector<bool> CharactersPurchased;

  /// The stored text of the list.
  std::string ToJson() const;
  /// Overwrites the members present in `text`; a text without "CharactersPurchased" leaves the
  /// list as it was. A text that is not the JSON form (not valid JSON, not an object, or a
  /// "CharactersPurchased" that is not a list of booleans) changes nothing and returns false with
  /// the reason in `error`, so that a damaged value never takes away bought characters.
  bool FromJson(std::string_view text, std::string* error = nullptr);

  static std::string ToJson(const std::vector<bool>& list);
  static bool FromJson(std::string_view text, std::vector<bool>& list, std::string* error);

  static void Reflect(TypeBuilder<BuyedCharacters>& t);
};

}  // namespace ka
