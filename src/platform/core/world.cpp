/*
 * Runs the life of scene objects and the frame that drives them. Objects are first staged, without
 * hooks, then Commit makes the group live, calls Awake and OnEnable and queues Start. Step
 * advances the clocks, runs the fixed steps, Update, routines, LateUpdate and the subsystem
 * stages, and frees what was removed near its end. Removal only flags and queues; FlushRemovals
 * runs the final hooks and frees the memory, so raw pointers in the hook lists stay valid during a
 * dispatch. Flags such as enableCalled_, awakened_ and started_ keep the hooks paired and are set
 * before the hook is called.
 */
#include "platform/core/world.h"

#include "platform/data/json_file.h"

#include <algorithm>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/core/routine_scheduler.h"
#include "platform/core/text_file.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"

namespace ka {

namespace {
// The index in this list is the layer number, so "Water" is 4 and "UI" is 5; inserting or dropping
// an entry shifts the ones after it.
const std::vector<std::string> kDefaultLayers = {"Default", "TransparentFX", "Ignore Raycast",
                                                 "",        "Water",         "UI"};

std::vector<std::string> ReadLayerNames(const std::string& assetsDir);
}  // namespace

World::World(const WorldOptions& options)
    : random_(options.seed),
      assetsDir_(options.assetsDir.empty() ? std::string(KA_SOURCE_DIR) + "/assets"
                                           : options.assetsDir),
      registry_(options.registry),
      routines_(std::make_unique<RoutineScheduler>(time_)) {
  log_.SetEchoToStderr(options.logToStderr);
  // Without a registry in the options the world knows the engine's types only.
  if (!registry_) {
    auto r = std::make_shared<Registry>();
    RegisterEngineTypes(*r);
    registry_ = r;
  }
  scenes_ = std::make_unique<SceneManager>(*this);
  layerNames_ = ReadLayerNames(assetsDir_);
}

World::~World() {
  // Hooks still run (OnDisable, OnDestroy) so subsystems see their components leave.
  for (auto& o : objects_)
    if (o && o->live_ && !o->parent_ && !o->removing_) {
      o->removing_ = true;
      removeQueue_.push_back(o.get());
    }
  // The flush comes first because the hooks it runs still need the subsystems and the routine
  // scheduler, which are released further down.
  FlushRemovals();
  objects_.clear();
  ordered_.clear();
  systems_.clear();
  systemIndex_.clear();
  routines_.reset();
}

// --- objects ---

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
  SceneObject& o = CreateStaged(std::move(name), parent);
  Commit({&o});
  return o;
}

// Puts the object in the flat owning list and under its parent but leaves it not live. It must
// then go through Commit, DiscardStaged or KeepAsAsset.
SceneObject& World::CreateStaged(std::string name, SceneObject* parent) {
  objects_.push_back(
      std::unique_ptr<SceneObject>(new SceneObject(*this, NextSerial(), std::move(name))));
  SceneObject& o = *objects_.back();
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  }
  return o;
}

void World::Commit(const std::vector<SceneObject*>& staged) {
  // The whole group becomes live and joins the hook lists before the first hook runs, so an Awake
  // never sees a half-committed group.
  for (auto* o : staged) {
    o->live_ = true;
    for (auto& c : o->components_) {
      c->serial_ = NextSerial();
      if (c->hooks_ & kHookUpdate) updateList_.push_back(c.get());
      if (c->hooks_ & kHookFixedUpdate) fixedList_.push_back(c.get());
      if (c->hooks_ & kHookLateUpdate) lateList_.push_back(c.get());
    }
  }
  // Parents come before children in creation order, so one pass settles activity.
  for (auto* o : staged) o->RecomputeActive();
  for (auto* o : staged) {
    // Indexed because a hook may add components and reallocate the vector; c itself stays valid
    // since each component is held by its own unique_ptr.
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // Checked for each component, as an earlier hook may have deactivated the object. The rest
      // then get their hooks from ActivationChanged on the next activation.
      if (!o->activeInHierarchy_) break;
      if (c->removing_) continue;
      if (!c->awakened_) {
        c->awakened_ = true;
        c->Awake();
      }
      // enableCalled_ is tested again because Awake may already have led to OnEnable through
      // EnableComponent.
      if (c->enabled_ && o->activeInHierarchy_ && !c->enableCalled_ && !c->removing_) {
        c->enableCalled_ = true;
        c->OnEnable();
        if (!c->started_) pendingStart_.push_back(c);
      }
    }
  }
}

