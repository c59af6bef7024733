/*
 * Turns scene and template names into loaded objects. LoadNow, LoadTextNow and the queued path all
 * end in Finish, which swaps the world over only after staging has succeeded. Load merely records
 * a name for RunQueued, so a second request before then replaces the first. buildOrder reads the
 * index file on first use, and both loading by index and activeIndex go through it. Templates take
 * a separate path: TemplateAsset keeps a cache in assets_, and loadingTemplates_ is a stack of
 * file names that EnterTemplate searches for cycles.
 */
#include "platform/data/scene_manager.h"

#include <algorithm>

#include "platform/core/text_file.h"
#include "platform/core/world.h"
#include "platform/data/json_file.h"

namespace ka {

SceneManager::SceneManager(World& world) : world_(world) {}

// An empty result means the name was refused. Two dots anywhere are enough for that, so "a..b" is
// refused as well.
std::string SceneManager::ScenePath(const std::string& name) const {
  // Scene names come from data and the command line: keep them inside the scenes folder.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos)
    return {};
  return world_.assetsDir() + "/scenes/" + name + ".json";
}

LoadResult SceneManager::LoadNow(const std::string& name) {
  std::string path = ScenePath(name);
  if (path.empty()) {
    LoadResult r;
    r.ok = false;
    // The dashes fill the object path, component and field places of the usual error form.
    r.error = "\"" + name + "\": -: -: -: not a scene name";
    world_.log().Write("Scene load failed: " + r.error);
    return r;
  }
  SceneLoader loader(world_);
  return Finish(loader.StageScene(path), name);
}

LoadResult SceneManager::LoadTextNow(const std::string& text, const std::string& name) {
  SceneLoader loader(world_);
  return Finish(loader.StageSceneText(text, name), name);
}

LoadResult SceneManager::Finish(LoadResult staged, const std::string& name) {
  if (!staged.ok) {
    world_.log().Write("Scene load failed: " + staged.error);
    return staged;
  }
  // Nothing of the old scene is touched before this point, which is why a failed load leaves it
  // running. The clock and active_ already belong to the new scene when the staged objects are
  // committed and the subsystems are told.
  world_.ClearScene();
  world_.ResetSceneClock();
  active_ = name;
  world_.Commit(staged.staged);
  world_.ForEachSystem([&](Subsystem& s) { s.SceneLoaded(world_); });
  return staged;
}

void SceneManager::Load(const std::string& name) {
  queued_ = name;
  hasQueued_ = true;
}

void SceneManager::Load(int buildIndex) {
  const auto& order = buildOrder();
  // With an unreadable list the order is empty and every index is refused. A refused index leaves
  // an earlier queued load in place.
  if (buildIndex < 0 || buildIndex >= static_cast<int>(order.size())) {
    world_.log().Write("Scene load failed: no scene with build index " +
                       std::to_string(buildIndex));
    return;
  }
  Load(order[static_cast<size_t>(buildIndex)]);
}

void SceneManager::RunQueued() {
  if (!hasQueued_) return;
  // Flag and name are taken off before the load, so a Load called while LoadNow runs stays queued
  // for the next RunQueued instead of being wiped.
  hasQueued_ = false;
  std::string name = std::move(queued_);
  queued_.clear();
  (void)LoadNow(name);
}

// Gives -1 when the active scene is not in the list, as with scene text loaded under another name.
// The const_cast is needed because the first call may fill the cached order.
int SceneManager::activeIndex() const {
  const auto& order = const_cast<SceneManager*>(this)->buildOrder();
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == active_) return static_cast<int>(i);
  return -1;
}

