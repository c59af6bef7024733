/*
 * Turns the world's enabled render components into one FrameData per frame and hands it to the GL
 * renderer. Components register through Track and Untrack, and the tracked lists are walked in
 * creation order. Render first moves the camera rigs, then BuildFrame resolves camera, light and
 * post effects, culls and batches the meshes, and collects particles and labels; only then is the
 * frame drawn. The GL renderer is created on the first frame that has a window, and without a
 * window or in headless mode only the rigs run.
 */
#include "platform/render/render_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/follow_camera_rig.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/label_text.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/post_effect_volume.h"
#include "platform/render/render_math.h"
#include "platform/render/window.h"
#include "platform/render/world_label.h"

namespace ka {

// frame_ is reused between frames, so whatever BuildFrame appends to, counts up or sets only on
// some paths has to be reset here.
void FrameData::Clear() {
  instances.clear();
  opaque.clear();
  transparent.clear();
  particlesAdditive.clear();
  particlesAlpha.clear();
  labels.clear();
  renderersVisible = renderersCulled = 0;
  hasCamera = hasLight = shadows = false;
  vignette = chromaticAberration = 0;
}

template <class T>
void RenderSystem::Tracked<T>::Add(T* t) {
  // A component may register twice, for instance through the constructor's scan and its own
  // OnEnable; a second entry would draw it twice.
  if (std::find(items.begin(), items.end(), t) != items.end()) return;
  items.push_back(t);
  dirty = true;
}
template <class T>
void RenderSystem::Tracked<T>::Remove(T* t) {
  // Erasing keeps the remaining order, so the list need not be marked dirty.
  std::erase(items, t);
}
// Sorts only after an Add. The reference is to the live list, so a loop that may enable or disable
// components must walk a copy, as UpdateRigs does.
template <class T>
const std::vector<T*>& RenderSystem::Tracked<T>::Sorted() {
  // Creation order keeps draw order (and so ties in the transparent sort) stable between runs.
  if (dirty) {
    std::stable_sort(items.begin(), items.end(),
                     [](T* a, T* b) { return a->object().serial() < b->object().serial(); });
    dirty = false;
  }
  return items;
}

RenderSystem::RenderSystem(World& world) : world_(world) {
  std::string error;
  std::string path = world.assetsDir() + "/materials.json";
  // A failed load is logged and not fatal; renderers then fall back to the Default material.
  if (!materials_.LoadFile(path, error)) world.log().Write(error + "; only Default is available");
  // Components enabled before this system existed register now.
  for (auto* r : world.FindComponents<MeshRenderer>())
    if (r->isActiveAndEnabled()) renderers_.Add(r);
  for (auto* p : world.FindComponents<ParticleEffect>())
    if (p->isActiveAndEnabled()) particles_.Add(p);
  for (auto* t : world.FindComponents<WorldText>())
    if (t->isActiveAndEnabled()) texts_.Add(t);
  for (auto* b : world.FindComponents<WorldBar>())
    if (b->isActiveAndEnabled()) bars_.Add(b);
  for (auto* r : world.FindComponents<FollowCameraRig>())
    if (r->isActiveAndEnabled()) rigs_.Add(r);
  InstallPhysicsCameraCast();
}

// Defined here, where gl_renderer.h is included, because deleting the object owned by gl_ needs
// the complete type.
RenderSystem::~RenderSystem() = default;

void RenderSystem::Track(MeshRenderer* r) {
  renderers_.Add(r);
}
void RenderSystem::Untrack(MeshRenderer* r) {
  renderers_.Remove(r);
}
void RenderSystem::Track(ParticleEffect* p) {
  particles_.Add(p);
}
void RenderSystem::Untrack(ParticleEffect* p) {
  particles_.Remove(p);
}
void RenderSystem::Track(WorldText* t) {
  texts_.Add(t);
}
void RenderSystem::Untrack(WorldText* t) {
  texts_.Remove(t);
}
void RenderSystem::Track(WorldBar* b) {
  bars_.Add(b);
}
void RenderSystem::Untrack(WorldBar* b) {
  bars_.Remove(b);
}
void RenderSystem::Track(FollowCameraRig* r) {
  rigs_.Add(r);
}
void RenderSystem::Untrack(FollowCameraRig* r) {
  rigs_.Remove(r);
}

// BuildFrame meets the same bad name every frame, so each distinct message is logged once. The
// text is the key: the same fault on another object path is logged separately.
void RenderSystem::WarnOnce(const std::string& what) {
  if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
  warned_.push_back(what);
  world_.log().Write(what);
}

// Passing null destroys the GL renderer, and the next attached window gets a new one in Render.
void RenderSystem::AttachWindow(Window* window) {
  window_ = window;
  if (!window) gl_.reset();
}

// Reuses the cached camera while it is enabled and still tagged, otherwise searches the tagged
// objects again. The untagged fallback is not cached, so a tagged camera takes over as soon as one
// is enabled.
Camera* RenderSystem::MainCamera() const {
  if (Camera* c = mainCamera_.get())
    if (c->isActiveAndEnabled() && c->object().CompareTag("MainCamera")) return c;
  mainCamera_.reset();
  for (SceneObject* o : world_.FindAllWithTag("MainCamera"))
    if (auto* c = o->GetComponent<Camera>())
      if (c->isActiveAndEnabled()) {
        mainCamera_ = c;
        return c;
      }
  return world_.FindComponent<Camera>();
}

void RenderSystem::UpdateRigs(World& world) {
  float dt = world.time().deltaTime;
  // A rig may be switched off by another rig's camera move; copy first.
  std::vector<FollowCameraRig*> rigs = rigs_.Sorted();
  for (auto* r : rigs)
    if (r->isActiveAndEnabled()) r->UpdateRig(dt);
}

// Rigs move before the early return, so cameras behave the same in headless runs, and before
// BuildFrame, so the frame uses this frame's camera pose.
void RenderSystem::Render(World& world) {
  UpdateRigs(world);
  if (world.app().headless || !window_) return;
  Vec2 size = window_->drawableSize();
  auto t0 = std::chrono::steady_clock::now();
  BuildFrame(frame_, size);
  auto t1 = std::chrono::steady_clock::now();
  if (!gl_) {
    gl_ = std::make_unique<GlRenderer>();
    std::string error;
    if (!gl_->Init(error)) {
      world.log().Write("renderer: " + error);
      gl_.reset();
      window_ = nullptr;  // draw nothing more rather than fail every frame
      return;
    }
    // Forgets the applied setting so that the block below configures the new renderer too.
    appliedQuality_.clear();
  }
  if (appliedQuality_ != settings_.quality) {
    appliedQuality_ = settings_.quality;
    bool software = IsSoftwareRasteriser(gl_->rendererName());
    // "high" and "low" are obeyed as they stand; other values, such as "auto", pick high quality
    // unless the rasteriser is software.
    highQuality_ = settings_.quality == "high" || (settings_.quality != "low" && !software);
    gl_->SetHighQuality(highQuality_);
    world.log().Write("Renderer: " + gl_->rendererName() + "; " +
                      (highQuality_ ? "filtered shadows and 4x multisampling"
                                    : "the cheap path (one shadow sample, no multisampling)") +
                      (settings_.quality == "auto"
                           ? (software ? " for a software rasteriser" : " for a GPU")
                           : " as the setting asks"));
  }
  RenderStats s;
  gl_->Draw(frame_, meshes_, size, s);
  auto t2 = std::chrono::steady_clock::now();
  s.buildMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
  // Counted from the end of BuildFrame, so the first frame's figure also includes creating the
  // renderer.
  s.submitMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
  stats_ = s;
}

namespace {

// Holds a transparent draw until all of them can be sorted. BuildFrame fills it by position, so
// the member order matters.
struct TransparentItem {
  float depth;
  uint64_t serial;
  int mesh;
  ResolvedMaterial state;
  bool castShadows;
  DrawInstance inst;
};

// Compares only what is fixed for a whole batch. Colour, emission, smoothness and the unlit flag
// travel in DrawInstance and may differ within one.
bool SameState(const ResolvedMaterial& a, const ResolvedMaterial& b) {
  return a.srcBlend == b.srcBlend && a.dstBlend == b.dstBlend && a.zWrite == b.zWrite;
}

}  // namespace

// Fills f in dependency order: the camera gives the view frustum, the light gives the shadow
// frustum, and both must exist before meshes are culled. Instances are stored in one array that
// the batches index by first and count.
void RenderSystem::BuildFrame(FrameData& f, Vec2 size) {
  f.Clear();
  float aspect = size.y > 0 ? size.x / size.y : 16.0f / 9.0f;

  Camera* cam = MainCamera();
  if (cam) {
    f.hasCamera = true;
    f.cameraPosition = cam->object().position();
    f.cameraRotation = cam->object().rotation();
    f.fieldOfView = cam->VerticalFieldOfView(aspect);
    f.nearPlane = std::max(0.001f, cam->Near);
    // Keeps the range positive for the projection: Near 0 and Far 0 become 0.001 and 0.011.
    f.farPlane = std::max(f.nearPlane + 0.01f, cam->Far);
    f.skyClear = cam->ClearMode != "Color";
    f.clearColor = cam->ClearColor;
    f.skyTop = cam->SkyTop;
    f.skyHorizon = cam->SkyHorizon;
    f.skyBottom = cam->SkyBottom;
  } else {
    f.cameraPosition = {0, 2, -10};
    f.cameraRotation = Quat::Identity();
    f.skyClear = false;
    f.clearColor = {0.05f, 0.05f, 0.06f, 1};
  }
  f.view = render::LookView(f.cameraPosition, f.cameraRotation);
  f.projection = render::Perspective(f.fieldOfView, aspect, f.nearPlane, f.farPlane);
  f.lensShift = cam ? cam->LensShift(aspect) : 0.0f;
  // This term is multiplied by view z and then divided by w = -z, so every point moves up by the
  // same amount whatever its depth. A shift of 0.2 is a tenth of the screen height, as that axis
  // spans 2. It must be set before viewProjection is formed so that culling sees the shifted view.
  f.projection.m[2][1] = -f.lensShift;
  f.viewProjection = f.projection * f.view;
  Vec3 camFwd = f.cameraRotation * Vec3::Forward();
  Vec3 camRight = f.cameraRotation * Vec3::Right();
  Vec3 camUp = f.cameraRotation * Vec3::Up();
  render::Frustum camFrustum = render::FrustumOf(f.viewProjection);

  DirectionalLight* light = world_.FindComponent<DirectionalLight>();
  render::Frustum shadowFrustum;
  if (light) {
    f.hasLight = true;
    Vec3 d = light->object().forward().Normalized();
    // A direction that did not normalise to about unit length falls back to straight down.
    if (d.SqrLength() < 0.5f) d = {0, -1, 0};
    f.lightDirection = d;
    f.lightColor = {light->Color.r * light->Intensity, light->Color.g * light->Intensity,
                    light->Color.b * light->Intensity, 1};
    f.ambient = light->Ambient;
    f.shadows = settings_.shadows && light->Shadows;
    f.shadowStrength = math::Clamp01(light->ShadowStrength);
    f.shadowMapSize = std::clamp(light->ShadowMapSize, 256, 4096);
    if (f.shadows) {
      float half = std::max(1.0f, light->ShadowDistance);
      // Pushes the shadow area ahead of the camera, where it is seen. With half 50 the focus lies
      // 30 ahead, so under a light square to the view it covers about 20 behind to 80 in front.
      Vec3 focus = f.cameraPosition + camFwd * (half * 0.6f);
      // For a nearly vertical light, Up would be almost parallel to the direction and leave the
      // rotation undefined, so Forward serves as the reference.
      Quat lr = Quat::LookRotation(d, std::fabs(d.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
      // Snap the focus to whole shadow texels so the shadows do not shimmer as the camera moves.
      float texel = 2 * half / static_cast<float>(f.shadowMapSize);
      Vec3 lx = lr * Vec3::Right(), ly = lr * Vec3::Up();
      // With half 50 and a 2048 map a texel is about 0.0488, so a coordinate of 1.0 snaps down to
      // 20 texels, about 0.977. Only the two axes across the light are snapped; depth along it
      // does not move texels.
      float fx = std::floor(Dot(focus, lx) / texel) * texel;
      float fy = std::floor(Dot(focus, ly) / texel) * texel;
      focus = focus + lx * (fx - Dot(focus, lx)) + ly * (fy - Dot(focus, ly));
      float depth = 150;
      // The light's eye sits 75 units back from the focus, which puts the focus in the middle of
      // the 150-unit depth range.
      Mat4 lv = render::LookView(focus - d * (depth * 0.5f), lr);
      Mat4 lp = render::Orthographic(-half, half, -half, half, 0.1f, depth);
      f.lightViewProjection = lp * lv;
      shadowFrustum = render::FrustumOf(f.lightViewProjection);
    }
  }

  // The first enabled volume decides and the loop ends there, even when post effects are switched
  // off; the intensities then keep the zeros from Clear.
  for (auto* v : world_.FindComponents<PostEffectVolume>()) {
    if (!v->isActiveAndEnabled()) continue;
    if (settings_.postEffects) {
      f.vignette = v->effectiveVignette();
      f.chromaticAberration = v->effectiveChromaticAberration();
      f.vignetteColor = v->VignetteColor;
    }
    break;
  }

  // --- mesh renderers ---
  struct Bucket {
    int mesh;
    bool castShadows;
    std::vector<DrawInstance> items;
  };
  // Opaque instances are gathered per mesh and shadow flag so that each group can become one
  // batch. Buckets keep the order in which their first renderer appeared.
  std::vector<Bucket> buckets;
  std::vector<TransparentItem> transparent;
  // Fighters a follow camera has come close to are drawn see-through instead of being clipped.
  std::vector<std::pair<const SceneObject*, float>> fades;
  for (FollowCameraRig* rig : rigs_.Sorted())
    if (rig->isActiveAndEnabled() && rig->FadeModel && rig->modelAlpha() < 0.999f)
      fades.emplace_back(rig->FadeModel.get(), rig->modelAlpha());
  // The alpha of the first fading model that is this object or an ancestor of it, or 1 when none
  // matches.
  auto fadeOf = [&](const SceneObject& o) {
    for (auto& [root, alpha] : fades)
      if (&o == root || o.IsChildOf(*root)) return alpha;
    return 1.0f;
  };
  for (MeshRenderer* r : renderers_.Sorted()) {
    if (!r->isActiveAndEnabled()) continue;
    // A failed lookup is cached as -1 as well, so an unknown mesh costs no search each frame and
    // is tried again when its name or the library version changes.
    if (r->cachedMesh_ != r->Mesh || r->cachedMeshVersion_ != meshes_.version()) {
      r->cachedMesh_ = r->Mesh;
      r->cachedMeshVersion_ = meshes_.version();
      r->cachedMeshId_ = meshes_.Find(r->Mesh);
      if (r->cachedMeshId_ < 0)
        WarnOnce(r->object().path() + ": MeshRenderer: Mesh: unknown mesh \"" + r->Mesh + "\"");
    }
    if (r->cachedMeshId_ < 0) continue;
    if (!materials_.Find(r->Material))
      WarnOnce(r->object().path() + ": MeshRenderer: Material: unknown material \"" + r->Material +
               "\"; drawn with Default");
    const SceneObject& o = r->object();
    Vec3 centre = o.position();
    Vec3 scale = o.lossyScale();
    // The scaled half diagonal bounds the mesh at any rotation: a unit box at scale 2 has half
    // extents of 1 and a radius of about 1.73. Absolute values keep mirrored objects from
    // shrinking it.
    float radius =
        Scale(r->localHalfExtents(), {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)})
            .Length();
    ResolvedMaterial rm = r->Resolved();
    if (!fades.empty()) {
      if (float alpha = fadeOf(o); alpha < 1) {
        // An already transparent material is dimmed but keeps its own blend state. Marking an
        // opaque one transparent here, before the shadow test, also stops it from casting.
        rm.color.a *= alpha;
        if (!rm.transparent) {
          rm.transparent = true;
          rm.srcBlend = BlendFactor::SrcAlpha;
          rm.dstBlend = BlendFactor::OneMinusSrcAlpha;
          // Depth writes stay on so the faded model's own parts still hide each other.
          rm.zWrite = true;
        }
      }
    }
    bool inView = camFrustum.SphereVisible(centre, radius);
    // An object outside the view may still throw a shadow into it, so it is kept when the shadow
    // frustum contains it.
    bool casts = f.shadows && r->CastShadows && !rm.transparent &&
                 shadowFrustum.SphereVisible(centre, radius);
    if (!inView && !casts) {
      f.renderersCulled++;
      continue;
    }
    f.renderersVisible++;
    DrawInstance inst;
    inst.model = o.localToWorld();
    inst.color = rm.color;
    inst.emission = rm.emission;
    inst.smoothness = rm.smoothness;
    inst.unlit = rm.unlit;
    inst.receiveShadows = r->ReceiveShadows;
    if (rm.transparent) {
      if (!inView) continue;
      // Depth is measured along the view direction, not as straight distance, so objects on a
      // plane facing the camera tie and fall back to the serial.
      transparent.push_back(
          {Dot(centre - f.cameraPosition, camFwd), o.serial(), r->cachedMeshId_, rm, false, inst});
      continue;
    }
    bool castShadows = r->CastShadows;
    auto it = std::find_if(buckets.begin(), buckets.end(), [&](const Bucket& b) {
      return b.mesh == r->cachedMeshId_ && b.castShadows == castShadows;
    });
    if (it == buckets.end()) {
      buckets.push_back({r->cachedMeshId_, castShadows, {}});
      it = buckets.end() - 1;
    }
    it->items.push_back(inst);
  }
  // Flattens the buckets into the shared array: three boxes and two spheres become ranges (first
  // 0, count 3) and (first 3, count 2).
  for (auto& b : buckets) {
    DrawBatch batch;
    batch.mesh = b.mesh;
    batch.castShadows = b.castShadows;
    batch.first = static_cast<int>(f.instances.size());
    batch.count = static_cast<int>(b.items.size());
    f.instances.insert(f.instances.end(), b.items.begin(), b.items.end());
    f.opaque.push_back(batch);
  }
  // Far to near; equal depths keep creation order so nothing flickers between frames.
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const TransparentItem& a, const TransparentItem& b) {
                     if (a.depth != b.depth) return a.depth > b.depth;
                     return a.serial < b.serial;
                   });
  // Joins an item only to the batch just before it, since reaching further back would break the
  // far-to-near order. Meshes A, A, B, A with equal state give three batches of 2, 1 and 1.
  for (auto& t : transparent) {
    if (!f.transparent.empty()) {
      DrawBatch& last = f.transparent.back();
      if (last.mesh == t.mesh && SameState(last.state, t.state) &&
          last.first + last.count == static_cast<int>(f.instances.size())) {
        f.instances.push_back(t.inst);
        last.count++;
        continue;
      }
    }
    DrawBatch batch;
    batch.mesh = t.mesh;
    batch.state = t.state;
    batch.castShadows = false;
    batch.first = static_cast<int>(f.instances.size());
    batch.count = 1;
    f.instances.push_back(t.inst);
    f.transparent.push_back(batch);
  }

