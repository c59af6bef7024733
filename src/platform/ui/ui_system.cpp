/*
 * Turns the active canvases into a flat list of laid-out nodes, then uses that list both to route
 * pointers and to draw. Layout rebuilds nodes_ and widgets_ by walking canvas trees, parents
 * before children, so list order is draw order and HitTest reads it backwards. BeginFrame lays
 * out, drops owners that were switched off, then turns mouse and touch input into Press, Move and
 * Lift, which call the PointerHandler components. Render lays out again through BuildDrawList and
 * passes the commands to the ImGui overlay. Nodes hold raw pointers, so they describe the scene
 * only as of the last Layout.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/render/render_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/imgui_overlay.h"
#include "platform/ui/ui_widget.h"

namespace ka {

UiSystem::UiSystem(World& world) : world_(world) {
  world.ensureSystem<InputSystem>();
}

// Defined here because unique_ptr needs the complete ImGuiOverlay type to delete it, and the
// header only declares that class.
UiSystem::~UiSystem() = default;

void UiSystem::UpdateScreenSize() {
  if (auto* in = world_.system<InputSystem>()) {
    Vec2 s = in->screenSize();
    // A size with a zero or negative side is ignored, so layout and ToUi keep working with the
    // last good one, at first 1280 x 720.
    if (s.x > 0 && s.y > 0) screen_ = s;
  }
}

bool UiSystem::IsOwner(const SceneObject& o) const {
  for (auto& p : pointers_)
    if (p.held && p.owner.get() == &o) return true;
  return false;
}

void UiSystem::Visit(SceneObject& o, const UiRectPx& parent, float scale) {
  UiRectPx rect = parent;
  uint32_t first = static_cast<uint32_t>(widgets_.size());
  bool pressed = IsOwner(o);
  // The rectangle is settled in its own pass before any widget receives it, so the order of
  // components does not matter. Without an enabled UiRect the object fills its parent's rectangle.
  for (auto& c : o.components()) {
    Component* comp = c.get();
    if (auto* r = dynamic_cast<UiRect*>(comp)) {
      if (r->enabled()) rect = r->Compute(parent, scale);
    }
  }
  bool handles = false;
  for (auto& c : o.components()) {
    if (auto* w = dynamic_cast<UiWidget*>(c.get())) {
      w->SetLayout(rect, scale, pressed);
      // Disabled widgets are listed too; HitTest and BuildDrawList check enabled() themselves.
      widgets_.push_back(w);
    }
    if (!handles && c->enabled() && dynamic_cast<PointerHandler*>(c.get())) handles = true;
  }
  // Added before the children are visited, so that a parent draws beneath them and its widgets
  // form one unbroken run. An object reached with 7 widgets listed that adds 2 gets firstWidget 7
  // and widgetCount 2.
  nodes_.push_back(
      {&o, rect, scale, first, static_cast<uint32_t>(widgets_.size()) - first, handles});
  for (SceneObject* ch : o.children())
    if (ch->activeSelf()) Visit(*ch, rect, scale);
}

void UiSystem::Layout() {
  UpdateScreenSize();
  nodes_.clear();
  widgets_.clear();
  roots_.clear();
  for (Canvas* c : canvases_) {
    if (!c->isActiveAndEnabled()) continue;
    // A canvas inside another one is laid out as part of it.
    bool nested = false;
    for (SceneObject* p = c->object().parent(); p && !nested; p = p->parent())
      if (p->GetComponent<Canvas>()) nested = true;
    if (!nested) roots_.push_back(c);
  }
  // The sort must be stable: canvases with equal SortOrder keep the creation order they have in
  // canvases_.
  std::stable_sort(roots_.begin(), roots_.end(),
                   [](Canvas* a, Canvas* b) { return a->SortOrder < b->SortOrder; });
  // Runs before the screen canvases are visited, so world-space nodes come first in draw order and
  // screens cover them. It also takes those canvases out of roots_, or the loop below would lay
  // them out a second time against the screen.
  LayoutWorldCanvases(roots_);
  UiRectPx screen{{0, 0}, screen_};
  for (Canvas* c : roots_) Visit(c->object(), screen, c->ScaleFactor(screen_));
}

void UiSystem::AddCanvas(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) != canvases_.end()) return;
  // Kept in creation order, so that equal sort orders draw in a stable order.
  auto at = std::upper_bound(canvases_.begin(), canvases_.end(), &canvas, [](Canvas* a, Canvas* b) {
    return a->object().serial() < b->object().serial();
  });
  canvases_.insert(at, &canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  std::erase(canvases_, &canvas);
}

// Walks the nodes from last drawn to first, so the topmost match wins. The object returned need
// not handle pointers itself; Press climbs from it to find one that does.
SceneObject* UiSystem::HitTest(Vec2 position) const {
  for (size_t i = nodes_.size(); i-- > 0;) {
    const Node& n = nodes_[i];
    if (n.inWorld || !n.rect.Contains(position)) continue;
    if (n.handlesPointers) return n.object;
    for (uint32_t k = 0; k < n.widgetCount; ++k) {
      UiWidget* w = widgets_[n.firstWidget + k];
      if (w->enabled() && w->IsRaycastTarget()) return n.object;
    }
  }
  return nullptr;
}

// The returned pointer leads into nodes_ and is good only until the next Layout.
const UiRectPx* UiSystem::RectOf(const SceneObject& object) const {
  for (auto& n : nodes_)
    if (n.object == &object) return &n.rect;
  return nullptr;
}

UiSystem::Pointer* UiSystem::Find(int64_t id) {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

const UiSystem::Pointer* UiSystem::Find(int64_t id) const {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

// Starts a hold: reuses or adds the pointer's record, finds the handlers and sends OnPointerDown.
// Adding a record can reallocate pointers_, so callers must look their Pointer up again
// afterwards.
void UiSystem::Press(int64_t id, Vec2 position) {
  Pointer* p = Find(id);
  if (!p) p = &pointers_.emplace_back();
  if (p->held) Lift(*p);  // a press we never saw released
  p->id = id;
  p->position = p->press = position;
  p->held = true;
  p->touched = true;
  p->owner.reset();
  p->handlers.clear();
  SceneObject* hit = HitTest(position);
  // Set even when no handler is found below, so a press on a plain image still counts as over the
  // UI for the whole hold.
  p->onUi = hit != nullptr;
  // The event goes to the nearest object, the hit one or a parent, that handles pointers.
  for (SceneObject* o = hit; o; o = o->parent()) {
    for (auto& c : o->components())
      if (dynamic_cast<PointerHandler*>(c.get()) && c->isActiveAndEnabled())
        p->handlers.emplace_back(c.get());
    if (!p->handlers.empty()) {
      p->owner = o;
      break;
    }
    // The climb ends at the nearest canvas, whose own components have been tried by now; handlers
    // above it are not reached.
    if (o->GetComponent<Canvas>()) break;
  }
  PointerEvent e{id, position, position};
  // Handlers are held by Ref: a handler may remove another one from inside its callback.
  std::vector<Ref<Component>> handlers = p->handlers;
  for (auto& h : handlers)
    if (Component* c = h.get())
      if (auto* ph = dynamic_cast<PointerHandler*>(c)) ph->OnPointerDown(e);
}

void UiSystem::Move(Pointer& p, Vec2 position) {
  p.position = position;
  p.touched = true;
  // The position is stored before this check, so PointerPosition also follows pointers that nobody
  // owns.
  if (!p.held || !p.owner) return;
  PointerEvent e{p.id, position, p.press};
  std::vector<Ref<Component>> handlers = p.handlers;
  for (auto& h : handlers)
    if (Component* c = h.get(); c && c->isActiveAndEnabled())
      if (auto* ph = dynamic_cast<PointerHandler*>(c)) ph->OnPointerDrag(e);
}

// Ends a hold. The event is built and the state cleared before the callbacks run, so a handler
// that asks IsPointerHeld or PointerOwner from OnPointerUp already sees the pointer released.
// Calling it on a pointer that is not held does nothing.
void UiSystem::Lift(Pointer& p) {
  if (!p.held) return;
  p.held = false;
  PointerEvent e{p.id, p.position, p.press};
  std::vector<Ref<Component>> handlers = std::move(p.handlers);
  p.handlers.clear();
  p.owner.reset();
  for (auto& h : handlers)
    if (Component* c = h.get(); c && c->isActiveAndEnabled())
      if (auto* ph = dynamic_cast<PointerHandler*>(c)) ph->OnPointerUp(e);
}

void UiSystem::DropStaleOwners() {
  // An owner switched off or removed under a held finger: the finger stays held (and over UI)
  // but feeds nobody; the widgets reset themselves in OnDisable.
  for (auto& p : pointers_)
    if (p.held && p.owner && !p.owner->activeInHierarchy()) {
      p.owner.reset();
      p.handlers.clear();
    }
}

void UiSystem::ReadInput() {
  auto* in = world_.system<InputSystem>();
  if (!in) return;
  // From here on the flag marks pointers reported in this frame; the clean-up at the end relies on
  // it.
  for (auto& p : pointers_) p.touched = false;

  // A captured cursor is hidden and moves nothing but the camera: its clicks belong to the game.
  const bool captured = in->cursorLocked();
  mouse_ = ToUi(in->mousePosition());
  if (in->GetMouseButtonDown(0) && !captured) Press(kMousePointerId, mouse_);
  if (Pointer* m = Find(kMousePointerId); m && m->held) {
    Move(*m, mouse_);
    // Also lifts when the button is simply no longer down, so a missed release cannot leave the
    // mouse held. Move has already run, so OnPointerUp gets the final position.
    if (in->GetMouseButtonUp(0) || !in->GetMouseButton(0)) Lift(*m);
  } else if (m) {
    m->position = mouse_;
  }

  for (const Touch& t : in->touches()) {
    Vec2 pos = ToUi(t.position);
    Pointer* p = Find(t.id);
    switch (t.phase) {
      case TouchPhase::Began:
        Press(t.id, pos);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        // A finger first seen in mid-gesture is pressed where its touch started, so it goes to the
        // object it went down on, not the one it has reached.
        if (!p || !p->held) Press(t.id, ToUi(t.startPosition));
        // Looked up again because p is null for a new finger, and Press may have moved the
        // records.
        Move(*Find(t.id), pos);
        break;
      case TouchPhase::Ended:
        // A tap that began and ended within one frame still presses and lifts.
        if (!p || !p->held) Press(t.id, ToUi(t.startPosition));
        p = Find(t.id);
        Move(*p, pos);
        Lift(*p);
        break;
    }
  }
  // Fingers that vanished without an end (focus lost) are lifted.
  for (auto& p : pointers_)
    if (p.held && p.id != kMousePointerId && !p.touched && !in->FindTouch(p.id)) Lift(p);
  // A finger that ended in this frame is still marked touched, so its record lasts until the next
  // ReadInput. The mouse record is never erased.
  std::erase_if(pointers_,
                [](const Pointer& p) { return !p.held && p.id != kMousePointerId && !p.touched; });

  // Tested once per frame, after the handlers have run, and kept for IsPointerOverUi.
  mouseOverUi_ = !captured && HitTest(mouse_) != nullptr;
}

void UiSystem::BeginFrame(World& world) {
  if (auto* rs = world.system<RenderSystem>()) rs->settings().worldTextByUi = true;
  // The order matters: presses are tested against this frame's rectangles, and stale owners are
  // dropped before ReadInput could send them a drag.
  Layout();
  DropStaleOwners();
  ReadInput();
}

bool UiSystem::IsPointerOverUi(int64_t pointerId) const {
  const Pointer* p = Find(pointerId);
  // A hold that began on the UI counts as over it even after sliding off. One that began elsewhere
  // is judged by where the pointer is now.
  if (p && p->held && p->onUi) return true;
  if (pointerId == kMousePointerId) return mouseOverUi_;
  return p && HitTest(p->position) != nullptr;
}

Vec2 UiSystem::PointerPosition(int64_t pointerId) const {
  if (const Pointer* p = Find(pointerId)) return p->position;
  if (pointerId == kMousePointerId) return mouse_;
  return {};
}

bool UiSystem::IsPointerHeld(int64_t pointerId) const {
  const Pointer* p = Find(pointerId);
  return p && p->held;
}

SceneObject* UiSystem::PointerOwner(int64_t pointerId) const {
  const Pointer* p = Find(pointerId);
  return p && p->held ? p->owner.get() : nullptr;
}

std::vector<int64_t> UiSystem::HeldPointers() const {
  std::vector<int64_t> ids;
  for (auto& p : pointers_)
    if (p.held) ids.push_back(p.id);
  return ids;
}

const UiDrawList& UiSystem::BuildDrawList() {
  Layout();
  draw_.Clear(screen_);
  // World texts are recorded first, so the widgets draw over them.
  DrawWorldTexts();
  for (const Node& n : nodes_)
    for (uint32_t k = 0; k < n.widgetCount; ++k) {
      UiWidget* w = widgets_[n.firstWidget + k];
      if (w->enabled()) w->Draw(draw_);
    }
  return draw_;
}

int UiSystem::overlayVertexCount() const {
  return overlay_ ? overlay_->vertexCount() : 0;
}

int UiSystem::overlayGlyphCount() const {
  return overlay_ ? overlay_->glyphCount() : 0;
}

void UiSystem::Render(World& world) {
  // Built even when headless or after the overlay has failed, so drawList() stays current.
  BuildDrawList();
  if (world.app().headless || overlayFailed_) return;
  if (!overlay_) {
    overlay_ = std::make_unique<ImGuiOverlay>();
    std::string error;
    if (!overlay_->Init(world.assetsDir(), error)) {
      world.log().Write("UI: " + error);
      // Init can report an error and still leave a usable overlay; then the message is logged and
      // drawing goes on. Otherwise overlayFailed_ keeps later frames from trying and logging
      // again.
      if (!overlay_->usable()) {
        overlayFailed_ = true;
        overlay_.reset();
        return;
      }
    }
  }
  overlay_->Draw(draw_);
}

}  // namespace ka