void World::DiscardStaged(const std::vector<SceneObject*>& staged) {
  for (auto* o : staged) {
    // Only links to a parent outside the group need cutting; parents inside it are freed together
    // with their children.
    if (o->parent_ && std::find(staged.begin(), staged.end(), o->parent_) == staged.end()) {
      auto& sib = o->parent_->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
    }
  }
  for (auto* o : staged) {
    // Clearing the tokens before anything is freed makes weak references to the whole group read
    // as null.
    o->token_->object = nullptr;
    for (auto& c : o->components_) {
      c->token_->component = nullptr;
      c->object_ = nullptr;  // no hook, no routine to stop
    }
  }
  for (auto& slot : objects_)
    if (slot && std::find(staged.begin(), staged.end(), slot.get()) != staged.end()) slot.reset();
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
}

// Marks the tree as a template: Remove ignores it and the sweep in FlushRemovals keeps it. With
// activeInHierarchy_ false, no Awake or OnEnable runs for it.
void World::KeepAsAsset(SceneObject& root) {
  root.asset_ = true;
  root.activeInHierarchy_ = false;
  for (auto* c : root.children_) KeepAsAsset(*c);
}

void World::OnComponentAttached(Component& c) {
  SceneObject& o = *c.object_;
  // Components of a staged object wait for Commit, which gives them their serial, list entries and
  // hooks.
  if (!o.live_) return;
  c.serial_ = NextSerial();
  if (c.hooks_ & kHookUpdate) updateList_.push_back(&c);
  if (c.hooks_ & kHookFixedUpdate) fixedList_.push_back(&c);
  if (c.hooks_ & kHookLateUpdate) lateList_.push_back(&c);
  // On an inactive object the component is listed but not awake; Dispatch skips it until
  // ActivationChanged wakes it.
  if (!o.activeInHierarchy_) return;
  c.awakened_ = true;
  c.Awake();
  if (c.enabled_ && o.activeInHierarchy_ && !c.enableCalled_ && !c.removing_) {
    c.enableCalled_ = true;
    c.OnEnable();
    if (!c.started_) pendingStart_.push_back(&c);
  }
}

// Applies a possible change of activity to one object and then its children. wasActive is the
// state before the change, and an equal new state ends the walk at this object.
void World::ActivationChanged(SceneObject& o, bool wasActive) {
  o.RecomputeActive();
  const bool now = o.activeInHierarchy_;
  if (now == wasActive) return;  // nothing changes below either
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    if (c->removing_) continue;
    if (now) {
      if (!o.activeInHierarchy_) break;  // a hook deactivated it again
      if (!c->awakened_) {
        c->awakened_ = true;
        c->Awake();
      }
      if (c->enabled_ && o.activeInHierarchy_ && !c->enableCalled_) {
        c->enableCalled_ = true;
        c->OnEnable();
        if (!c->started_) pendingStart_.push_back(c);
      }
    } else {
      DeactivateHooks(*c);
      // Routines end with the object's activity, even those of a component that was disabled and
      // so gets no OnDisable here.
      routines_->StopAllOf(*c);
    }
  }
  // Children follow; a copy keeps the walk valid when a hook re-parents.
  std::vector<SceneObject*> kids = o.children_;
  for (auto* k : kids)
    if (k->parent_ == &o) ActivationChanged(*k, k->activeInHierarchy_);
}

void World::DeactivateHooks(Component& c) {
  if (c.enableCalled_) {
    // Cleared before the call, so a hook that leads back here cannot cause a second OnDisable for
    // the same OnEnable.
    c.enableCalled_ = false;
    c.OnDisable();
  }
}

void World::EnableComponent(Component& c) {
  SceneObject& o = *c.object_;
  // Nothing is lost by returning: enabled_ is looked at again when the object becomes active.
  if (!o.activeInHierarchy_) return;
  if (!c.awakened_) {
    c.awakened_ = true;
    c.Awake();
  }
  if (c.enabled_ && o.activeInHierarchy_ && !c.enableCalled_) {
    c.enableCalled_ = true;
    c.OnEnable();
    if (!c.started_) pendingStart_.push_back(&c);
  }
}

// Calls OnDisable only; unlike deactivating the object, it does not stop the component's routines.
void World::DisableComponent(Component& c) {
  DeactivateHooks(c);
}

