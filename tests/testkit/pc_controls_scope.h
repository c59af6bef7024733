#pragma once
// Sets the process-wide control mode for one test and puts the previous mode back after it.
#include "fighters/player.h"

namespace ka::testing {

class PcControlsScope {
 public:
  explicit PcControlsScope(bool value) : saved_(Player::PcControls) { Player::PcControls = value; }
  ~PcControlsScope() { Player::PcControls = saved_; }
  PcControlsScope(const PcControlsScope&) = delete;
  PcControlsScope& operator=(const PcControlsScope&) = delete;

 private:
  bool saved_;
};

}  // namespace ka::testing
