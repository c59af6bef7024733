#pragma once
// The plain menu that comes before the full one: Play opens the first level, Quit leaves.
#include <string>

#include "platform/core/component.h"

namespace ka {

template <class T>
class TypeBuilder;

class SimpleMenu : public Component {
 public:
  /// The level that Play opens.
  std::string FirstLevel = "Game";

  void Start() override;
  void Play();
  void Quit();

  static void Reflect(TypeBuilder<SimpleMenu>& t);
};

}  // namespace ka
