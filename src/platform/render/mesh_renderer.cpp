/*
 * Ties a renderer component to the world's RenderSystem, which tracks it while it is enabled. Mesh
 * and material are held as names and looked up on each query, so a replaced library entry shows up
 * without further calls. Queries still answer in a world without a RenderSystem, from built-in
 * values.
 */
#include "platform/render/mesh_renderer.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/render/render_system.h"

namespace ka {

namespace {
// Static, so the returned reference outlives the call.
const ka::Material& FallbackMaterial() {
  static const ka::Material kFallback{};
  return kFallback;
}
}  // namespace

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Field("Mesh", &MeshRenderer::Mesh)
      .Field("Material", &MeshRenderer::Material)
      .Field("Color", &MeshRenderer::Color)
      .Field("CastShadows", &MeshRenderer::CastShadows)
      .Field("ReceiveShadows", &MeshRenderer::ReceiveShadows);
}

// Without a RenderSystem the result is plain white; with one, an unknown name gives the library's
// "Default".
const ka::Material& MeshRenderer::sharedMaterialData() const {
  auto* rs = world().system<RenderSystem>();
  if (!rs) return FallbackMaterial();
  if (const ka::Material* m = rs->materials().Find(Material)) return *m;
  return rs->materials().Default();
}

// Affects this renderer only; the shared material stays unchanged.
void MeshRenderer::SetColor(const std::string& name, ka::Color c) {
  overrides_.SetColor(name, c);
}
void MeshRenderer::SetFloat(const std::string& name, float v) {
  overrides_.SetFloat(name, v);
}
void MeshRenderer::SetInt(const std::string& name, int v) {
  overrides_.SetInt(name, v);
}

ResolvedMaterial MeshRenderer::Resolved() const {
  return Resolve(sharedMaterialData(), overrides_.isEmpty() ? nullptr : &overrides_, Color);
}

Vec3 MeshRenderer::localHalfExtents() const {
  // These sizes repeat those in meshgen and must change with them.
  if (Mesh == "box" || Mesh == "sphere") return {0.5f, 0.5f, 0.5f};
  if (Mesh == "capsule" || Mesh == "cylinder" || Mesh == "cone") return {0.5f, 1, 0.5f};
  if (Mesh == "plane") return {5, 0.01f, 5};
  if (Mesh == "quad") return {0.5f, 0.5f, 0.01f};
  if (auto* rs = world().system<RenderSystem>()) {
    int id = rs->meshes().Find(Mesh);
    if (id >= 0) {
      const MeshData& d = rs->meshes().Get(id);
      // For x from 1 to 3, c = 2 and h = 1 give 3, the farthest reach from the origin.
      Vec3 c = (d.boundsMin + d.boundsMax) * 0.5f;
      Vec3 h = (d.boundsMax - d.boundsMin) * 0.5f;
      // Extents about the origin, since the transform places the origin.
      return {std::fabs(c.x) + h.x, std::fabs(c.y) + h.y, std::fabs(c.z) + h.z};
    }
  }
  return {0.5f, 0.5f, 0.5f};
}

void MeshRenderer::OnEnable() {
  if (auto* rs = world().system<RenderSystem>()) rs->Track(this);
}
void MeshRenderer::OnDisable() {
  if (auto* rs = world().system<RenderSystem>()) rs->Untrack(this);
}

}  // namespace ka
