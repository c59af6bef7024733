#pragma once
// Small worlds with screens for the UI tests: a probe component whose operations record what
// the widgets called, scene text loading, and pointer input in UI coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"
#include "platform/input/input_system.h"
#include "platform/input/register.h"
#include "platform/ui/register.h"
#include "platform/ui/ui_system.h"
#include "testkit/test_world.h"

namespace ka::testing {

/// Records every call the UI makes on it, in order.
class Probe : public Component {
 public:
  std::vector<std::string> calls;
  void Hit() { calls.push_back("Hit"); }
  void Add(int v) { calls.push_back("Add " + std::to_string(v)); }
  void Say(const std::string& s) { calls.push_back("Say " + s); }
  void SetF(float f) { calls.push_back("SetF " + std::to_string(f)); }
  void SetB(bool b) { calls.push_back(b ? "SetB on" : "SetB off"); }
  static void Reflect(TypeBuilder<Probe>& t) {
    t.Op("Hit", &Probe::Hit).Op("Add", &Probe::Add).Op("Say", &Probe::Say);
    t.Op("SetF", &Probe::SetF).Op("SetB", &Probe::SetB);
  }
};

/// A second type with a "Hit" too, to tell "Hit" (every component) from "Probe.Hit".
class OtherProbe : public Component {
 public:
  int hits = 0;
  void Hit() { ++hits; }
  static void Reflect(TypeBuilder<OtherProbe>& t) { t.Op("Hit", &OtherProbe::Hit); }
};

inline void RegisterUiTestTypes(Registry& r) {
  RegisterInputTypes(r);
  RegisterUiTypes(r);
  r.Add<Probe>("Probe");
  r.Add<OtherProbe>("OtherProbe");
}

/// A test world whose window is 1280 x 720 pixels; screens use that as reference resolution, so
/// one reference pixel is one screen pixel unless a test resizes the window.
class UiWorld {
 public:
  UiWorld() : tw_(RegisterUiTestTypes) {
    tw_->log().SetEchoToStderr(false);
    input().setScreenSize({1280, 720});
  }
  World& world() { return tw_.world(); }
  World* operator->() { return &tw_.world(); }
  InputSystem& input() { return tw_->ensureSystem<InputSystem>(); }
  UiSystem& ui() { return tw_->ensureSystem<UiSystem>(); }
  void Step(int frames = 1) { tw_.Step(frames); }

  /// Loads `objects` (the inside of a scene's "objects" array) as the scene.
  void Load(const std::string& objects) {
    auto r = tw_->scenes().LoadTextNow("{\"objects\": [" + objects + "]}", "ui_fixture");
    ASSERT_TRUE(r.ok) << r.error;
    Step();  // Start runs and the first layout happens
  }
  SceneObject& Get(const std::string& path) {
    SceneObject* o = tw_->FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }

  /// Pointer input in UI coordinates (origin bottom-left, y up), as a window would report it.
  Vec2 Window(Vec2 ui) { return {ui.x, 720.0f - ui.y}; }
  void MouseDown(Vec2 ui) {
    input().OnMouseMove(Window(ui));
    input().OnMouseButton(0, true);
    Step();
  }
  void MouseMove(Vec2 ui) {
    input().OnMouseMove(Window(ui));
    Step();
  }
  void MouseUp() {
    input().OnMouseButton(0, false);
    Step();
  }
  void Click(Vec2 ui) {
    MouseDown(ui);
    MouseUp();
  }
  void Touch(int64_t id, TouchPhase phase, Vec2 ui) { input().OnTouch(id, phase, Window(ui)); }

  bool LogHas(const std::string& text) { return tw_->log().Contains(text); }
  std::string LogText() {
    std::string s;
    for (auto& l : tw_->log().captured()) s += l + "\n";
    return s;
  }

 private:
  TestWorld tw_;
};

/// A canvas at the reference resolution of the test window holding `children`.
inline std::string CanvasJson(const std::string& children, const std::string& name = "Canvas",
                              int sortOrder = 0) {
  return R"({"name": ")" + name +
         R"(", "components": [{"type": "Canvas", "ReferenceResolution": [1280, 720], "SortOrder": )" +
         std::to_string(sortOrder) + R"(}], "children": [)" + children + "]}";
}

/// A UI object centred on (x, y) from the screen's centre with the given size.
inline std::string RectJson(float x, float y, float w, float h) {
  return R"({"type": "UiRect", "Offset": [)" + std::to_string(x) + ", " + std::to_string(y) +
         R"(], "Size": [)" + std::to_string(w) + ", " + std::to_string(h) + "]}";
}

inline constexpr Vec2 kCentre{640, 360};

}  // namespace ka::testing