const std::vector<std::string>& SceneManager::buildOrder() {
  if (orderLoaded_) return order_;
  // Set before the file is read, so a bad index file is logged once and the order then stays empty
  // without another try.
  orderLoaded_ = true;
  std::string path = world_.assetsDir() + "/scenes/index.json";
  std::string why;
  auto text = ReadTextFile(path, why);
  if (!text) {
    world_.log().Write(path + ": -: -: -: cannot read the list of scenes (it " + why + ")");
    return order_;
  }
  nlohmann::json doc;
  if (!json_file::Parse(*text, doc, why)) {
    world_.log().Write(path + ": -: -: -: " + why);
    return order_;
  }
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
    world_.log().Write(path + ": -: -: scenes: expected {\"scenes\": [names in build order]}");
    return order_;
  }
  if (std::string k = json_file::UnknownKey(doc, {"scenes", "comment"}); !k.empty()) {
    world_.log().Write(path + ": -: -: " + json_file::EchoText(k) +
                       ": unknown key (the file holds \"scenes\" and \"comment\")");
    return order_;
  }
  // Names gather in a local list, so a bad third entry leaves order_ empty rather than holding the
  // first two.
  std::vector<std::string> order;
  const auto& list = doc["scenes"];
  for (size_t i = 0; i < list.size(); ++i) {
    // A name that is no scene name would only fail later, at a load by index.
    if (!list[i].is_string() || ScenePath(list[i].get<std::string>()).empty()) {
      world_.log().Write(path + ": -: -: scenes[" + std::to_string(i) +
                         "]: expected a scene name, got " + json_file::Echo(list[i]));
      return order_;
    }
    order.push_back(list[i].get<std::string>());
  }
  order_ = std::move(order);
  return order_;
}

SceneObject* SceneManager::TemplateAsset(const std::string& templateName) {
  std::string error;
  SceneObject* asset = TemplateAsset(templateName, "", error);
  if (!asset) world_.log().Write("Template load failed: " + error);
  return asset;
}

SceneObject* SceneManager::TemplateAsset(const std::string& templateName,
                                         const std::string& referrer, std::string& error) {
  // Assets are kept by the world for its whole life; find one already loaded by its file name.
  for (auto& [name, ref] : assets_)
    if (name == templateName) {
      // A null Ref does not end the search: a reload appends a new pair instead of replacing the
      // old one, so a later entry may still be live.
      if (SceneObject* o = ref.get()) return o;
    }
  // A reference from inside a template instance (not the template being loaded itself) is part
  // of the chain a cycle runs through.
  bool via =
      !referrer.empty() && !loadingTemplates_.empty() && loadingTemplates_.back() != referrer;
  // Example: while a.json loads, a reference from b.json makes the stack a, b, and entering a.json
  // again then reports a → b → a.
  if (via) loadingTemplates_.push_back(referrer);
  SceneLoader loader(world_);
  LoadResult r = loader.LoadTemplate(templateName);
  if (via) loadingTemplates_.pop_back();
  if (!r.ok || r.roots.empty()) {
    error = r.error;
    return nullptr;
  }
  assets_.emplace_back(templateName, Ref<SceneObject>(r.roots.front()));
  return r.roots.front();
}

bool SceneManager::EnterTemplate(const std::string& file, std::string& error) {
  constexpr size_t kMaxNesting = 32;
  auto shortName = [&](const std::string& f) {
    const std::string& root = world_.assetsDir();
    if (f.size() > root.size() + 1 && f.compare(0, root.size(), root) == 0 && f[root.size()] == '/')
      return f.substr(root.size() + 1);
    return f;
  };
  // Files are compared as exact strings, so the same file must be spelled the same way each time.
  auto first = std::find(loadingTemplates_.begin(), loadingTemplates_.end(), file);
  if (first != loadingTemplates_.end()) {
    error = "templates refer to each other in a cycle: ";
    for (auto it = first; it != loadingTemplates_.end(); ++it) error += shortName(*it) + " → ";
    error += shortName(file);
    return false;
  }
  if (loadingTemplates_.size() >= kMaxNesting) {
    error = "templates nest deeper than " + std::to_string(kMaxNesting) + " levels";
    return false;
  }
  loadingTemplates_.push_back(file);
  return true;
}

void SceneManager::LeaveTemplate() {
  if (!loadingTemplates_.empty()) loadingTemplates_.pop_back();
}

SceneObject* SceneManager::Spawn(const std::string& templateName, Vec3 position, Quat rotation,
                                 SceneObject* parent) {
  SceneObject* asset = TemplateAsset(templateName);
  // TemplateAsset has already logged the reason, so the caller only has to handle nullptr.
  if (!asset) return nullptr;
  return &world_.Instantiate(*asset, position, rotation, parent);
}

}  // namespace ka