void World::Remove(SceneObject& object, float delay) {
  if (object.removing_ || object.asset_) return;
  // The due time is on the scaled clock, so a pause holds the removal back. The Ref turns null if
  // the object is destroyed earlier, and the entry is then dropped.
  if (delay > 0) {
    delayedRemovals_.push_back(
        {Ref<SceneObject>(&object), static_cast<float>(time_.preciseTime) + delay});
    return;
  }
  // The whole subtree is flagged at once but only its top is queued, since DestroyTree walks the
  // children itself. A later Remove on a flagged child does nothing.
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->removing_ = true;
    for (auto* k : o->children_) stack.push_back(k);
  }
  removeQueue_.push_back(&object);
}

void World::Remove(Component& component) {
  if (component.removing_) return;
  // The flag hides the component from GetComponent and Dispatch at once; OnDisable and OnDestroy
  // wait for FlushRemovals. It also keeps the component from being queued twice.
  component.removing_ = true;
  removeComponentQueue_.push_back(&component);
}

void World::DontDestroyOnLoad(SceneObject& object) {
  // ClearScene looks at the flag on root objects only, so the object has to become a root to be
  // kept.
  if (object.parent_) object.SetParent(nullptr, true);
  object.dontDestroyOnLoad_ = true;
}

// Runs the final hooks of a tree and detaches it, but frees nothing: FlushRemovals does that once
// its queues are empty, so pointers held there stay readable.
void World::DestroyTree(SceneObject& root) {
  // Pre-order list of the tree: hooks run top-down.
  std::vector<SceneObject*> tree{&root};
  // The list grows while it is walked, level by level: a root with children A and B, where A has
  // child C, gives root, A, B, C.
  for (size_t i = 0; i < tree.size(); ++i)
    for (auto* k : tree[i]->children_) tree.push_back(k);
  for (auto* o : tree) o->removing_ = true;
  bool wasActive = root.activeInHierarchy_;
  // Every OnDisable in the tree comes before the first OnDestroy, so OnDisable can still use other
  // components of the tree.
  for (auto* o : tree) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (wasActive) DeactivateHooks(*c);
      routines_->StopAllOf(*c);
    }
    o->activeInHierarchy_ = false;
  }
  for (auto* o : tree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      c->removing_ = true;
      // A component that never had Awake gets no OnDestroy.
      if (c->awakened_) {
        c->awakened_ = false;
        c->OnDestroy();
      }
      // Stopped a second time because a hook may have started routines after the first pass.
      routines_->StopAllOf(*c);
    }
  if (root.parent_) {
    auto& sib = root.parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &root), sib.end());
    root.parent_ = nullptr;
  }
  for (auto* o : tree) {
    // From here references to the tree read as null, and a null token tells FlushRemovals that a
    // queued object went with its ancestor.
    o->token_->object = nullptr;
    for (auto& c : o->components_) c->token_->component = nullptr;
    o->live_ = false;
  }
  listsDirty_ = true;
}

