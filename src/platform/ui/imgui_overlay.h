#pragma once
// Draws a UiDrawList through Dear ImGui's draw lists and its OpenGL 3 backend. Only used in a
// window, inside the render stage (a GL context is current). The font atlas holds only the
// glyphs the game uses: every translation's text at start, and any new glyph a label shows later
// (the atlas is then rebuilt once).
#include <memory>
#include <string>
#include <vector>

namespace ka {

class UiDrawList;

/// Font files tried in order; the first is what the package fonts-wqy-microhei installs.
std::vector<std::string> UiFontCandidates();
/// The first candidate that exists, "" when none does.
std::string FindUiFont(const std::vector<std::string>& candidates = UiFontCandidates());

class ImGuiOverlay {
 public:
  ImGuiOverlay();
  ~ImGuiOverlay();
  ImGuiOverlay(const ImGuiOverlay&) = delete;
  ImGuiOverlay& operator=(const ImGuiOverlay&) = delete;

  /// Creates the ImGui context and, unless `withGl` is false, the GL backend. False with the
  /// reason in `error` when something is missing; usable() then tells whether drawing still
  /// works (a missing TTF falls back to ImGui's Latin-only font).
  bool Init(const std::string& assetsDir, std::string& error, bool withGl = true,
            const std::vector<std::string>& fonts = UiFontCandidates());
  bool usable() const;
  /// Builds ImGui's draw data for the list and, with GL, renders it.
  void Draw(const UiDrawList& list);
  /// Glyphs in the atlas (tests and benchmarks).
  int glyphCount() const;
  /// Pixel size the glyphs are baked at (grows with the largest text shown, up to a limit).
  float fontBakeSize() const;
  /// Vertices of the last frame's draw data.
  int vertexCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ka
