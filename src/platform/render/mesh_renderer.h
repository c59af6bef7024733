#pragma once
// Draws one mesh on its object's transform with a shared material.
//
// Built-in meshes (object space, y up):
//   "box"      1 x 1 x 1 cube centred on the origin
//   "sphere"   diameter 1, centred
//   "capsule"  height 2 along y, diameter 1, centred
//   "cylinder" height 2 along y, diameter 1, centred
//   "plane"    10 x 10 in x/z facing +y
//   "quad"     1 x 1 in x/y facing -z (towards a viewer in front of it)
//   "cone"     height 1 along y (base at 0), base diameter 1
// plus any mesh registered with RenderSystem::meshes().Add(name, data).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/material.h"

namespace ka {

template <class T>
class TypeBuilder;

class MeshRenderer : public Component {
 public:
  std::string Mesh = "box";
  /// Shared material name (assets/materials.json).
  std::string Material = "Default";
  /// Tint multiplied with the material colour (or its "_Color" override).
  ka::Color Color{1, 1, 1, 1};
  bool CastShadows = true;
  bool ReceiveShadows = true;

  // --- shared material ---
  const std::string& sharedMaterial() const { return Material; }
  void setSharedMaterial(const std::string& name) { Material = name; }
  /// The shared material itself (Default when the name is unknown).
  const ka::Material& sharedMaterialData() const;

  // --- per-renderer overrides ---
  void SetColor(const std::string& name, ka::Color c);
  void SetFloat(const std::string& name, float v);
  void SetInt(const std::string& name, int v);
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = overrides_; }
  void SetPropertyBlock(const MaterialPropertyBlock& block) { overrides_ = block; }
  bool HasPropertyBlock() const { return !overrides_.isEmpty(); }
  const MaterialPropertyBlock& propertyBlock() const { return overrides_; }
  void ClearOverrides() { overrides_.Clear(); }

  /// What the shader gets: material, overrides and tint together.
  ResolvedMaterial Resolved() const;

  /// Object-space half extents of the mesh (for sorting and culling).
  Vec3 localHalfExtents() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }

  static void Reflect(TypeBuilder<MeshRenderer>& t);

 private:
  friend class RenderSystem;
  MaterialPropertyBlock overrides_;
  // Looked up again only when the name or the mesh library changes.
  mutable std::string cachedMesh_;
  mutable uint64_t cachedMeshVersion_ = 0;
  mutable int cachedMeshId_ = -1;
};

}  // namespace ka
