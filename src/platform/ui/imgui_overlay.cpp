/*
 * Turns a UiDrawList into Dear ImGui draw data and renders it when the GL backend was started.
 * Init creates the context, picks a font file, collects the code points of the translations and
 * bakes the atlas; until it has marked the overlay usable, Draw returns at once. Draw first scans
 * the text commands for new glyphs and larger sizes and rebuilds the atlas if needed, then opens
 * an ImGui frame and replays the commands in list order. The list's y grows upwards and ImGui's
 * downwards, so positions are flipped on the way.
 */
#include "platform/ui/imgui_overlay.h"
#include "platform/core/text_file.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <set>
#include <string_view>
#include <vector>

#include "backends/imgui_impl_opengl3.h"
#include "platform/ui/ui_draw.h"

namespace ka {

namespace {

// Glyphs are baked at the size of the largest text in use (within these bounds) and scaled for
// smaller ones: scaling down stays crisp, scaling up far blurs.
constexpr float kMinBakeSize = 40.0f;
constexpr float kMaxBakeSize = 72.0f;

/// Decodes UTF-8, calling `f` for each code point; malformed bytes are skipped.
template <class F>
void ForEachCodepoint(std::string_view s, F&& f) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned cp = 0;
    // The number of continuation bytes the lead byte announces; each adds six bits to cp. For E4
    // B8 AD the lead leaves 0x4, the next byte makes it 0x138 and the last 0x4E2D.
    int extra = 0;
    if (c < 0x80)
      cp = c;
    else if ((c & 0xE0) == 0xC0)
      cp = c & 0x1F, extra = 1;
    else if ((c & 0xF0) == 0xE0)
      cp = c & 0x0F, extra = 2;
    else if ((c & 0xF8) == 0xF0)
      cp = c & 0x07, extra = 3;
    else {
      // A continuation byte or an invalid lead where a character should start: step over this one
      // byte and try the next.
      ++i;
      continue;
    }
    if (i + static_cast<size_t>(extra) >= s.size() && extra > 0) break;  // cut short
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    i += 1 + static_cast<size_t>(extra);
    if (ok) f(cp);
  }
}

ImU32 ToImColor(const Color& c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f),
                                               std::clamp(c.b, 0.f, 1.f),
                                               std::clamp(c.a, 0.f, 1.f)));
}

}  // namespace

std::vector<std::string> UiFontCandidates() {
  return {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
          "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
          "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"};
}

// The error_code overload makes a path that cannot be examined count as no match instead of
// throwing.
std::string FindUiFont(const std::vector<std::string>& candidates) {
  std::error_code ec;
  for (const std::string& p : candidates)
    if (std::filesystem::is_regular_file(p, ec)) return p;
  return {};
}

struct ImGuiOverlay::Impl {
  ImGuiContext* ctx = nullptr;
  bool gl = false;
  bool glReady = false;
  bool usable = false;
  std::string fontPath;
  std::set<unsigned> glyphs;  ///< baked code points (besides the default ranges)
  // Set when the atlas no longer covers what is to be drawn: a new glyph or a larger bake size.
  bool dirty = false;
  float bakeSize = kMinBakeSize;
  // A member rather than a local because ImGui keeps the pointer given to AddFontFromFileTTF and
  // reads the ranges when the atlas is built.
  ImVector<ImWchar> ranges;
  ImFont* font = nullptr;
  int vertices = 0;
  // Scratch buffers, reused so that Draw need not allocate for each command. The pairs point into
  // the text of the command being drawn and mean nothing after it.
  std::vector<std::pair<const char*, const char*>> lines;
  std::vector<ImVec2> outline;

