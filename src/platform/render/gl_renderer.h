#pragma once
// The OpenGL 3.3 core backend: turns a FrameData into GL calls. Needs a current context.
#include <memory>
#include <string>

#include "platform/core/math.h"

namespace ka {

struct FrameData;
struct RenderStats;
class MeshLibrary;

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Compiles the shaders and makes the buffers; false with the reason in `error`.
  [[nodiscard]] bool Init(std::string& error);
  /// Draws the frame into the default framebuffer of `drawable` pixels.
  void Draw(const FrameData& frame, const MeshLibrary& meshes, Vec2 drawable, RenderStats& stats);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ka
