/*
 * Drives buttons with simulated mouse and touch input and checks which operations run on which
 * components. The tests load a small JSON scene into a UiWorld, click or tap at a point and then
 * read the calls that a Probe component recorded. Bindings come from parallel arrays in the scene
 * data, for targets, calls and arguments, or are added at run time; both kinds run from the same
 * click. Later tests cover inactive buttons, removed targets, copied screens and faulty bindings.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "ui_test_support.h"

namespace ka::testing {
namespace {

using Calls = std::vector<std::string>;

// Puts a Probe and an OtherProbe on an object with id t, beside a 200 by 80 button under the
// canvas. The argument is pasted in right after the Button's type, so it must be a list of JSON
// fields without a comma at either end.
std::string ButtonScene(const std::string& buttonFields) {
  return R"({"name": "Target", "id": "t", "components": [{"type": "Probe"}, {"type": "OtherProbe"}]},)" +
         CanvasJson(R"({"name": "Play", "components": [)" + RectJson(0, 0, 200, 80) +
                    R"(, {"type": "Image"}, {"type": "Button", )" + buttonFields + "}]}");
}

TEST(Button, ClickCallsEveryBindingInOrderWithItsArgument) {
  UiWorld w;
  // Entries with the same index belong together: index 1 is @t, Probe.Add and "5", recorded as
  // "Add 5". An operation without an argument takes an empty string to hold its place in the
  // array.
  w.Load(ButtonScene(R"("OnClickTargets": ["@t", "@t", "@t", "@t"],
                        "OnClickCalls": ["Probe.Hit", "Probe.Add", "Probe.Say", "Probe.SetF"],
                        "OnClickArgs": ["", "5", "hello", "0.5"])"));
  auto* probe = w.Get("Target").GetComponent<Probe>();
  w.Click(kCentre);
  EXPECT_EQ(probe->calls, (Calls{"Hit", "Add 5", "Say hello", "SetF 0.500000"}));
  w.Click(kCentre);
  EXPECT_EQ(probe->calls.size(), 8u);
}

TEST(Button, OperationWithoutTypeReachesEveryComponentHavingIt) {
  UiWorld w;
  w.Load(
      ButtonScene(R"("OnClickTargets": ["@t", "@t"], "OnClickCalls": ["Hit", "OtherProbe.Hit"])"));
  // The bare "Hit" reaches both components and "OtherProbe.Hit" only one, which makes one call on
  // Probe and two on OtherProbe.
  w.Click(kCentre);
  EXPECT_EQ(w.Get("Target").GetComponent<Probe>()->calls, (Calls{"Hit"}));
  EXPECT_EQ(w.Get("Target").GetComponent<OtherProbe>()->hits, 2);
}

TEST(Button, BindingsAddedAndRemovedAtRunTime) {
  UiWorld w;
  w.Load(ButtonScene(R"("OnClickTargets": ["@t"], "OnClickCalls": ["Probe.Hit"])"));
  SceneObject& target = w.Get("Target");
  auto* probe = target.GetComponent<Probe>();
  auto* button = w.Get("Canvas/Play").GetComponent<Button>();

  // The handles of this binding and of the listener are kept for removal below; the one for
  // "Probe.Say" is dropped, so that binding stays to the end.
  auto add7 = button->AddBinding(target, "Probe.Add", "7");
  int listened = 0;
  auto listener = button->AddListener([&] { ++listened; });
  button->AddBinding(target, "Probe.Say", "late");
  w.Click(kCentre);
  // Scene data first, then run-time bindings in the order they were added.
  EXPECT_EQ(probe->calls, (Calls{"Hit", "Add 7", "Say late"}));
  EXPECT_EQ(listened, 1);

  EXPECT_TRUE(button->RemoveListener(add7));
  EXPECT_TRUE(button->RemoveListener(listener));
  // A handle that was already removed gives false and changes nothing.
  EXPECT_FALSE(button->RemoveListener(listener));
  probe->calls.clear();
  w.Click(kCentre);
  EXPECT_EQ(probe->calls, (Calls{"Hit", "Say late"}));
  EXPECT_EQ(listened, 1);

  // Removing by target and call also takes scene-data bindings away.
  EXPECT_EQ(button->onClick().RemoveBindings(&target, "Probe.Hit"), 1);
  probe->calls.clear();
  w.Click(kCentre);
  EXPECT_EQ(probe->calls, (Calls{"Say late"}));
}

TEST(Button, ListenerThatRemovesItselfRunsOnce) {
  UiWorld w;
  w.Load(ButtonScene(R"("OnClickTargets": [], "OnClickCalls": [])"));
  auto* button = w.Get("Canvas/Play").GetComponent<Button>();
  int runs = 0;
  // Declared ahead of the listener because the lambda captures it by reference, while its value is
  // known only once AddListener returns. The removal happens during the click, so the list has to
  // cope with changing while it is being run.
  UiBindingList::Handle self = 0;
  self = button->AddListener([&] {
    ++runs;
    button->RemoveListener(self);
  });
  w.Click(kCentre);
  w.Click(kCentre);
  EXPECT_EQ(runs, 1);
}

TEST(Button, ClickNeedsPressAndReleaseOverTheButton) {
  UiWorld w;
  w.Load(ButtonScene(R"("OnClickTargets": ["@t"], "OnClickCalls": ["Probe.Hit"])"));
  auto* probe = w.Get("Target").GetComponent<Probe>();
  // Pressed on the button, released off it: no click.
  w.MouseDown(kCentre);
  w.MouseMove({kCentre.x + 300, kCentre.y});
  w.MouseUp();
  // Pressed off it and released on it: no click either.
  w.MouseDown({kCentre.x + 300, kCentre.y});
  w.MouseMove(kCentre);
  w.MouseUp();
  EXPECT_TRUE(probe->calls.empty());
  // Just inside the corner counts; just outside does not.
  w.Click({kCentre.x + 99, kCentre.y + 39});
  EXPECT_EQ(probe->calls.size(), 1u);
  // The button is 200 by 80, so it reaches 100 sideways and 40 up and down from its centre: 99, 39
  // is a hit and 101 a miss.
  w.Click({kCentre.x + 101, kCentre.y});
  EXPECT_EQ(probe->calls.size(), 1u);
}

TEST(Button, FingerTapsClickEvenWithinOneFrame) {
  UiWorld w;
  w.Load(ButtonScene(R"("OnClickTargets": ["@t"], "OnClickCalls": ["Probe.Hit"])"));
  auto* probe = w.Get("Target").GetComponent<Probe>();
  // Down and up between two frames.
  w.Touch(11, TouchPhase::Began, kCentre);
  w.Touch(11, TouchPhase::Ended, kCentre);
  w.Step(2);
  EXPECT_EQ(probe->calls, (Calls{"Hit"}));
  // Two fingers on the same button: each lift over it is a click.
  w.Touch(12, TouchPhase::Began, kCentre);
  // The offset of 50 is still inside the button's half-width of 100. Touches are told apart by id,
  // so lifting 12 must leave the press of 13 standing; the earlier tap and these two lifts make
  // three hits.
  w.Touch(13, TouchPhase::Began, {kCentre.x + 50, kCentre.y});
  w.Step();
  w.Touch(12, TouchPhase::Ended, kCentre);
  w.Step();
  w.Touch(13, TouchPhase::Ended, {kCentre.x + 50, kCentre.y});
  w.Step();
  EXPECT_EQ(probe->calls, (Calls{"Hit", "Hit", "Hit"}));
}

TEST(Button, InactiveScreenTakesNoClicksAndIsNotUi) {
  UiWorld w;
  w.Load(ButtonScene(R"("OnClickTargets": ["@t"], "OnClickCalls": ["Probe.Hit"])"));
  auto* probe = w.Get("Target").GetComponent<Probe>();
  w.MouseMove(kCentre);
  EXPECT_TRUE(w.ui().IsPointerOverUi());
  // The mouse stays at the centre, so the changed answer after the step comes from the button and
  // not from the pointer.
  w.Get("Canvas/Play").SetActive(false);
  w.Step();
  EXPECT_FALSE(w.ui().IsPointerOverUi());
  w.Click(kCentre);
  EXPECT_TRUE(probe->calls.empty());
  w.Get("Canvas/Play").SetActive(true);
  w.Click(kCentre);
  EXPECT_EQ(probe->calls, (Calls{"Hit"}));
}

TEST(Button, NotInteractableIgnoresClicks) {
  UiWorld w;
  w.Load(ButtonScene(
      R"("OnClickTargets": ["@t"], "OnClickCalls": ["Probe.Hit"], "Interactable": false)"));
  w.Click(kCentre);
  EXPECT_TRUE(w.Get("Target").GetComponent<Probe>()->calls.empty());
}

TEST(Button, TargetRemovedAtRunTimeIsSkipped) {
  UiWorld w;
  w.Load(ButtonScene(R"("OnClickTargets": ["@t"], "OnClickCalls": ["Probe.Hit"])"));
  // The button's binding is still there when its target goes, so the click below has to deal with
  // an object that no longer exists.
  w->Remove(w.Get("Target"));
  w.Step();
  w.Click(kCentre);  // must not crash nor call anything
  EXPECT_EQ(w->FindByName("Target"), nullptr);
}

TEST(Button, CopiedScreenCallsItsOwnCopies) {
  UiWorld w;
  // A screen with its own target inside, as a template would hold it.
  w.Load(CanvasJson(
      R"({"name": "Shop", "components": [{"type": "UiRect", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "Size": [0, 0]}],
      "children": [{"name": "Keeper", "id": "k", "components": [{"type": "Probe"}]},
                   {"name": "Buy", "components": [)" +
      RectJson(0, 0, 200, 80) + R"(, {"type": "Image"},
                     {"type": "Button", "OnClickTargets": ["@k"], "OnClickCalls": ["Probe.Add"], "OnClickArgs": ["9"]}]}]})"));
  SceneObject& original = w.Get("Canvas/Shop");
  // A reference inside the copied part must follow the copy: @k in the new screen means the new
  // Keeper. Both screens occupy the same place, so the original is switched off to leave the click
  // to the copy.
  SceneObject& copy = w->Instantiate(original, &w.Get("Canvas"));
  original.SetActive(false);
  w.Step();
  w.Click(kCentre);
  EXPECT_TRUE(original.Find("Keeper")->GetComponent<Probe>()->calls.empty());
  EXPECT_EQ(copy.Find("Keeper")->GetComponent<Probe>()->calls, (Calls{"Add 9"}));
}

// Each row has a valid Probe.Hit at index 0 and its fault at index 1, which is why the messages
// name [1] and one click must record exactly one Hit.
struct BadBinding {
  const char* fields;
  const char* expected;  ///< part of the error line
};

class ButtonBadData : public ::testing::TestWithParam<BadBinding> {};

TEST_P(ButtonBadData, NamesObjectFieldAndFaultAndKeepsTheGoodOnes) {
  UiWorld w;
  w.Load(ButtonScene(GetParam().fields));
  std::string log = w.LogText();
  EXPECT_NE(log.find("Canvas/Play: Button: OnClick"), std::string::npos) << log;
  EXPECT_NE(log.find(GetParam().expected), std::string::npos) << log;
  w.Click(kCentre);
  // The valid first binding still runs.
  EXPECT_EQ(w.Get("Target").GetComponent<Probe>()->calls, (Calls{"Hit"}));
}

// Where the second call is Probe.Hit too, with an argument it does not take, the single recorded
// Hit shows that the faulty binding was dropped and not run without its argument. The row with one
// target for two calls fails because index 1 has no target.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonBadData,
    ::testing::Values(
        BadBinding{R"("OnClickTargets": ["@t", "@t"], "OnClickCalls": ["Probe.Hit", "Nope.Hit"])",
                   "OnClickCalls[1]: unknown component type \"Nope\""},
        BadBinding{R"("OnClickTargets": ["@t", "@t"], "OnClickCalls": ["Probe.Hit", "Probe.Jump"])",
                   "OnClickCalls[1]: component type \"Probe\" has no operation \"Jump\""},
        BadBinding{R"("OnClickTargets": ["@t", "@t"], "OnClickCalls": ["Probe.Hit", "Probe.Add"],
                      "OnClickArgs": ["", "five"])",
                   "OnClickCalls[1]: argument \"five\" is not"},
        BadBinding{R"("OnClickTargets": ["@t", "@t"], "OnClickCalls": ["Probe.Hit", "Probe.Hit"],
                      "OnClickArgs": ["", "1"])",
                   "OnClickCalls[1]: operation \"Probe.Hit\" takes no argument"},
        BadBinding{R"("OnClickTargets": ["@t"], "OnClickCalls": ["Probe.Hit", "Probe.Add"])",
                   "OnClickCalls[1]: no target object"},
        BadBinding{
            R"("OnClickTargets": ["@t", "/Canvas"], "OnClickCalls": ["Probe.Hit", "Probe.Hit"])",
            "OnClickCalls[1]: target \"Canvas\" has no Probe component"}));

}  // namespace
}  // namespace ka::testing
