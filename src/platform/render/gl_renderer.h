#pragma once
// The OpenGL 3.3 core backend: turns a FrameData into GL calls. Needs a current context.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace ka {

struct FrameData;
struct RenderStats;
class MeshLibrary;

/// True for GL renderer strings of software rasterisers (Mesa's llvmpipe, softpipe and swrast,
/// SwiftShader): they get the cheap path, one shadow sample and no multisampling.
bool IsSoftwareRasteriser(std::string_view glRenderer);

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Compiles the shaders and makes the buffers; false with the reason in `error`.
  [[nodiscard]] bool Init(std::string& error);
  /// The GL_RENDERER string of the current context (after Init).
  const std::string& rendererName() const;
  /// Filtered shadows (percentage-closer, 3 x 3 bilinear taps) and 4x multisampling when true;
  /// one unfiltered shadow sample and no multisampling when false.
  void SetHighQuality(bool high);
  bool highQuality() const;
  /// Draws the frame into the default framebuffer of `drawable` pixels.
  void Draw(const FrameData& frame, const MeshLibrary& meshes, Vec2 drawable, RenderStats& stats);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ka
