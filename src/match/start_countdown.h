#pragma once
// The start countdown of a level: shows 3, 2, 1 and a start word on its label, one step per
// second of game time, then releases the fighters through the level's StartTimer and hides its
// screen. The countdown runs once, when its object first becomes active.
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ka {

template <class T>
class TypeBuilder;
class StartTimer;
class Text;

class StartCountdown : public Component {
 public:
  Ref<StartTimer> Timer;
  /// Shows the numbers and the start word.
  Ref<Text> Label;
  /// First number shown; the countdown lasts this many seconds.
  int Seconds = 3;
  std::string StartWord = "FIGHT!";
  /// How long the start word stays up after the release.
  float StartWordTime = 0.8f;
  /// Hidden once the start word has been shown (the label's screen).
  Ref<SceneObject> Screen;
  /// Played at every number and at the start word, when set.
  Ref<SceneObject> TickSound;

  void Start() override;
  /// Whether the fighters have been released.
  bool released() const { return released_; }

  static void Reflect(TypeBuilder<StartCountdown>& t);

 private:
  Routine CountdownCor();
  void Tick(const std::string& text);
  bool released_ = false;
};

}  // namespace ka