  // Starts from nothing each time. Clear destroys the ImFont objects, so the old pointer is
  // dropped first and a new one taken; without a font file, ImGui's built-in font takes its place.
  void BuildAtlas() {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    font = nullptr;
    if (!fontPath.empty()) {
      ImFontGlyphRangesBuilder b;
      b.AddRanges(io.Fonts->GetGlyphRangesCyrillic());  // Latin, Latin-1 and Cyrillic
      // ImWchar may be 16 bits wide. Without the check 0x1F600 would then be cut to 0xF600 and
      // bake an unrelated glyph.
      for (unsigned cp : glyphs)
        if (cp <= IM_UNICODE_CODEPOINT_MAX) b.AddChar(static_cast<ImWchar>(cp));
      ranges.clear();
      b.BuildRanges(&ranges);
      ImFontConfig cfg;
      // Without oversampling a glyph takes no more texture width than its own pixels, which counts
      // with a large glyph set.
      cfg.OversampleH = 1;
      cfg.OversampleV = 1;
      cfg.FontNo = 0;
      font = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), bakeSize, &cfg, ranges.Data);
    }
    if (!font) font = io.Fonts->AddFontDefault();
    io.Fonts->Build();
    dirty = false;
  }

  // Only records what is missing; the caller rebuilds. The insert reports whether the code point
  // is new, so showing the same text again does not mark the atlas dirty.
  void NoteGlyphs(std::string_view text) {
    ForEachCodepoint(text, [&](unsigned cp) {
      if (cp < 0x500) return;  // in the default ranges
      if (glyphs.insert(cp).second) dirty = true;
    });
  }
};

ImGuiOverlay::ImGuiOverlay() : impl_(std::make_unique<Impl>()) {}

// Both the backend shutdown and its data depend on the current ImGui context, so the context is
// made current first and destroyed last. If Init never ran there is nothing to release.
ImGuiOverlay::~ImGuiOverlay() {
  if (!impl_->ctx) return;
  ImGui::SetCurrentContext(impl_->ctx);
  if (impl_->glReady) ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(impl_->ctx);
}

bool ImGuiOverlay::usable() const {
  return impl_->usable;
}

int ImGuiOverlay::glyphCount() const {
  if (!impl_->font) return 0;
  return impl_->font->Glyphs.Size;
}

float ImGuiOverlay::fontBakeSize() const {
  return impl_->font ? impl_->font->FontSize : 0;
}

int ImGuiOverlay::vertexCount() const {
  return impl_->vertices;
}

bool ImGuiOverlay::Init(const std::string& assetsDir, std::string& error, bool withGl,
                        const std::vector<std::string>& fonts) {
  Impl& m = *impl_;
  m.ctx = ImGui::CreateContext();
  ImGui::SetCurrentContext(m.ctx);
  ImGuiIO& io = ImGui::GetIO();
  // With a null name ImGui neither loads nor saves its settings file in the working directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  bool ok = true;

  m.fontPath = FindUiFont(fonts);
  if (m.fontPath.empty()) {
    error = "no UI font found: install the Debian package fonts-wqy-microhei (looked for ";
    for (size_t i = 0; i < fonts.size(); ++i) error += (i ? ", " : "") + fonts[i];
    error += "); texts outside Latin will not show";
    ok = false;
  }
  // Every translation is scanned once so that switching language needs no rebuild.
  std::error_code ec;
  // A missing locale folder is not an error: its glyphs are then added when a label first shows
  // them. Files are scanned as raw text, without parsing the JSON.
  std::filesystem::path locale = std::filesystem::path(assetsDir) / "locale";
  if (std::filesystem::is_directory(locale, ec))
    for (auto& entry : std::filesystem::directory_iterator(locale, ec)) {
      if (entry.path().extension() != ".json") continue;
      if (auto text = ReadTextFile(entry.path().string())) m.NoteGlyphs(*text);
    }
  m.BuildAtlas();

  m.gl = withGl;
  if (withGl) {
    if (!ImGui_ImplOpenGL3_Init("#version 330")) {
      error = "the OpenGL 3 backend of Dear ImGui failed to start";
      m.usable = false;
      return false;
    }
    m.glReady = true;
  }
  m.usable = true;
  return ok;
}