void World::FlushRemovals() {
  // Delayed removals whose time has come join the queue.
  if (!delayedRemovals_.empty()) {
    std::vector<DelayedRemoval> keep;
    for (auto& d : delayedRemovals_) {
      SceneObject* o = d.object.get();
      if (!o) continue;
      // Remove at time 3 with a delay of 2 stores 5, and the first flush with the clock at 5 or
      // later queues the object; the small term absorbs rounding.
      if (time_.preciseTime + 1e-9 >= d.at)
        Remove(*o);
      else
        keep.push_back(d);
    }
    delayedRemovals_ = std::move(keep);
  }
  if (removeQueue_.empty() && removeComponentQueue_.empty()) return;
  // Hooks may ask for more removals: loop until the queues stay empty.
  std::vector<SceneObject*> doomed;
  while (!removeQueue_.empty() || !removeComponentQueue_.empty()) {
    std::vector<SceneObject*> queue;
    // Swapping leaves the member queue empty for removals that hooks ask for, which the next round
    // of the loop takes.
    queue.swap(removeQueue_);
    for (auto* o : queue) {
      if (!o->token_->object) continue;  // already gone with an ancestor
      DestroyTree(*o);
      doomed.push_back(o);
    }
    std::vector<Component*> comps;
    comps.swap(removeComponentQueue_);
    for (auto* c : comps) {
      // The component's object was destroyed above and its hooks have already run.
      if (!c->object_ || !c->object_->token_->object) continue;
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
      }
      routines_->StopAllOf(*c);
      if (c->awakened_) {
        c->awakened_ = false;
        c->OnDestroy();
      }
      c->token_->component = nullptr;
      listsDirty_ = true;
    }
    // Components are freed after the lists forget them.
    CompactLists();
    for (auto* c : comps) {
      SceneObject* o = c->object_;
      if (!o) continue;
      auto& v = o->components_;
      v.erase(std::remove_if(v.begin(), v.end(),
                             [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
              v.end());
    }
  }
  // The sweep below finds objects by state: not live, token cleared and not an asset. Staged
  // objects keep their token and so survive it.
  if (doomed.empty()) return;
  // Free the trees (children are owned by the flat list too).
  for (auto& slot : objects_)
    if (slot && !slot->live_ && !slot->token_->object && !slot->asset_) slot.reset();
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
}

void World::CompactLists() {
  if (!listsDirty_) return;
  // Goes by the flag, so it must run while the components still exist. The order of the remaining
  // entries is kept.
  auto gone = [](Component* c) { return c == nullptr || c->removing_; };
  for (auto* l : {&updateList_, &fixedList_, &lateList_, &pendingStart_})
    l->erase(std::remove_if(l->begin(), l->end(), gone), l->end());
  listsDirty_ = false;
}

void World::ClearScene() {
  for (auto& o : objects_)
    if (o && o->live_ && !o->parent_ && !o->removing_ && !o->dontDestroyOnLoad_) Remove(*o);
  // A delayed removal survives the change of scene only if its object sits under a root that is
  // kept.
  delayedRemovals_.erase(std::remove_if(delayedRemovals_.begin(), delayedRemovals_.end(),
                                        [](const DelayedRemoval& d) {
                                          SceneObject* o = d.object.get();
                                          return !o || !o->root().dontDestroyOnLoad_;
                                        }),
                         delayedRemovals_.end());
  FlushRemovals();
}

// Restarts the clocks that count from the scene load; frameCount and realtimeSinceStartup run on.
void World::ResetSceneClock() {
  time_.time = 0;
  time_.preciseTime = 0;
  time_.unscaledTime = 0;
  time_.fixedAccumulator = 0;
}

SceneObject& World::Instantiate(const SceneObject& original, SceneObject* parent) {
  std::vector<SceneObject*> staged = CloneStaged(original, parent);
  Commit(staged);
  return *staged.front();
}

SceneObject& World::Instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                                SceneObject* parent) {
  std::vector<SceneObject*> staged = CloneStaged(original, parent);
  // The pose is set before Commit so that Awake and OnEnable already see it. The first staged
  // object is the copy of the original itself.
  staged.front()->setPosition(position);
  staged.front()->setRotation(rotation);
  Commit(staged);
  return *staged.front();
}

// Copies a tree in two passes: first all objects and components, then the field values. References
// can only be redirected once every copy exists. The result is staged, parents before children, as
// Commit needs.
std::vector<SceneObject*> World::CloneStaged(const SceneObject& original, SceneObject* parent) {
  std::unordered_map<const SceneObject*, SceneObject*> objMap;
  std::vector<std::pair<const Component*, Component*>> comps;
  std::vector<SceneObject*> staged;
  struct Item {
    const SceneObject* src;
    SceneObject* parent;
  };
  std::vector<Item> todo{{&original, parent}};
  for (size_t i = 0; i < todo.size(); ++i) {
    const SceneObject* src = todo[i].src;
    SceneObject& dst = CreateStaged(src->name_, todo[i].parent);
    // asset_ and dontDestroyOnLoad_ are not copied, so a copy of a template is an ordinary scene
    // object.
    dst.tag_ = src->tag_;
    dst.layer_ = src->layer_;
    dst.activeSelf_ = src->activeSelf_;
    dst.localPosition_ = src->localPosition_;
    dst.localRotation_ = src->localRotation_;
    dst.localScale_ = src->localScale_;
    objMap[src] = &dst;
    staged.push_back(&dst);
    for (auto& c : src->components_) {
      if (c->removing_) continue;
      const TypeInfo* t = c->type_ ? c->type_ : registry_->TypeOf(*c);
      // A component without a known type or a create function is left out of the copy.
      if (!t || !t->create) continue;
      auto copy = t->create();
      copy->enabled_ = c->enabled_;
      Component* raw = dst.AddComponent(std::move(copy), t->hooks, t);
      comps.emplace_back(c.get(), raw);
    }
    for (auto* k : src->children_)
      if (!k->removing_) todo.push_back({k, &dst});
  }
  std::unordered_map<const Component*, Component*> compMap(comps.begin(), comps.end());
  // Redirects references that point inside the original tree to their copies and leaves those to
  // outside objects alone. Lists are handled element by element, the lambda being passed to itself
  // for the recursion.
  auto remap = [&](FieldValue& v, auto& self) -> void {
    if (v.kind == FieldKind::List) {
      for (auto& e : v.list) self(e, self);
      return;
    }
    if (v.kind == FieldKind::Object && v.object) {
      auto it = objMap.find(v.object);
      if (it != objMap.end()) v.object = it->second;
    } else if (v.kind == FieldKind::Component && v.component) {
      auto it = compMap.find(v.component);
      if (it != compMap.end()) v.component = it->second;
    }
  };
  for (auto& [src, dst] : comps) {
    const TypeInfo* t = dst->type_;
    for (auto& f : t->fields) {
      FieldValue v = f.get(*src);
      remap(v, remap);
      f.set(*dst, v);
    }
  }
  return staged;
}

