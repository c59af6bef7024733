/*
 * Enters the UI component types into a Registry, each under the name by which
 * UiBindingList::Prepare finds it in a call such as "Slider.SetValue"; a name that is not
 * registered is reported there as an unknown component type.
 */
#include "platform/ui/register.h"

#include "platform/data/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/field_text.h"
#include "platform/ui/fill_text.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace ka {
void RegisterUiTypes(Registry& registry) {
  registry.Add<Canvas>("Canvas");
  registry.Add<UiRect>("UiRect");
  registry.Add<UiScreen>("UiScreen");
  registry.Add<Text>("Text");
  registry.Add<Image>("Image");
  registry.Add<Button>("Button");
  registry.Add<Toggle>("Toggle");
  registry.Add<HoldButton>("HoldButton");
  registry.Add<Slider>("Slider");
  registry.Add<Joystick>("Joystick");
  registry.Add<DragPanel>("DragPanel");
  registry.Add<LogMessage>("LogMessage");
  registry.Add<FillText>("FillText");
  registry.Add<FieldText>("FieldText");
}
}  // namespace ka
