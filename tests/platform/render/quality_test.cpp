/*
 * Gives IsSoftwareRasteriser a table of renderer strings and checks its verdict. The radeonsi row
 * mentions LLVM just as the llvmpipe row does, yet is a GPU, so matching on "LLVM" alone would
 * fail. An empty string counts as not software.
 */
#include <gtest/gtest.h>

#include "platform/render/gl_renderer.h"

namespace ka {
namespace {

TEST(RenderQuality, SoftwareRasterisersAreToldFromGpusByTheRendererString) {
  struct Case {
    const char* renderer;
    bool software;
  };
  for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                        Case{"Mesa X11 swrast", true}, Case{"Google SwiftShader", true},
                        Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                        Case{"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                        Case{"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
                        Case{"", false}})
    EXPECT_EQ(IsSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}

}  // namespace
}  // namespace ka