void ImGuiOverlay::Draw(const UiDrawList& list) {
  Impl& m = *impl_;
  if (!m.usable) return;
  ImGui::SetCurrentContext(m.ctx);
  // Text gets a pass of its own because ImGui locks the atlas once a frame is open; glyphs and
  // sizes must be settled before NewFrame.
  float largest = 0;
  for (const UiDrawCmd& c : list.commands())
    if (c.kind == UiPrim::Text) {
      m.NoteGlyphs(list.TextOf(c));
      largest = std::max(largest, c.fontSize);
    }
  // The slack of a quarter avoids a rebuild for slightly larger text. From a bake size of 40, text
  // of 50 changes nothing, 51 rounds up to 56, and 100 would give 104 but is held at 72. The size
  // never shrinks again.
  if (largest > m.bakeSize * 1.25f && m.bakeSize < kMaxBakeSize) {
    m.bakeSize = std::min(kMaxBakeSize, std::ceil(largest / 8.0f) * 8.0f);
    m.dirty = true;
  }
  // Only a font file can supply further glyphs, so with the built-in font a rebuild would gain
  // nothing and the flag is just cleared below.
  if (m.dirty && !m.fontPath.empty()) {
    m.BuildAtlas();
    // The texture on the GPU still holds the old atlas; glyph coordinates from the new one would
    // point at the wrong places in it.
    if (m.glReady) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
  }
  m.dirty = false;

  ImGuiIO& io = ImGui::GetIO();
  Vec2 screen = list.screenSize();
  io.DisplaySize = ImVec2(std::max(1.0f, screen.x), std::max(1.0f, screen.y));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  // ImGui wants a positive time step. No ImGui widgets run here, so a constant is enough.
  io.DeltaTime = 1.0f / 60.0f;
  if (m.glReady) ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  // The foreground list covers the whole display and needs no ImGui window.
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  const float H = screen.y;
  // With H = 1080 the point (100, 80) becomes (100, 1000). The flip also swaps top and bottom, so
  // ImGui's upper-left corner of a rectangle is (min.x, max.y) here; that is why the rectangle
  // calls mix the two corners.
  auto P = [H](Vec2 v) { return ImVec2(v.x, H - v.y); };
  const UiRectPx full{{0, 0}, screen};

  for (const UiDrawCmd& c : list.commands()) {
    bool clipped = !(c.clip == full);
    if (clipped) {
      // An empty clip hides the command. Leaving before the push keeps each push paired with the
      // pop at the end of the loop.
      if (c.clip.width() <= 0 || c.clip.height() <= 0) continue;
      dl->PushClipRect(P({c.clip.min.x, c.clip.max.y}), P({c.clip.max.x, c.clip.min.y}), true);
    }
    ImU32 col = ToImColor(c.color);
    switch (c.kind) {
      case UiPrim::Rect:
        dl->AddRectFilled(P({c.a.x, c.b.y}), P({c.b.x, c.a.y}), col, c.rounding);
        break;
      case UiPrim::Circle:
        dl->AddCircleFilled(P(c.a), c.radius, col, 0);
        break;
      case UiPrim::Ring:
        dl->AddCircle(P(c.a), c.radius, col, 0, c.thickness);
        break;
      case UiPrim::Pie: {
        // Convex pieces of at most a quarter turn: ImGui fills convex paths only.
        float a = c.angle0;
        // List angles start at the top and run clockwise, while ImGui's start at the right, hence
        // the quarter turn taken off. A pie from 0 to three quarters of a turn becomes three
        // pieces; the small tolerance keeps rounding from adding a sliver as a fourth. An empty
        // range draws nothing.
        while (a < c.angle1 - 1e-4f) {
          float b = std::min(c.angle1, a + kPi / 2);
          dl->PathLineTo(P(c.a));
          dl->PathArcTo(P(c.a), c.radius, a - kPi / 2, b - kPi / 2, 0);
          dl->PathFillConvex(col);
          a = b;
        }
        break;
      }
      case UiPrim::Arc:
        dl->PathArcTo(P(c.a), c.radius, c.angle0 - kPi / 2, c.angle1 - kPi / 2, 0);
        dl->PathStroke(col, 0, c.thickness);
        break;
      case UiPrim::Triangle:
        dl->AddTriangleFilled(P(c.a), P(c.b), P(c.c), col);
        break;
      case UiPrim::Quad:
        dl->AddQuadFilled(P(c.a), P(c.b), P(c.c), P(c.d), col);
        break;
      case UiPrim::Line:
        dl->AddLine(P(c.a), P(c.b), col, c.thickness);
        break;
      case UiPrim::Fan: {
        // Filled without anti-aliasing, so the inner edges of the fan leave no seams; the outline
        // then smooths the outer edge.
        const Vec2* pts = list.points().data() + c.textBegin;
        // For a fan, textBegin and textEnd index the list's points, not its text.
        int n = static_cast<int>(c.textEnd - c.textBegin);
        ImDrawListFlags flags = dl->Flags;
        dl->Flags &= ~ImDrawListFlags_AntiAliasedFill;
        // Each triangle joins the centre to two neighbouring points, and the modulo closes the
        // ring: with n = 5 the last one uses points 4 and 0.
        for (int i = 0; i < n; ++i)
          dl->AddTriangleFilled(P(c.a), P(pts[i]), P(pts[(i + 1) % n]), col);
        // Restored so that the outline and the shapes after it are smoothed as before.
        dl->Flags = flags;
        m.outline.clear();
        for (int i = 0; i < n; ++i) m.outline.push_back(P(pts[i]));
        dl->AddPolyline(m.outline.data(), n, col, ImDrawFlags_Closed, 1.0f);
        break;
      }
      case UiPrim::Text: {
        std::string_view text = list.TextOf(c);
        const char* begin = text.data();
        const char* end = begin + text.size();
        // Word wrapping takes a factor relative to the baked size: text of 20 on a bake of 40
        // gives 0.5.
        float scale = c.fontSize / m.font->FontSize;
        float width = c.b.x - c.a.x;
        // Lines broken at newlines and, where a line is wider than the rectangle, at words.
        m.lines.clear();
        const char* s = begin;
        while (s < end) {
          const char* nl = std::find(s, end, '\n');
          // A rectangle without width turns wrapping off, and lines then end only at newlines.
          const char* e = width > 0 ? m.font->CalcWordWrapPositionA(scale, s, nl, width) : nl;
          if (e == s) e = s + 1;  // a glyph wider than the rectangle still shows
          m.lines.emplace_back(s, e);
          // Spaces at a break are dropped so that a wrapped line does not start with a gap, and
          // then one newline is stepped over. Spaces that follow a newline are kept, and a newline
          // at the very end adds no row.
          s = e;
          while (s < nl && *s == ' ') ++s;
          if (s == nl && nl < end) ++s;
        }
        // The alignment counts row by row from the upper left: 5 gives row 1 and column 2, the
        // right end of the middle row.
        int row = static_cast<int>(c.align) / 3, colAlign = static_cast<int>(c.align) % 3;
        float lineH = c.fontSize;
        float total = lineH * static_cast<float>(m.lines.size());
        float top = H - c.b.y;
        float boxH = c.b.y - c.a.y;
        // For a box 100 high with its top at 200 and two lines of 30, the middle row starts at 200
        // + (100 - 60) * 0.5 = 220.
        float y = row == 0 ? top : row == 1 ? top + (boxH - total) * 0.5f : top + boxH - total;
        for (auto& [ls, le] : m.lines) {
          ImVec2 sz = m.font->CalcTextSizeA(c.fontSize, FLT_MAX, 0, ls, le);
          float x = colAlign == 0   ? c.a.x
                    : colAlign == 1 ? c.a.x + (width - sz.x) * 0.5f
                                    : c.b.x - sz.x;
          // Whole pixel positions keep the glyph edges from blurring.
          dl->AddText(m.font, c.fontSize, ImVec2(std::round(x), std::round(y)), col, ls, le);
          y += lineH;
        }
        break;
      }
    }
    if (clipped) dl->PopClipRect();
  }
  // Closes the frame and builds the draw data. This runs without GL too, so vertexCount works
  // there as well.
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  m.vertices = data ? data->TotalVtxCount : 0;
  if (m.glReady && data) ImGui_ImplOpenGL3_RenderDrawData(data);
}

}  // namespace ka
