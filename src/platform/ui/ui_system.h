#pragma once
// The screen-space UI of one world: lays out every active Canvas, routes pointers (the mouse and
// each finger) to the UI objects they go down on, and draws the screens over the 3D view.
//
// Each frame, after input is read: layout, then pointer routing. A pointer that goes down over a
// UI object is owned by the nearest object (itself or a parent) that has PointerHandler
// components until it is lifted; those components get OnPointerDown, OnPointerDrag every frame
// and OnPointerUp. Several pointers are routed independently, so a stick and a drag panel work
// at the same time. Hit-testing runs in draw order, topmost first. In the render stage the
// screens are laid out again (Update may have opened one) and drawn: through Dear ImGui in a
// window, as a plain draw list when headless.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/subsystem.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_draw.h"

namespace ka {

class World;
class SceneObject;
class Component;
class UiWidget;
class ImGuiOverlay;
class Canvas;

class UiSystem : public Subsystem {
 public:
  explicit UiSystem(World& world);
  ~UiSystem() override;
  /// After input (BeginFrame) and after the 3D renderer (Render).
  int Order() const override { return 100; }
  void BeginFrame(World& world) override;
  void Render(World& world) override;

  /// The pointer went down on the UI and is still held, or is over a UI object now.
  bool IsPointerOverUi(int64_t pointerId = kMousePointerId) const;
  /// Current position (UI space) of a pointer; the last known one once lifted; (0, 0) if never
  /// seen.
  Vec2 PointerPosition(int64_t pointerId) const;
  bool IsPointerHeld(int64_t pointerId) const;
  /// The UI object that owns a held pointer, nullptr when none does.
  SceneObject* PointerOwner(int64_t pointerId) const;
  /// Ids of the pointers held now.
  std::vector<int64_t> HeldPointers() const;

  /// The topmost UI object whose raycast target contains `position` (UI space).
  SceneObject* HitTest(Vec2 position) const;
  /// The rectangle of a UI object as last laid out, nullptr when it was not laid out.
  const UiRectPx* RectOf(const SceneObject& object) const;

  /// Window pixels (top-left origin, y down) to UI space (bottom-left origin, y up).
  Vec2 ToUi(Vec2 windowPosition) const { return {windowPosition.x, screen_.y - windowPosition.y}; }
  Vec2 screenSize() const { return screen_; }

  /// Lays out every active canvas against the current screen size.
  void Layout();
  /// Layout and a fresh draw list (what the render stage does before handing it to ImGui).
  const UiDrawList& BuildDrawList();
  const UiDrawList& drawList() const { return draw_; }

  /// Window mode: vertices ImGui built for the last frame and glyphs in its font atlas (0 while
  /// headless or before the first drawn frame).
  int overlayVertexCount() const;
  int overlayGlyphCount() const;

  /// Called by Canvas as it is enabled and disabled.
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);

  /// Every object laid out, in draw order. An object is hit by a pointer over its rectangle when
  /// it has an enabled raycast widget (Image, Button, Slider, ...) or an enabled PointerHandler.
  struct Node {
    SceneObject* object;
    UiRectPx rect;
    float scale;
    uint32_t firstWidget, widgetCount;
    /// Has an enabled PointerHandler component: a pointer landing here is taken even without a
    /// visible raycast target (a bare drag panel).
    bool handlesPointers;
    /// Part of a world-space canvas: drawn, never hit by a pointer.
    bool inWorld = false;
  };
  const std::vector<Node>& nodes() const { return nodes_; }

 private:
  struct Pointer {
    int64_t id = 0;
    Vec2 position, press;
    bool held = false;
    bool onUi = false;
    bool touched = false;  ///< reported by the input this frame
    Ref<SceneObject> owner;
    std::vector<Ref<Component>> handlers;
  };

  void UpdateScreenSize();
  /// Lays out the world-space canvases among `roots` where the main camera sees them (farthest
  /// first) and removes them from `roots`.
  void LayoutWorldCanvases(std::vector<Canvas*>& roots);
  /// The renderer's world texts, through the UI's font atlas.
  void DrawWorldTexts();
  void Visit(SceneObject& o, const UiRectPx& parent, float scale);
  void ReadInput();
  Pointer* Find(int64_t id);
  const Pointer* Find(int64_t id) const;
  void Press(int64_t id, Vec2 position);
  void Move(Pointer& p, Vec2 position);
  void Lift(Pointer& p);
  void DropStaleOwners();
  bool IsOwner(const SceneObject& o) const;

  World& world_;
  Vec2 screen_{1280, 720};
  std::vector<Node> nodes_;
  std::vector<UiWidget*> widgets_;
  std::vector<Canvas*> canvases_;  ///< enabled ones, in creation order
  std::vector<Canvas*> roots_;     ///< scratch: the canvases laid out this pass
  std::vector<Pointer> pointers_;
  Vec2 mouse_;
  bool mouseOverUi_ = false;
  UiDrawList draw_;
  std::unique_ptr<ImGuiOverlay> overlay_;
  bool overlayFailed_ = false;
};

}  // namespace ka
