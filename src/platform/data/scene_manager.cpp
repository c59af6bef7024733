#include "platform/data/scene_manager.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/world.h"

namespace ka {

SceneManager::SceneManager(World& world) : world_(world) {}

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
  if (buildIndex < 0 || buildIndex >= static_cast<int>(order.size())) {
    world_.log().Write("Scene load failed: no scene with build index " +
                       std::to_string(buildIndex));
    return;
  }
  Load(order[static_cast<size_t>(buildIndex)]);
}

void SceneManager::RunQueued() {
  if (!hasQueued_) return;
  hasQueued_ = false;
  std::string name = std::move(queued_);
  queued_.clear();
  (void)LoadNow(name);
}

int SceneManager::activeIndex() const {
  const auto& order = const_cast<SceneManager*>(this)->buildOrder();
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == active_) return static_cast<int>(i);
  return -1;
}

const std::vector<std::string>& SceneManager::buildOrder() {
  if (orderLoaded_) return order_;
  orderLoaded_ = true;
  std::string path = world_.assetsDir() + "/scenes/index.json";
  std::ifstream in(path);
  if (!in) return order_;
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("scenes") ||
      !doc["scenes"].is_array()) {
    world_.log().Write(path + ": -: -: scenes: expected {\"scenes\": [names in build order]}");
    return order_;
  }
  for (auto& n : doc["scenes"])
    if (n.is_string()) order_.push_back(n.get<std::string>());
  return order_;
}

SceneObject* SceneManager::TemplateAsset(const std::string& templateName) {
  // Assets are kept by the world for its whole life; find one already loaded by its file name.
  for (auto& [name, ref] : assets_)
    if (name == templateName) {
      if (SceneObject* o = ref.get()) return o;
    }
  SceneLoader loader(world_);
  LoadResult r = loader.LoadTemplate(templateName);
  if (!r.ok || r.roots.empty()) {
    world_.log().Write("Template load failed: " + r.error);
    return nullptr;
  }
  assets_.emplace_back(templateName, Ref<SceneObject>(r.roots.front()));
  return r.roots.front();
}

SceneObject* SceneManager::Spawn(const std::string& templateName, Vec3 position, Quat rotation,
                                 SceneObject* parent) {
  SceneObject* asset = TemplateAsset(templateName);
  if (!asset) return nullptr;
  return &world_.Instantiate(*asset, position, rotation, parent);
}

}  // namespace ka
