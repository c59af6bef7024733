/*
 * Loads each animation asset of a world on first request and drives the joined graphs, one pass
 * per Animate call. A lookup tries the loaded assets, then the remembered failures, and reads a
 * file only when neither knows the name. Graphs join and leave a list that is put in creation
 * order before it is walked, and the walk uses a copy, because evaluating a graph runs event
 * handlers that may change the list.
 */
#include "platform/anim/anim_system.h"
#include "platform/core/text_file.h"

#include <algorithm>

#include "platform/anim/animation_graph.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace ka {

namespace {
// A slash inside the name is allowed, as in "npc/guard" for a subfolder. An empty name, a leading
// slash, a backslash or ".." anywhere is refused, so even "a..b" fails.
bool PlainName(const std::string& name) {
  return !name.empty() && name.find("..") == std::string::npos && name.front() != '/' &&
         name.find('\\') == std::string::npos;
}
}  // namespace

AnimSystem::AnimSystem(World& world) : world_(world) {}

// A failure is remembered with its message: later calls copy the same text to `error` without
// reading the disk again, until AddController supplies the name. On success `error` is left as it
// was.
std::shared_ptr<const Controller> AnimSystem::GetController(const std::string& name,
                                                            std::string* error) {
  auto it = controllers_.find(name);
  if (it != controllers_.end()) return it->second;
  auto e = controllerErrors_.find(name);
  if (e == controllerErrors_.end()) {
    ControllerLoad load;
    if (!PlainName(name))
      load.error = "\"" + name + "\" is not an animation controller name";
    else
      load = LoadControllerFile(world_.assetsDir() + "/anim/" + name + ".json", name,
                                world_.registry());
    if (load.controller) {
      controllers_[name] = load.controller;
      return load.controller;
    }
    e = controllerErrors_.emplace(name, load.error).first;
  }
  if (error) *error = e->second;
  return nullptr;
}

std::shared_ptr<const Avatar> AnimSystem::GetAvatar(const std::string& name, std::string* error) {
  auto it = avatars_.find(name);
  if (it != avatars_.end()) return it->second;
  auto e = avatarErrors_.find(name);
  if (e == avatarErrors_.end()) {
    AvatarLoad load;
    std::string path = world_.assetsDir() + "/anim/avatars/" + name + ".json";
    std::optional<std::string> text;
    if (!PlainName(name)) {
      load.error = "\"" + name + "\" is not a skeleton descriptor name";
    } else if (!(text = ReadTextFile(path))) {
      load.error = path + ": -: cannot read the skeleton descriptor \"" + name + "\"";
    } else {
      load = ParseAvatar(*text, path, name);
    }
    if (load.avatar) {
      avatars_[name] = load.avatar;
      return load.avatar;
    }
    e = avatarErrors_.emplace(name, load.error).first;
  }
  if (error) *error = e->second;
  return nullptr;
}

void AnimSystem::AddController(const std::string& name,
                               std::shared_ptr<const Controller> controller) {
  controllerErrors_.erase(name);
  controllers_[name] = std::move(controller);
}

void AnimSystem::AddAvatar(const std::string& name, std::shared_ptr<const Avatar> avatar) {
  avatarErrors_.erase(name);
  avatars_[name] = std::move(avatar);
}

void AnimSystem::Join(AnimationGraph& graph) {
  // A graph listed twice would be evaluated twice a frame and run at double speed.
  for (auto& g : graphs_)
    if (g.get() == &graph) return;
  graphs_.emplace_back(&graph);
  dirty_ = true;
}

// Erasing keeps the rest in order, so no new sort is needed.
void AnimSystem::Leave(AnimationGraph& graph) {
  graphs_.erase(std::remove_if(graphs_.begin(), graphs_.end(),
                               [&](const Ref<AnimationGraph>& g) { return g.get() == &graph; }),
                graphs_.end());
}

void AnimSystem::Animate(World& world, float /*dt*/) {
  if (dirty_) {
    // Dead references must go first, since the comparison below reads through each one.
    graphs_.erase(std::remove_if(graphs_.begin(), graphs_.end(),
                                 [](const Ref<AnimationGraph>& g) { return !g; }),
                  graphs_.end());
    // Creation order, so that events of one frame reach the game in the same order every run.
    std::stable_sort(graphs_.begin(), graphs_.end(),
                     [](const Ref<AnimationGraph>& a, const Ref<AnimationGraph>& b) {
                       return a->object().serial() < b->object().serial();
                     });
    dirty_ = false;
  }
  const float dt = world.time().deltaTime;
  // Events may enable, disable or remove graphs while we walk the list.
  snapshot_.assign(graphs_.begin(), graphs_.end());
  for (auto& ref : snapshot_) {
    AnimationGraph* g = ref.get();
    if (!g || !g->isActiveAndEnabled()) continue;
    // A negative speed counts as 0: time stands still, yet transitions are still checked and the
    // pose is still written.
    g->Evaluate(dt * std::max(g->speed, 0.0f));
  }
  snapshot_.clear();
}

}  // namespace ka
