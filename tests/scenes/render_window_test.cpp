// Starts the real game window under a virtual X server, renders the render test arena and checks
// the screenshot the way a person would look at it: something is drawn, the floor is there and the
// fighters' clothes show.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

// Kept private to this file so other tests may read images their own way.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;

fs::path GameBinary() {
  // The tests live in <build>/tests/, the game in <build>/.
  fs::path exe = fs::read_symlink("/proc/self/exe");
  fs::path build = exe.parent_path().parent_path();
  for (fs::path p : {build / "knockabout", build / "src" / "knockabout"})
    if (fs::exists(p)) return p;
  return {};
}

bool HaveXvfb() {
  return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGB
  bool Load(const std::string& path) {
    int n = 0;
    unsigned char* d = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!d) return false;
    px.assign(d, d + static_cast<size_t>(w) * h * 3);
    stbi_image_free(d);
    return true;
  }
  template <class F>
  int Count(F&& pred) const {
    int c = 0;
    for (size_t i = 0; i + 2 < px.size(); i += 3)
      if (pred(int(px[i]), int(px[i + 1]), int(px[i + 2]))) ++c;
    return c;
  }
};

class RenderWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is missing (Debian package xvfb): no window test";
    game_ = GameBinary();
    ASSERT_FALSE(game_.empty()) << "the knockabout binary is not built next to the tests";
    dir_ = fs::temp_directory_path() / ("ka_render_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  int Run(const std::string& args) {
    // X client libraries and the GL driver keep allocations until exit; the game's own code is
    // leak-checked by the headless tests, so the windowed child runs without leak checks.
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 1280x720x24\" " +
                      game_.string() + " --data-dir " + (dir_ / "data").string() + " " + args +
                      " > " + (dir_ / "out.txt").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string Output() const {
    std::ifstream in(dir_ / "out.txt");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path game_, dir_;
};

TEST_F(RenderWindow, TheArenaScreenshotShowsFloorAndFighters) {
  std::string shot = (dir_ / "arena.png").string();
  ASSERT_EQ(Run("--scene render_test --frames 20 --screenshot " + shot), 0) << Output();
  Image img;
  ASSERT_TRUE(img.Load(shot)) << Output();
  ASSERT_EQ(img.w, 1280);
  ASSERT_EQ(img.h, 720);
  int total = img.w * img.h;

  std::set<int> colours;
  for (size_t i = 0; i + 2 < img.px.size(); i += 3 * 7)
    colours.insert(img.px[i] << 16 | img.px[i + 1] << 8 | img.px[i + 2]);
  EXPECT_GT(colours.size(), 500u) << "a blank or flat picture";

  // The grass floor: clearly green, over a good part of the picture.
  int floor = img.Count([](int r, int g, int b) { return g > 90 && g > r * 1.15 && g > b * 1.3; });
  EXPECT_GT(floor, total / 5) << "floor pixels: " << floor;
  // The sky above it: blue.
  int sky = img.Count([](int r, int, int b) { return b > 150 && b > r + 25; });
  EXPECT_GT(sky, total / 20) << "sky pixels: " << sky;
  // The brawler's red shirt, the ninja's black suit, the chef's white coat.
  int red = img.Count([](int r, int g, int b) { return r > 120 && r > 2 * g && r > 2 * b; });
  int black = img.Count([](int r, int g, int b) { return r < 40 && g < 40 && b < 45; });
  int white = img.Count(
      [](int r, int g, int b) { return r > 200 && g > 200 && b > 200 && std::abs(r - b) < 30; });
  EXPECT_GT(red, 400) << "red pixels: " << red;
  EXPECT_GT(black, 400) << "black pixels: " << black;
  EXPECT_GT(white, 400) << "white pixels: " << white;

  // The arena's post volume darkens the corners: the floor at a bottom corner is darker than
  // the floor at the bottom middle.
  auto luma = [&](int x, int y) {
    const unsigned char* p = &img.px[(static_cast<size_t>(y) * img.w + x) * 3];
    return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
  };
  EXPECT_LT(luma(4, img.h - 4), 0.85 * luma(img.w / 2, img.h - 4));
  EXPECT_LT(luma(img.w - 5, img.h - 4), 0.85 * luma(img.w / 2, img.h - 4));
}

TEST_F(RenderWindow, AnInputScriptTakesScreenshotsAndQuits) {
  std::string script = (dir_ / "play.txt").string();
  std::string early = (dir_ / "early.png").string();
  {
    std::ofstream s(script);
    s << "f3 key down W\n"
      << "f4 mouse move 700 300\n"
      << "f5 screenshot " << early << "\n"
      << "f8 quit\n";
  }
  std::string last = (dir_ / "last.png").string();
  ASSERT_EQ(
      Run("--scene render_test --frames 600 --screenshot " + last + " --input-script " + script), 0)
      << Output();
  EXPECT_TRUE(fs::exists(early)) << Output();
  // The script's quit at frame 8 ends the run before the screenshot of frame 600.
  EXPECT_FALSE(fs::exists(last)) << Output();
}

TEST_F(RenderWindow, ABrokenInputScriptIsReportedWithItsLine) {
  std::string script = (dir_ / "bad.txt").string();
  {
    std::ofstream s(script);
    s << "f1 key down W\nf2 key wiggle W\n";
  }
  EXPECT_NE(Run("--scene render_test --frames 5 --input-script " + script), 0);
  EXPECT_NE(Output().find("bad.txt:2:"), std::string::npos) << Output();
}

}  // namespace
