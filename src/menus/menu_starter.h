#pragma once
// The start-up scene's only behaviour: it loads the menu.
#include "platform/core/component.h"

namespace ka {

class MenuStarter : public Component {
 public:
  void Start() override;
};

}  // namespace ka
