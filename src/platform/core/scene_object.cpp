/*
 * Keeps the local pose of a node in a tree and derives its world pose on demand. Local setters
 * mark the object and its descendants dirty; the world getters call UpdateWorld, which refreshes
 * the ancestors first and caches the result. World-space setters convert into the parent's space
 * and then use the local setters. Activation changes, attached components and component removal
 * are passed on to the World, whose list of moved objects is also filled here.
 */
#include "platform/core/scene_object.h"

#include <algorithm>

#include "platform/core/world.h"

namespace ka {

SceneObject::SceneObject(World& world, uint64_t serial, std::string name)
    : world_(&world), serial_(serial), name_(std::move(name)) {
  token_->object = this;
}

SceneObject::~SceneObject() {
  // Every Ref shares this token and may outlive the object; clearing it makes them read as empty.
  token_->object = nullptr;
  // The slot is set to null, not erased, so the indices held by other moved objects stay right.
  // Readers of the list must expect nulls.
  if (movedSlot_ >= 0) world_->movedObjects_[static_cast<size_t>(movedSlot_)] = nullptr;
  // Components go first, while the object they point to is still whole.
  components_.clear();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy_;
  activeSelf_ = active;
  // Until the object is live only the flag is stored, for RecomputeActive to read.
  if (!live_) return;
  world_->ActivationChanged(*this, was);
}

void SceneObject::RecomputeActive() {
  // This reads the parent's cached flag, so a parent must be recomputed before its children.
  activeInHierarchy_ = live_ && !asset_ && activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
}

// --- transform ---

void SceneObject::MarkDirty() const {
  ++world_->poseEpoch_;
  if (dirty_) return;
  dirty_ = true;
  // A dirty object's descendants are dirty too and were listed when they became so: the list
  // stays complete although the walk stops at dirty objects.
  if (watchSlot_ >= 0 && movedSlot_ < 0) {
    movedSlot_ = static_cast<int32_t>(world_->movedObjects_.size());
    world_->movedObjects_.push_back(this);
  }
  for (auto* c : children_) c->MarkDirty();
}

void SceneObject::UpdateWorld() const {
  if (!dirty_) return;
  if (parent_) {
    parent_->UpdateWorld();
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    // Scales multiply per axis and ignore rotation, so a turned child of an unevenly scaled parent
    // is not sheared.
    worldScale_ = Scale(parent_->worldScale_, localScale_);
    // The offset is scaled, then rotated, then moved: under a parent at (10, 0, 0) with scale 2
    // and yaw 90, local (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), and ends at (12, 0, 0).
    worldPosition_ = parent_->worldPosition_ +
                     parent_->worldRotation_ * Scale(parent_->worldScale_, localPosition_);
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldPosition_ = localPosition_;
  }
  ++poseVersion_;
  dirty_ = false;
}

void SceneObject::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  dirty_ = false;  // let MarkDirty propagate to the children
  MarkDirty();
}
void SceneObject::setLocalRotation(Quat r) {
  // Inverse() is only the conjugate, which undoes a rotation only at unit length.
  localRotation_ = r.Normalized();
  dirty_ = false;
  MarkDirty();
}
void SceneObject::setLocalScale(Vec3 s) {
  localScale_ = s;
  dirty_ = false;
  MarkDirty();
}

Vec3 SceneObject::position() const {
  UpdateWorld();
  return worldPosition_;
}
Quat SceneObject::rotation() const {
  UpdateWorld();
  return worldRotation_;
}
Vec3 SceneObject::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}

namespace {
Vec3 SafeDivide(Vec3 a, Vec3 s) {
  // An axis with almost no scale cannot be inverted; it yields 0 instead of infinity or NaN.
  auto d = [](float v, float by) { return std::fabs(by) > 1e-8f ? v / by : 0.0f; };
  return {d(a.x, s.x), d(a.y, s.y), d(a.z, s.z)};
}
}  // namespace

void SceneObject::setPosition(Vec3 p) {
  if (parent_) {
    // Undoes the steps of UpdateWorld in reverse order, with the scale divided out last.
    Vec3 local = parent_->rotation().Inverse() * (p - parent_->position());
    setLocalPosition(SafeDivide(local, parent_->lossyScale()));
  } else {
    setLocalPosition(p);
  }
}

void SceneObject::setRotation(Quat r) {
  if (parent_)
    setLocalRotation(parent_->rotation().Inverse() * r);
  else
    setLocalRotation(r);
}

void SceneObject::SetPositionAndRotation(Vec3 p, Quat r) {
  // The order of these two does not matter, since an object's own rotation has no part in its
  // position.
  setPosition(p);
  setRotation(r);
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
  UpdateWorld();
  return worldPosition_ + worldRotation_ * Scale(worldScale_, local);
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
  UpdateWorld();
  return SafeDivide(worldRotation_.Inverse() * (world - worldPosition_), worldScale_);
}

void SceneObject::LookAt(Vec3 worldTarget, Vec3 up) {
  Vec3 dir = worldTarget - position();
  // A target at the object's own position gives no direction, so the current rotation is kept.
  if (dir.SqrLength() < 1e-10f) return;
  setRotation(Quat::LookRotation(dir, up));
}

Mat4 SceneObject::localToWorld() const {
  UpdateWorld();
  return Mat4::TRS(worldPosition_, worldRotation_, worldScale_);
}

// --- hierarchy ---

SceneObject& SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
  // The walk starts at the object itself, so it counts as its own child and SetParent also refuses
  // to make an object its own parent.
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  // The world pose must be read before the links change, as it depends on the old parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  dirty_ = false;
  MarkDirty();
  if (keepWorldPose) {
    setPosition(wp);
    setRotation(wr);
    if (parent_)
      setLocalScale(SafeDivide(ws, parent_->lossyScale()));
    else
      setLocalScale(ws);
  }
  if (live_) {
    // The new parent may differ in activity. Nothing above has recomputed the flag, so it still
    // holds the state before the move.
    bool was = activeInHierarchy_;
    world_->ActivationChanged(*this, was);
  }
}

SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    // The path is used up part by part from this object: "../Door" goes to the parent, then to its
    // child Door. Empty parts are skipped, so a leading slash does not mean the root, and an empty
    // path returns this object.
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!cur->parent_) return nullptr;
      cur = cur->parent_;
      continue;
    }
    // The first match in child order wins. Children being removed are passed over, so a
    // replacement of the same name can be found.
    const SceneObject* next = nullptr;
    for (auto* c : cur->children_)
      if (!c->removing_ && c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<SceneObject*>(cur);
}

std::string SceneObject::path() const {
  // The result begins with the root's own name, whereas Find looks below its object, so that first
  // part must be dropped before calling Find on the root.
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

// --- components ---

void SceneObject::Attach(std::unique_ptr<Component> c, unsigned hooks, const TypeInfo* type) {
  // The owner, hooks and type are filled in before the World is told, so it receives a component
  // that already knows its object.
  c->object_ = this;
  c->hooks_ = hooks;
  c->type_ = type;
  Component& ref = *c;
  components_.push_back(std::move(c));
  world_->OnComponentAttached(ref);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c, unsigned hooks,
                                     const TypeInfo* type) {
  // The pointer is taken before the move empties c; components_ owns the component from then on.
  Component* raw = c.get();
  Attach(std::move(c), hooks, type);
  return raw;
}

void SceneObject::RemoveComponent(Component* c) {
  // Null and components of other objects are ignored.
  if (c && &c->object() == this) world_->Remove(*c);
}

}  // namespace ka
