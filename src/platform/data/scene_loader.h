#pragma once
// Scene and template files (JSON). A scene file:
//   { "objects": [ <object>, ... ] }
// An object:
//   { "name": "Floor", "id": "floor", "tag": "Ground", "layer": "Default", "active": true,
//     "position": [0, 0, 0], "rotation": [pitch, yaw, roll], "scale": [1, 1, 1] or 2,
//     "dontDestroyOnLoad": false,
//     "components": [ { "type": "BoxCollider", "enabled": true, "<field>": <value>, ... } ],
//     "children": [ <object>, ... ] }
// A template instance: { "template": "fighter", <any object key to override the root>,
//     "overrides": { "Model/Arm": { "active": false, "<Component type>": { "<field>": v } } },
//     "children": [ extra children ] }
// Field values: numbers, booleans, strings, [x, y] / [x, y, z] vectors, rotations as
// [pitch, yaw, roll] degrees, colours as [r, g, b] or [r, g, b, a] or "#rrggbb[aa]", lists as
// arrays, and references as strings: "@id", "@id/child/path", "./child/path", ".", "/Root/path",
// or null; { "template": "name" } refers to a template asset that is copied at run time.
// A file that fails to load names the file, the object path, the component and the field, and
// nothing of it is loaded.
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace ka {

class World;
class SceneObject;

struct LoadResult {
  bool ok = true;
  std::string error;  ///< "file: object path: component: field: what is wrong"
  std::vector<SceneObject*> roots;
  std::vector<SceneObject*> staged;  ///< every object built, in creation order
  explicit operator bool() const { return ok; }
};

class SceneLoader {
 public:
  explicit SceneLoader(World& world) : world_(world) {}
  /// Builds the objects of a scene file as staged objects (no hooks yet); on failure nothing is
  /// left.
  [[nodiscard]] LoadResult StageScene(const std::string& path);
  /// Same for scene text (tests and tools); `fileName` is only used in messages.
  [[nodiscard]] LoadResult StageSceneText(const std::string& text, const std::string& fileName);
  /// The template asset of that name (assets/templates/<name>.json), loaded once and kept.
  [[nodiscard]] LoadResult LoadTemplate(const std::string& name);

 private:
  World& world_;
};

}  // namespace ka
