#pragma once
// Shared materials (assets/materials.json) and per-renderer property overrides.
//
// Property names follow the usual lit-shader conventions so scene code can write them directly:
//   "_Color"    colour     replaces the material's colour
//   "_Mode"     float      0 opaque, 1 cutout, 2 fade, 3 transparent (2 and 3 draw blended)
//   "_SrcBlend" int        blend factor of the source (see BlendFactor)
//   "_DstBlend" int        blend factor of the destination
//   "_ZWrite"   int        1 writes depth, 0 does not
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace ka {

/// Blend factors by their conventional numbers (5 source alpha, 10 one minus source alpha).
enum class BlendFactor : int {
  Zero = 0,
  One = 1,
  DstColor = 2,
  SrcColor = 3,
  OneMinusDstColor = 4,
  SrcAlpha = 5,
  OneMinusSrcColor = 6,
  DstAlpha = 7,
  OneMinusDstAlpha = 8,
  SrcAlphaSaturate = 9,
  OneMinusSrcAlpha = 10,
};

/// A shared material: texture-free lit (or unlit) shading.
struct Material {
  std::string name;
  Color color{1, 1, 1, 1};
  float mode = 0;  ///< as "_Mode"
  int srcBlend = 1;
  int dstBlend = 0;
  int zWrite = 1;
  float smoothness = 0.2f;  ///< 0 matte to 1 glossy highlight
  Color emission{0, 0, 0, 0};
  bool unlit = false;
};

/// Overrides of one renderer. Setting a name again replaces its value.
class MaterialPropertyBlock {
 public:
  void SetColor(const std::string& name, Color c) { colors_[name] = c; }
  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  void SetInt(const std::string& name, int v) { ints_[name] = v; }
  bool HasColor(const std::string& name) const { return colors_.count(name) != 0; }
  bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
  bool HasInt(const std::string& name) const { return ints_.count(name) != 0; }
  Color GetColor(const std::string& name, Color fallback = {}) const;
  float GetFloat(const std::string& name, float fallback = 0) const;
  int GetInt(const std::string& name, int fallback = 0) const;
  bool isEmpty() const { return colors_.empty() && floats_.empty() && ints_.empty(); }
  void Clear();
  bool operator==(const MaterialPropertyBlock&) const = default;

 private:
  std::map<std::string, Color> colors_;
  std::map<std::string, float> floats_;
  std::map<std::string, int> ints_;
};

/// The render state a renderer ends up with after its material and its overrides.
struct ResolvedMaterial {
  Color color{1, 1, 1, 1};  ///< material or "_Color", times the renderer's tint
  float mode = 0;
  BlendFactor srcBlend = BlendFactor::One;
  BlendFactor dstBlend = BlendFactor::Zero;
  bool zWrite = true;
  bool transparent = false;  ///< drawn in the sorted blended pass
  float smoothness = 0.2f;
  Color emission{0, 0, 0, 0};
  bool unlit = false;
};
ResolvedMaterial Resolve(const Material& m, const MaterialPropertyBlock* overrides, Color tint);

/// Materials by name. Unknown names resolve to "Default" (the renderer says so once in the log).
class MaterialLibrary {
 public:
  MaterialLibrary();
  /// Reads assets/materials.json-style text; on failure nothing changes and `error` names the
  /// file, the material and the field.
  [[nodiscard]] bool LoadText(const std::string& text, const std::string& fileName,
                              std::string& error);
  [[nodiscard]] bool LoadFile(const std::string& path, std::string& error);
  const Material* Find(const std::string& name) const;
  const Material& Default() const;
  void Add(Material m);
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, Material, std::less<>> materials_;
};

}  // namespace ka