// --- finding ---

SceneObject* World::FindByName(std::string_view name, bool includeInactive) const {
  SceneObject* found = nullptr;
  ForEachObject(
      [&](SceneObject& o) {
        // The visit does not stop at a match, so the test of found keeps the first one.
        if (!found && o.name_ == name) found = &o;
      },
      includeInactive);
  return found;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  ForEachObject([&](SceneObject& o) {
    if (!found && o.tag_ == tag) found = &o;
  });
  return found;
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  ForEachObject([&](SceneObject& o) {
    if (o.tag_ == tag) out.push_back(&o);
  });
  return out;
}

SceneObject* World::FindPath(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // For "/HUD/HP/Bar" the root name is "HUD" and Find gets "HP/Bar"; without a slash the root
  // itself is the result.
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto* r : Roots())
    if (r->name_ == first)
      return slash == std::string_view::npos ? r : r->Find(path.substr(slash + 1));
  return nullptr;
}

std::vector<SceneObject*> World::Roots() const {
  std::vector<SceneObject*> out;
  ForEachObject(
      [&](SceneObject& o) {
        if (!o.parent_) out.push_back(&o);
      },
      true);
  return out;
}

size_t World::liveObjectCount() const {
  size_t n = 0;
  ForEachObject([&](SceneObject&) { ++n; }, true);
  return n;
}

void World::TakeMovedObjects(std::vector<const SceneObject*>& out) {
  out.clear();
  // The swap hands the list over and reuses the caller's buffer for the next one. Resetting
  // movedSlot_ lets an object be listed again on its next move.
  out.swap(movedObjects_);
  for (const SceneObject* o : out)
    if (o) o->movedSlot_ = -1;
}

int World::LayerFromName(std::string_view name) const {
  // Layers are bits of 32-bit masks: a name past the 32nd is no layer.
  for (size_t i = 0; i < layerNames_.size() && i < kMaxLayers; ++i)
    if (!layerNames_[i].empty() && layerNames_[i] == name) return static_cast<int>(i);
  return -1;
}

// --- subsystems ---

void World::AddSystem(std::unique_ptr<Subsystem> system) {
  // typeid of a reference gives the dynamic type, so the system is indexed under its concrete
  // class.
  Subsystem& s = *system;
  AddSystemAs(std::type_index(typeid(s)), std::move(system));
}

void World::AddSystemAs(std::type_index type, std::unique_ptr<Subsystem> system) {
  systemIndex_[type] = system.get();
  ordered_.push_back(system.get());
  systems_.push_back(std::move(system));
  // Stable, so systems with equal Order() run in the order they were added.
  std::stable_sort(ordered_.begin(), ordered_.end(),
                   [](const Subsystem* a, const Subsystem* b) { return a->Order() < b->Order(); });
}

// --- the frame ---

void World::RunStarts() {
  // A Start may enable further components; they start in the same call.
  while (!pendingStart_.empty()) {
    std::vector<Component*> batch;
    // Hooks push to the emptied member list while the batch runs. A component disabled and enabled
    // before its Start can be queued twice; started_ makes the second entry harmless.
    batch.swap(pendingStart_);
    for (auto* c : batch) {
      // One not runnable now is queued again when it is next enabled.
      if (c->removing_ || c->started_ || !c->enabled_ || !c->object_->activeInHierarchy_) continue;
      c->started_ = true;
      c->Start();
    }
  }
}

