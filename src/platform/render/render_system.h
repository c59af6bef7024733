#pragma once
// The renderer of a world. Every frame (Render stage, Order 0) it moves the follow camera rigs,
// then, when a window is attached, builds the frame (visible renderers grouped for instancing,
// transparent ones sorted back to front, particles, labels) and draws it with OpenGL: a shadow
// pass, the scene with the sky, and the post pass. Headless, it only moves the rigs: no GL call.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/subsystem.h"
#include "platform/render/material.h"
#include "platform/render/mesh_library.h"

namespace ka {

class World;
class Camera;
class MeshRenderer;
class ParticleEffect;
class WorldText;
class WorldBar;
class FollowCameraRig;
class SceneObject;
class Window;
class GlRenderer;

struct RenderSettings {
  /// The shadows option: the directional light's shadow map is drawn only while this is on.
  bool shadows = true;
  /// Post pass (vignette, chromatic aberration).
  bool postEffects = true;
  /// World texts are drawn by the UI through its font atlas (every language), not as the
  /// renderer's own ASCII strokes. The UI system sets this while it exists.
  bool worldTextByUi = false;
  /// "auto" picks "high" (filtered shadows, 4x multisampling) on a real GPU and "low" (today's
  /// cheap path) on a software rasteriser, from the GL renderer string; "low" or "high" force it.
  std::string quality = "auto";
};

/// One instance of a mesh.
struct DrawInstance {
  Mat4 model;
  Color color;
  Color emission;
  float smoothness = 0.2f;
  bool unlit = false;
  bool receiveShadows = true;
};

/// Consecutive instances drawn with one call.
struct DrawBatch {
  int mesh = 0;
  ResolvedMaterial state;  ///< blend and depth state of the batch (transparent batches)
  bool castShadows = true;
  int first = 0, count = 0;  ///< range in FrameData::instances
};

struct ParticleVertex {
  Vec3 position;
  float size;
  Color color;
};

struct LabelQuad {
  Vec3 corners[4];  ///< world space, counter-clockwise from bottom-left
  Color color;
};

/// Everything one frame draws, built on the CPU.
struct FrameData {
  bool hasCamera = false;
  Vec3 cameraPosition;
  Quat cameraRotation;
  Mat4 view, projection, viewProjection;
  float fieldOfView = 60, nearPlane = 0.1f, farPlane = 500;
  float lensShift = 0;  ///< vertical, normalised device units (portrait windows look lower)
  bool skyClear = true;
  Color clearColor, skyTop, skyHorizon, skyBottom;

  bool hasLight = false;
  Vec3 lightDirection{0.3f, -1, 0.4f};  ///< towards which the light shines
  Color lightColor{1, 1, 1, 1};
  Color ambient{0.4f, 0.4f, 0.45f, 1};
  bool shadows = false;
  float shadowStrength = 0.65f;
  int shadowMapSize = 2048;
  Mat4 lightViewProjection;

  float vignette = 0, chromaticAberration = 0;
  Color vignetteColor{0, 0, 0, 1};

  std::vector<DrawInstance> instances;
  std::vector<DrawBatch> opaque;       ///< one batch per mesh and shading kind
  std::vector<DrawBatch> transparent;  ///< back to front; neighbours of one state are merged
  std::vector<ParticleVertex> particlesAdditive, particlesAlpha;
  std::vector<LabelQuad> labels;

  int renderersVisible = 0;
  int renderersCulled = 0;
  void Clear();
};

/// A sweep for the follow camera: what stops the camera between its target and its place.
struct CameraCastQuery {
  Vec3 origin;
  Vec3 direction;  ///< unit length
  float maxDistance = 0;
  float radius = 0;
  int layerMask = -1;
  const SceneObject* ignoreRoot = nullptr;   ///< colliders under this root never stop the camera
  const SceneObject* ignoreModel = nullptr;  ///< nor those under this one (the followed fighter)
  std::string ignoreTag;                     ///< nor colliders on objects with this tag
  bool ignoreMovingBodies = true;            ///< nor colliders that move with a body
};
/// Returns true with how far the sphere's centre travels along the sweep before it touches the
/// first blocking surface.
using CameraCast = std::function<bool(const CameraCastQuery&, float& hitDistance)>;

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;
  int particles = 0;
  double buildMs = 0, submitMs = 0;
};

class RenderSystem : public Subsystem {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;
  int Order() const override { return 0; }
  void Render(World& world) override;

  RenderSettings& settings() { return settings_; }
  /// The shadows option (the settings menu toggles it).
  void setShadowsEnabled(bool on) { settings_.shadows = on; }
  bool shadowsEnabled() const { return settings_.shadows; }

  MeshLibrary& meshes() { return meshes_; }
  /// The shared materials (assets/materials.json, loaded when the system is created).
  MaterialLibrary& materials() { return materials_; }

  /// The camera that draws: enabled Camera on the object tagged "MainCamera", else the first.
  /// A tagged camera, once found, stays the main one while it lives, is enabled and keeps the tag.
  Camera* MainCamera() const;

  /// Builds the frame for a drawable of that size (CPU only; also used by tests and benchmarks).
  void BuildFrame(FrameData& out, Vec2 drawableSize);

  /// The window whose GL context is current while Render runs (none when headless).
  void AttachWindow(Window* window);
  Window* window() const { return window_; }
  /// Whether frames are drawn on the high-quality path (known once the first frame was drawn).
  bool highQuality() const { return highQuality_; }
  /// Figures of the last drawn frame.
  const RenderStats& stats() const { return stats_; }

  /// The sweep the follow camera rigs use against walls (by default the physics world's, once a
  /// physics world exists; tests may install their own).
  void setCameraCast(CameraCast cast) { cameraCast_ = std::move(cast); }
  const CameraCast& cameraCast() const { return cameraCast_; }

  // --- components that draw or move with the frame register themselves while enabled ---
  void Track(MeshRenderer* r);
  void Untrack(MeshRenderer* r);
  void Track(ParticleEffect* p);
  void Untrack(ParticleEffect* p);
  void Track(WorldText* t);
  void Untrack(WorldText* t);
  void Track(WorldBar* b);
  void Untrack(WorldBar* b);
  void Track(FollowCameraRig* r);
  void Untrack(FollowCameraRig* r);

  /// The enabled world texts, in creation order (the UI draws them when worldTextByUi is set).
  const std::vector<WorldText*>& worldTexts() { return texts_.Sorted(); }

  /// Says once in the log that a renderer names an unknown mesh or material.
  void WarnOnce(const std::string& what);

 private:
  void UpdateRigs(World& world);
  void InstallPhysicsCameraCast();

  World& world_;
  RenderSettings settings_;
  MeshLibrary meshes_;
  MaterialLibrary materials_;
  Window* window_ = nullptr;
  std::unique_ptr<GlRenderer> gl_;
  bool highQuality_ = false;
  std::string appliedQuality_;
  FrameData frame_;
  RenderStats stats_;
  std::vector<std::string> warned_;
  CameraCast cameraCast_;
  // The world texts and the rigs ask for the main camera many times a frame; the scene is
  // searched only when the last one found no longer qualifies.
  mutable Ref<Camera> mainCamera_;
  template <class T>
  struct Tracked {
    std::vector<T*> items;
    bool dirty = false;
    void Add(T* t);
    void Remove(T* t);
    const std::vector<T*>& Sorted();
  };
  Tracked<MeshRenderer> renderers_;
  Tracked<ParticleEffect> particles_;
  Tracked<WorldText> texts_;
  Tracked<WorldBar> bars_;
  Tracked<FollowCameraRig> rigs_;
};

}  // namespace ka
