/*
 * Builds, in code and on the full type registry, a World that is ready to draw, and counts a
 * frame's draw calls from its FrameData alone. MakeRenderArena creates the render system before
 * any object, puts everything at fixed positions and steps the world for half a second before
 * handing it over, so a caller can fetch the RenderSystem and build frames at once. The caller
 * owns the returned world. DrawCallsOf makes no GL calls, so it also serves runs without a window.
 */
#pragma once
// The benchmark arena of the renderer: 8 fighters from the character models and 200 props, a
// camera, the sun with shadows, a post volume, a few particle effects and labels.
#include <memory>
#include <string>

#include "game_registry.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/post_effect_volume.h"
#include "platform/render/render_system.h"
#include "platform/render/world_label.h"

namespace ka::bench {

inline std::unique_ptr<World> MakeRenderArena() {
  auto registry = std::make_shared<Registry>();
  RegisterAllTypes(*registry);
  WorldOptions o;
  o.registry = registry;
  o.logToStderr = false;
  auto world = std::make_unique<World>(o);
  World& w = *world;
  w.ensureSystem<RenderSystem>();

  auto& cam = w.CreateObject("Main Camera");
  cam.setTag("MainCamera");
  cam.setPosition({0, 9, -22});
  cam.setEulerAngles({22, 0, 0});
  cam.AddComponent<Camera>();
  auto& sun = w.CreateObject("Sun");
  sun.setEulerAngles({50, 35, 0});
  sun.AddComponent<DirectionalLight>();
  w.CreateObject("Post").AddComponent<PostEffectVolume>();

  auto prop = [&](const std::string& name, Vec3 p, Vec3 s, const char* mesh, const char* mat,
                  Color c) {
    auto& obj = w.CreateObject(name);
    obj.setPosition(p);
    obj.setLocalScale(s);
    auto* r = obj.AddComponent<MeshRenderer>();
    r->Mesh = mesh;
    r->Material = mat;
    r->Color = c;
  };
  prop("Floor", {0, 0, 0}, {6, 1, 6}, "plane", "Ground", {1, 1, 1, 1});
  const char* meshes[] = {"box", "cylinder", "sphere", "box"};
  const char* mats[] = {"Wood", "Metal", "Plastic", "Stone"};
  // Twenty columns 2.5 apart and ten rows 3 apart: i = 45 is column 5 of row 2, so x = 12.5 - 24 =
  // -11.5 and z = 6 - 6 = 0.
  for (int i = 0; i < 200; ++i) {
    float x = static_cast<float>(i % 20) * 2.5f - 24;
    float z = static_cast<float>(i / 20) * 3.0f - 6;
    Color c{0.3f + 0.07f * static_cast<float>(i % 10), 0.5f,
            0.8f - 0.05f * static_cast<float>(i % 7), 1};
    // Indices 0, 25 and so on up to 175 become glass: 8 panes, leaving 192 props that share four
    // fixed mesh and material pairs.
    if (i % 25 == 0) {
      prop("Glass " + std::to_string(i), {x, 1, z}, {2, 2, 0.2f}, "box", "WallSeeThrough", c);
    } else {
      prop("Prop " + std::to_string(i), {x, 0.5f, z}, {1, 1, 1}, meshes[i % 4], mats[i % 4], c);
    }
  }
  const char* chars[] = {"brawler", "ninja",  "robot", "viking",
                         "chef",    "cowboy", "punk",  "wrestler"};
  for (int i = 0; i < 8; ++i) {
    SceneObject* f =
        w.scenes().Spawn("characters/" + std::string(chars[i]),
                         {static_cast<float>(i) * 1.6f - 5.6f, 0, -8}, Quat::Euler(0, 180, 0));
    // A model that does not spawn is skipped without an error, so the arena can hold fewer than
    // eight fighters.
    if (!f) continue;
    auto& bar = w.CreateObject("Bar", f);
    bar.setLocalPosition({0, 2.1f, 0});
    bar.AddComponent<WorldBar>();
  }
  auto& fx = w.CreateObject("Portal");
  fx.setPosition({-3, 0.1f, -10});
  auto* p = fx.AddComponent<ParticleEffect>();
  p->Preset = "Portal";
  p->Loop = true;
  p->Play();
  auto& dust = w.CreateObject("Dust");
  dust.setPosition({3, 0.1f, -10});
  auto* d = dust.AddComponent<ParticleEffect>();
  d->Preset = "RunDust";
  d->Play();
  auto& title = w.CreateObject("Title");
  title.setPosition({0, 4, -6});
  title.AddComponent<WorldText>()->Text = "KNOCKABOUT";
  for (int i = 0; i < 30; ++i) w.Step(1.0f / 60.0f);
  return world;
}

/// Draw calls the frame will make: sky, shadow casters, opaque, transparent, particles, labels,
/// post pass.
inline int DrawCallsOf(const FrameData& f) {
  int n = f.skyClear ? 1 : 0;
  // An opaque batch that casts shadows costs a second call. Sky, 10 such batches with shadows on,
  // 8 transparent entries and labels give 1 + 20 + 8 + 1 = 30.
  for (auto& b : f.opaque) n += 1 + (f.shadows && b.castShadows ? 1 : 0);
  n += static_cast<int>(f.transparent.size());
  n += f.particlesAdditive.empty() ? 0 : 1;
  n += f.particlesAlpha.empty() ? 0 : 1;
  n += f.labels.empty() ? 0 : 1;
  n += (f.vignette > 0 || f.chromaticAberration > 0) ? 1 : 0;
  return n;
}

}  // namespace ka::bench