template <class F>
void World::Dispatch(std::vector<Component*>& list, F&& call) {
  // Indexed with a fixed count because a hook may append to the list and reallocate it.
  const size_t n = list.size();  // components added meanwhile join the next pass
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c->removing_ || !c->enabled_ || !c->object_->activeInHierarchy_) continue;
    // Catches a component enabled since the last RunStarts, so Start comes before its first
    // update. Start may disable or remove it, hence the second check.
    if (!c->started_) {
      c->started_ = true;
      c->Start();
      if (c->removing_ || !c->enabled_ || !c->object_->activeInHierarchy_) continue;
    }
    call(c);
  }
}

void World::Step(float realDelta) {
  if (realDelta < 0) realDelta = 0;
  // With a real delta of 0.5 and the default limit of 1/3, game time moves by 1/3 at scale 1,
  // while realtimeSinceStartup takes the full 0.5. A negative timeScale counts as 0.
  float unscaled = std::min(realDelta, time_.maximumDeltaTime);
  float dt = unscaled * std::max(time_.timeScale, 0.0f);
  time_.frameCount++;
  time_.unscaledDeltaTime = unscaled;
  time_.deltaTime = dt;
  time_.preciseTime += dt;
  time_.time = static_cast<float>(time_.preciseTime);
  time_.unscaledTime += unscaled;
  time_.realtimeSinceStartup += realDelta;

  EachSystem([&](Subsystem& s) { s.BeginFrame(*this); });

  if (time_.fixedDeltaTime > 0) {
    time_.fixedAccumulator += dt;
    // A dt of 0.05 with steps of 0.02 runs two steps and carries 0.01 to the next frame. The
    // tolerance lets a remainder just short of a step count as one, which may leave a tiny
    // negative value that is reset below.
    while (time_.fixedAccumulator >= time_.fixedDeltaTime - 1e-7f) {
      time_.fixedAccumulator -= time_.fixedDeltaTime;
      time_.inFixedStep = true;
      // Code in a fixed step reads the step length as deltaTime; the frame's own value is put back
      // afterwards.
      time_.deltaTime = time_.fixedDeltaTime;
      RunStarts();
      Dispatch(fixedList_, [](Component* c) { c->FixedUpdate(); });
      EachSystem([&](Subsystem& s) { s.FixedStep(*this, time_.fixedDeltaTime); });
      time_.inFixedStep = false;
      time_.deltaTime = dt;
      // A hook may have set the step to 0, and the loop would then never end.
      if (time_.fixedDeltaTime <= 0) break;
    }
    if (time_.fixedAccumulator < 0) time_.fixedAccumulator = 0;
  }

  // Needed again for components enabled by BeginFrame or the fixed steps, and for frames without a
  // fixed step.
  RunStarts();
  Dispatch(updateList_, [](Component* c) { c->Update(); });
  routines_->RunDue();
  EachSystem([&](Subsystem& s) { s.Animate(*this, dt); });
  Dispatch(lateList_, [](Component* c) { c->LateUpdate(); });
  EachSystem([&](Subsystem& s) { s.Render(*this); });
  // Removals are settled before queued scene work runs, and EndFrame comes after both.
  FlushRemovals();
  scenes_->RunQueued();
  EachSystem([&](Subsystem& s) { s.EndFrame(*this); });
}

namespace {
// The physics world reads the same file for its matrix and says what is wrong with it; a file
// it refuses (more than 32 layers, a name that is not a string) gives the default names here too,
// so both sides agree on every layer number.
std::vector<std::string> ReadLayerNames(const std::string& assetsDir) {
  auto text = ReadTextFile(assetsDir + "/physics.json");
  if (!text) return kDefaultLayers;
  nlohmann::json doc;
  std::string error;
  // The order of the tests matters: operator[] on a non-const json object would insert a missing
  // key, and it throws on a value of the wrong type.
  if (!json_file::Parse(*text, doc, error) || !doc.is_object() || !doc.contains("layers") ||
      !doc["layers"].is_array() || doc["layers"].size() > World::kMaxLayers)
    return kDefaultLayers;
  std::vector<std::string> names;
  for (auto& n : doc["layers"]) {
    if (!n.is_string()) return kDefaultLayers;
    names.push_back(n.get<std::string>());
  }
  return names.empty() ? kDefaultLayers : names;
}
}  // namespace

}  // namespace ka