  // --- particles ---
  for (ParticleEffect* p : particles_.Sorted()) {
    if (!p->isActiveAndEnabled() || p->particles().empty()) continue;
    // Additive and alpha-blended particles need different blend states, so they go to separate
    // lists.
    auto& out = p->settings().additive ? f.particlesAdditive : f.particlesAlpha;
    for (const Particle& q : p->particles()) {
      if (!camFrustum.SphereVisible(q.position, q.size)) continue;
      out.push_back({q.position, q.size, q.color});
    }
  }

  // --- labels ---
  auto basis = [&](const SceneObject& o, bool face, Vec3& right, Vec3& up) {
    if (face) {
      right = camRight;
      up = camUp;
      return;
    }
    right = o.right();
    up = o.up();
    // Readable from whichever side the camera sees it.
    if (Dot(right, camRight) < 0) right = -right;
  };
  for (WorldBar* b : bars_.Sorted()) {
    if (!b->isActiveAndEnabled()) continue;
    const SceneObject& o = b->object();
    if (!camFrustum.SphereVisible(o.position(), b->Width)) continue;
    Vec3 right, up;
    basis(o, b->FaceCamera, right, up);
    float w = std::max(0.0f, b->Width), h = std::max(0.0f, b->Height);
    Vec3 c = o.position();
    // The bar is centred on the object; both quads are laid out rightwards and upwards from this
    // lower left corner.
    Vec3 bl = c - right * (w * 0.5f) - up * (h * 0.5f);
    auto quad = [&](Vec3 origin, float qw, float qh, Color col) {
      LabelQuad q;
      q.corners[0] = origin;
      q.corners[1] = origin + right * qw;
      q.corners[2] = origin + right * qw + up * qh;
      q.corners[3] = origin + up * qh;
      q.color = col;
      f.labels.push_back(q);
    };
    // The background is appended before the fill, so the fill follows it in f.labels.
    quad(bl, w, h, b->BackColor);
    // NaN and infinite values count as an empty bar, and an empty bar gets no fill quad.
    float v = math::Clamp01(std::isfinite(b->Value) ? b->Value : 0.0f);
    // The margin follows the height on all sides: width 1, height 0.2 and value 0.5 give an inset
    // of 0.03 and a fill 0.47 wide and 0.14 high.
    float inset = h * 0.15f;
    if (v > 0)
      quad(bl + right * inset + up * inset, (w - 2 * inset) * v, h - 2 * inset, b->FillColor);
  }
  for (WorldText* t : texts_.Sorted()) {
    if (settings_.worldTextByUi) break;
    if (!t->isActiveAndEnabled() || t->Text.empty()) continue;
    const SceneObject& o = t->object();
    // A rough bound that treats each element of the string as Size wide: 8 of them at size 0.5
    // give a radius of 4.
    if (!camFrustum.SphereVisible(o.position(), t->Size * static_cast<float>(t->Text.size())))
      continue;
    Vec3 right, up;
    basis(o, t->FaceCamera, right, up);
    AppendLabelText(t->Text, o.position(), right, up, std::max(0.0f, t->Size), t->Color, t->Outline,
                    f.labels);
  }
}

}  // namespace ka
