#include <gtest/gtest.h>

#include "platform/locale/localisation_service.h"
#include "platform/ui/imgui_overlay.h"
#include "platform/ui/text.h"
#include "ui_test_support.h"

namespace ka::testing {
namespace {

TEST(Text, LocalisedLabelFollowsTheLanguageWhileEnabled) {
  UiWorld w;
  auto& loc = w->ensureSystem<LocalisationService>();
  loc.Set(Language::English);
  // The checks below only tell languages apart if the translations differ.
  ASSERT_NE(loc.Text(TextId::Play, Language::English), loc.Text(TextId::Play, Language::Russian));
  ASSERT_NE(loc.Text(TextId::Play, Language::Russian), loc.Text(TextId::Play, Language::Japanese));
  ASSERT_NE(loc.Text(TextId::Settings, Language::Japanese),
            loc.Text(TextId::Play, Language::Japanese));
  w.Load(CanvasJson(R"({"name": "PlayLabel", "components": [)" + RectJson(0, 0, 200, 50) +
                    R"(, {"type": "Text", "Text": "placeholder", "TextId": "Play"}]},
                       {"name": "Fixed", "components": [)" +
                    RectJson(0, 100, 200, 50) + R"(, {"type": "Text", "Text": "v1.0"}]})"));
  auto* label = w.Get("Canvas/PlayLabel").GetComponent<Text>();
  auto* fixed = w.Get("Canvas/Fixed").GetComponent<Text>();
  EXPECT_EQ(label->text(), loc.Text(TextId::Play, Language::English));

  loc.Set(Language::Russian);
  EXPECT_EQ(label->text(), loc.Text(TextId::Play, Language::Russian));
  EXPECT_EQ(fixed->text(), "v1.0");

  // Switched off it misses changes, and catches up when switched on again.
  w.Get("Canvas/PlayLabel").SetActive(false);
  loc.Set(Language::Japanese);
  EXPECT_EQ(label->text(), loc.Text(TextId::Play, Language::Russian));
  w.Get("Canvas/PlayLabel").SetActive(true);
  EXPECT_EQ(label->text(), loc.Text(TextId::Play, Language::Japanese));

  // A new id set by code shows at once.
  label->SetTextId("Settings");
  EXPECT_EQ(label->text(), loc.Text(TextId::Settings, Language::Japanese));
}

TEST(Text, UnknownTextIdIsReportedAndTheTextKept) {
  UiWorld w;
  w.Load(CanvasJson(R"({"name": "L", "components": [)" + RectJson(0, 0, 200, 50) +
                    R"(, {"type": "Text", "Text": "keep", "TextId": "Plya"}]})"));
  EXPECT_TRUE(w.LogHas("Canvas/L: Text: TextId: unknown text id \"Plya\"")) << w.LogText();
  EXPECT_EQ(w.Get("Canvas/L").GetComponent<Text>()->text(), "keep");
}

TEST(ImGuiOverlay, AtlasGainsNewGlyphsAndDrawsWithoutGl) {
  ASSERT_FALSE(FindUiFont().empty()) << "install the Debian package fonts-wqy-microhei";
  ImGuiOverlay overlay;
  std::string error;
  // An empty assets folder: only the default ranges are baked at first.
  ASSERT_TRUE(overlay.Init(::testing::TempDir(), error, /*withGl=*/false)) << error;
  int before = overlay.glyphCount();
  UiDrawList list;
  list.Clear({1280, 720});
  list.Rect({{10, 10}, {200, 60}}, {0.2f, 0.3f, 0.4f, 1}, 8);
  list.Text({{10, 10}, {200, 60}}, "Играть", 32, TextAlign::MiddleCenter, {1, 1, 1, 1});
  overlay.Draw(list);
  EXPECT_EQ(overlay.glyphCount(), before);  // Cyrillic is in the default ranges
  EXPECT_GT(overlay.vertexCount(), 0);

  list.Text({{10, 100}, {400, 160}}, "开始游戏 スタート", 32, TextAlign::MiddleLeft, {1, 1, 1, 1});
  overlay.Draw(list);
  // Eight new glyphs: 开 始 游 戏 ス タ ー ト.
  EXPECT_EQ(overlay.glyphCount(), before + 8);
  int withCjk = overlay.vertexCount();
  overlay.Draw(list);
  EXPECT_EQ(overlay.glyphCount(), before + 8);  // nothing new: no rebuild
  EXPECT_EQ(overlay.vertexCount(), withCjk);
}

TEST(ImGuiOverlay, GlyphsAreBakedForTheLargestTextUpToALimit) {
  ImGuiOverlay overlay;
  std::string error;
  ASSERT_TRUE(overlay.Init(::testing::TempDir(), error, /*withGl=*/false)) << error;
  struct Step {
    float fontSize;
    float baked;
  };
  // Small texts keep the start size; a larger one raises it (to a multiple of 8); it never
  // shrinks back, and stops at the limit.
  const Step steps[] = {{24, 40}, {48, 40}, {51, 56}, {30, 56}, {200, 72}};
  for (const Step& st : steps) {
    UiDrawList list;
    list.Clear({1280, 720});
    list.Text({{0, 0}, {1280, 720}}, "Knockabout", st.fontSize, TextAlign::MiddleCenter,
              {1, 1, 1, 1});
    overlay.Draw(list);
    EXPECT_FLOAT_EQ(overlay.fontBakeSize(), st.baked) << st.fontSize;
  }
}

TEST(ImGuiOverlay, MissingFontNamesThePackageAndFallsBack) {
  ImGuiOverlay overlay;
  std::string error;
  std::string missing = ::testing::TempDir() + "no-such-font.ttc";
  EXPECT_FALSE(overlay.Init(::testing::TempDir(), error, /*withGl=*/false, {missing}));
  EXPECT_NE(error.find("fonts-wqy-microhei"), std::string::npos) << error;
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  // Still draws Latin text with the built-in font.
  ASSERT_TRUE(overlay.usable());
  UiDrawList list;
  list.Clear({640, 480});
  list.Text({{0, 0}, {640, 480}}, "Play", 24, TextAlign::MiddleCenter, {1, 1, 1, 1});
  overlay.Draw(list);
  EXPECT_GT(overlay.vertexCount(), 0);
}

}  // namespace
}  // namespace ka::testing
