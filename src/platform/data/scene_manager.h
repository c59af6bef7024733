#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/scene_loader.h"

namespace ka {

class World;
class SceneObject;

/// Loads scenes by name or by build index (assets/scenes/index.json) and spawns templates.
class SceneManager {
 public:
  explicit SceneManager(World& world);

  /// Loads at once: on success every object but the survivors is replaced and the scene clock
  /// restarts; on failure the error is logged and the previous scene stays.
  [[nodiscard]] LoadResult LoadNow(const std::string& name);
  /// Loads scene text in place of the current scene (tests, tools).
  [[nodiscard]] LoadResult LoadTextNow(const std::string& text, const std::string& name);
  /// Queues a load for the end of the frame (what game code calls).
  void Load(const std::string& name);
  void Load(int buildIndex);
  /// Runs a queued load; called by the world at the end of a frame.
  void RunQueued();

  const std::string& activeName() const { return active_; }
  int activeIndex() const;
  /// Scene names in build order.
  const std::vector<std::string>& buildOrder();
  int sceneCount() { return static_cast<int>(buildOrder().size()); }

  /// Copies a template asset (assets/templates/<name>.json) into the scene.
  SceneObject* Spawn(const std::string& templateName, Vec3 position, Quat rotation,
                     SceneObject* parent = nullptr);
  /// The template asset itself (loaded once), or nullptr with the error logged.
  SceneObject* TemplateAsset(const std::string& templateName);
  /// The same for a reference in the data file `referrer`: on failure nothing is logged and
  /// `error` holds the one-line reason.
  SceneObject* TemplateAsset(const std::string& templateName, const std::string& referrer,
                             std::string& error);

  /// Marks a template file as being loaded (loads nest: instances and references to other
  /// templates). False when it is already being loaded, with `error` naming the cycle
  /// ("templates/a.json → templates/b.json → templates/a.json"), or when loads nest too deep.
  [[nodiscard]] bool EnterTemplate(const std::string& file, std::string& error);
  /// Ends the innermost EnterTemplate that succeeded.
  void LeaveTemplate();

  /// Path of a scene file; empty when the name is not a plain scene name.
  std::string ScenePath(const std::string& name) const;

 private:
  LoadResult Finish(LoadResult staged, const std::string& name);
  World& world_;
  std::string active_;
  std::string queued_;
  bool hasQueued_ = false;
  std::vector<std::string> order_;
  bool orderLoaded_ = false;
  std::vector<std::pair<std::string, Ref<SceneObject>>> assets_;
  std::vector<std::string> loadingTemplates_;  ///< outermost first
};

}  // namespace ka
