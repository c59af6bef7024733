/*
 * Draws a prepared frame with desktop OpenGL 3.3: shadow map, opaque batches, sky, transparent
 * batches, particles, labels, then an optional multisample resolve and post pass. Init has to
 * succeed with a GL context current before Draw is called; it builds the programs and fixed vertex
 * arrays, whose names Impl holds until its destructor deletes them. Draw first brings the GPU
 * meshes up to date with the library and writes the frame's instances into one shared buffer, and
 * a batch then points its mesh's attributes at its slice of that buffer. Shadow, scene and
 * multisample targets are made when first needed and remade when their size or quality changes.
 * The passes share GL state such as depth writes, culling and the bound program, so their order
 * matters and several restore what the next one relies on.
 */
#include "platform/render/gl_renderer.h"

// Must be defined before the GL headers: without it glext.h declares only function pointer types,
// and the calls below would have no prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/render/mesh_library.h"
#include "platform/render/render_system.h"

namespace ka {

namespace {

// Shader bodies are written once for GLSL 3.30 core and GLSL ES 3.00; only the header differs.
constexpr const char* kDesktopHeader = "#version 330 core\n";

// Locations 0 and 1 advance per vertex, 2 to 8 per instance, and must match UploadMeshes and
// BindInstances. Normal example: with a scale of 2 on x, the squared scale is 4, so a normal x of
// 1 becomes 1/4 and the matrix brings it to 1/2, the inverse scale. The 1e-8 floor avoids dividing
// by zero when an axis is scaled to nothing.
constexpr const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;  // rgb emission, a smoothness
layout(location = 8) in vec4 iFlags;     // x unlit, y receives shadows
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec4 vEmission;
out vec4 vFlags;
out vec4 vShadowPos;
void main() {
  mat4 model = mat4(iM0, iM1, iM2, iM3);
  vec4 wp = model * vec4(aPos, 1.0);
  vWorldPos = wp.xyz;
  // For rotation times scale the inverse transpose is the matrix divided by each axis' squared
  // scale: far cheaper per vertex than a general inverse.
  mat3 m3 = mat3(model);
  vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
  vNormal = m3 * (aNormal / max(s2, vec3(1e-8)));
  vColor = iColor;
  vEmission = iEmission;
  vFlags = iFlags;
  vShadowPos = uLightViewProj * wp;
  gl_Position = uViewProj * wp;
}
)";

// Unlit instances return before lighting, shadows and fog. Normals are flipped on back faces
// because the transparent pass draws both sides. Points outside the shadow map count as lit, and
// the depth bias grows from 0.0008 facing the light to 0.0028 edge-on, where one texel spans more
// depth. Ambient falls from full on upward faces to 0.55 on downward ones. Fog grows with squared
// distance: at the density Draw sets, 0.00002, it mixes in 0.2 at 100 units and stops at 0.6 from
// about 173.
constexpr const char* kLitFS = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec4 vEmission;
in vec4 vFlags;
in vec4 vShadowPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uShadows;
uniform int uShadowFilter;
uniform vec2 uShadowTexel;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
uniform vec4 uVignette;
uniform vec2 uScreen;
layout(location = 0) out vec4 fragColor;

VIGNETTE
float Shadow(vec3 n) {
  if (uShadows == 0 || vFlags.y < 0.5) return 1.0;
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float ndl = max(dot(n, -uLightDir), 0.0);
  float bias = 0.0008 + 0.002 * (1.0 - ndl);
  float lit;
  if (uShadowFilter == 1) {
    // Nine bilinear comparisons a texel apart: soft edges without stair steps.
    lit = 0.0;
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x)
        lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel,
                                        p.z - bias));
    lit /= 9.0;
  } else {
    lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
  }
  return mix(1.0 - uShadowStrength, 1.0, lit);
}

void main() {
  vec3 base = vColor.rgb;
  if (vFlags.x > 0.5) {
    fragColor = vec4(Vignette(base + vEmission.rgb), vColor.a);
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 l = -uLightDir;
  float ndl = max(dot(n, l), 0.0);
  float sh = Shadow(n);
  // Sky above, ground bounce below.
  vec3 ambient = uAmbient * mix(0.55, 1.0, n.y * 0.5 + 0.5);
  vec3 v = normalize(uCameraPos - vWorldPos);
  vec3 h = normalize(l + v);
  float smooth_ = vEmission.a;
  float highlight = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, smooth_)) * smooth_ * 0.6;
  vec3 c = base * (ambient + uLightColor * ndl * sh) + uLightColor * highlight * sh * ndl;
  c += vEmission.rgb;
  // Distant things fade towards the horizon colour.
  vec3 away = uCameraPos - vWorldPos;
  c = mix(c, uFogColor, min(dot(away, away) * uFogDensity, 0.6));
  fragColor = vec4(Vignette(c), vColor.a);
}
)";

// Reads position and model matrix from the same locations as the lit shader, so the shadow pass
// can draw with the same vertex arrays and instance data. The matrix product must also match the
// lit shader's vShadowPos, or the depth comparison would not line up.
constexpr const char* kDepthVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

// The colour written here goes nowhere, because the shadow framebuffer has its draw buffer set to
// none; only depth is kept.
constexpr const char* kDepthFS = R"(
precision highp float;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A full-screen triangle from the vertex id; no buffers needed.
constexpr const char* kFullscreenVS = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The sky is drawn after the opaque pass at the far plane, so only uncovered pixels pay for it.
// Its gradient is worked out per vertex of a screen grid built from the vertex id, which leaves
// the software rasteriser a pass-through fragment shader.
constexpr int kSkyColumns = 8, kSkyRows = 24;
// Six vertices form each grid cell: corners 0, 1, 2 and 3, 4, 5 are its two triangles, and cx, cy
// pick the cell side. A vertex's ray through the screen gives a height y from -1 to 1; the square
// root makes the colour change fastest near the horizon, so y = 0.25 is already halfway to uTop.
// Position z equal to w puts the grid exactly at depth 1.
constexpr const char* kSkyVS = R"(
uniform vec3 uRayX;  // camera right times the half width of the view at distance 1
uniform vec3 uRayY;  // camera up times the half height
uniform vec3 uRayZ;  // camera forward
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec2 uGrid;  // columns, rows
uniform float uLensShift;
out vec3 vColor;
void main() {
  int quad = gl_VertexID / 6;
  int corner = gl_VertexID - quad * 6;
  int cx = corner == 1 || corner == 2 || corner == 4 ? 1 : 0;
  int cy = corner == 2 || corner == 4 || corner == 5 ? 1 : 0;
  int cols = int(uGrid.x);
  vec2 cell = vec2(float(quad - (quad / cols) * cols + cx), float(quad / cols + cy));
  vec2 p = cell / uGrid * 2.0 - 1.0;
  float y = normalize(uRayZ + uRayX * p.x + uRayY * (p.y - uLensShift)).y;
  vColor = y >= 0.0 ? mix(uHorizon, uTop, sqrt(y)) : mix(uHorizon, uBottom, sqrt(-y));
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// uVignette and uScreen have to be declared above the VIGNETTE line, since the function pasted
// there uses them. The same holds for every shader here with that line.
constexpr const char* kSkyFS = R"(
precision highp float;
in vec3 vColor;
uniform vec4 uVignette;  // rgb colour, a intensity
uniform vec2 uScreen;
layout(location = 0) out vec4 fragColor;
VIGNETTE
void main() { fragColor = vec4(Vignette(vColor), 1.0); }
)";

// The colour shift grows with the cube of the distance from the centre. In a corner d is (0.5,
// 0.5) and its squared length 0.5, so an aberration of 1 moves red and blue by 0.5 * 0.5 * 0.12 =
// 0.03 of the screen each way. The vignette repeats the curve of the shared function, because the
// scene shaders are given intensity 0 whenever this pass runs.
constexpr const char* kPostFS = R"(
precision highp float;
in vec2 vUv;
uniform sampler2D uScene;
uniform float uVignette;
uniform vec3 uVignetteColor;
uniform float uAberration;
uniform vec2 uAspect;
layout(location = 0) out vec4 fragColor;
void main() {
  vec2 d = vUv - 0.5;
  vec3 c;
  if (uAberration > 0.0) {
    // Red and blue pulled apart along the radius, strongest at the edges.
    vec2 shift = d * dot(d, d) * uAberration * 0.12;
    c.r = texture(uScene, vUv - shift).r;
    c.g = texture(uScene, vUv).g;
    c.b = texture(uScene, vUv + shift).b;
  } else {
    c = texture(uScene, vUv).rgb;
  }
  if (uVignette > 0.0) {
    // 0 in the middle of the screen, 1 in its corners.
    float r = length(d * uAspect) * 1.4142;
    float edge = smoothstep(0.4, 1.25, r);
    c = mix(c, uVignetteColor, edge * uVignette);
  }
  fragColor = vec4(c, 1.0);
}
)";

// Builds a quad that faces the camera by spreading the corners along the camera's right and up
// axes. Corners run from -0.5 to 0.5, so iPosSize.w is the full edge length.
constexpr const char* kParticleVS = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec3 p = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w;
  vUv = aCorner;
  vColor = iColor;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Makes a soft disc: r is 0 in the centre and 1 at the middle of an edge (0.25 * 4), so the
// square's corners clamp to alpha 0. Additive particles are scaled down by the vignette rather
// than mixed towards its colour, as mixing would add that colour to the picture.
constexpr const char* kParticleFS = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uVignette;
uniform vec2 uScreen;
uniform int uAdditive;
layout(location = 0) out vec4 fragColor;
VIGNETTE
void main() {
  float r = dot(vUv, vUv) * 4.0;
  float a = clamp(1.0 - r, 0.0, 1.0);
  a *= a;
  vec3 c = uAdditive == 1 ? vColor.rgb * (Vignette(vec3(1.0)).r) : Vignette(vColor.rgb);
  fragColor = vec4(c, vColor.a * a);
}
)";

// Label vertices arrive in world space with their own colour, so there is no model matrix and no
// instancing.
constexpr const char* kColorVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Keeps the label's alpha for blending and applies only the vignette to its colour; lighting and
// fog do not touch labels.
constexpr const char* kColorFS = R"(
precision highp float;
in vec4 vColor;
uniform vec4 uVignette;
uniform vec2 uScreen;
layout(location = 0) out vec4 fragColor;
VIGNETTE
void main() { fragColor = vec4(Vignette(vColor.rgb), vColor.a); }
)";

// Pasted into fragment shaders by Compile. A corner pixel has length(d) = 0.7071, so its scaled
// radius is 1.0 and smoothstep gives about 0.79; within a radius of 0.4 the colour is unchanged.
// An intensity of 0 returns the colour as it came, which Draw uses to switch the effect off.
constexpr const char* kVignetteFunction = R"(
// Darkens towards the screen corners: 0 in the middle, 1 in the corners, times the intensity.
vec3 Vignette(vec3 c) {
  if (uVignette.a <= 0.0) return c;
  vec2 d = gl_FragCoord.xy / uScreen - 0.5;
  float edge = smoothstep(0.4, 1.25, length(d) * 1.4142);
  return mix(c, uVignette.rgb, edge * uVignette.a);
}
)";

// Returns a shader the caller must delete, or 0 with the driver's log in error. On failure the
// shader object is already deleted.
GLuint Compile(GLenum type, const char* body, std::string& error) {
  GLuint s = glCreateShader(type);
  // Fragment shaders may ask for the shared vignette function by a line reading VIGNETTE.
  std::string text = body;
  // The match includes both newlines, so the marker must stand alone on its line and uniform names
  // like uVignette are not hit. Replacing from at + 1 for 8 characters swaps the word and keeps
  // the newlines; only the first marker is replaced.
  if (auto at = text.find("\nVIGNETTE\n"); at != std::string::npos)
    text.replace(at + 1, 8, kVignetteFunction);
  // The header goes first because GLSL requires #version before anything but comments and white
  // space, while the bodies start with a newline.
  const char* parts[] = {kDesktopHeader, text.c_str()};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Returns a program the caller owns, or 0 with error set. Each early return deletes what was made
// before it, so a failed link leaves no GL objects behind.
GLuint Link(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it together with the program, so the
  // program's owner has one name to look after.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof(log) - 1, nullptr, log);
    error = std::string("shader does not link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Maps each blend factor to its GL constant. A value outside the listed cases, such as a bad cast
// from data, falls through to GL_ONE.
GLenum ToGl(BlendFactor b) {
  switch (b) {
    case BlendFactor::Zero:
      return GL_ZERO;
    case BlendFactor::One:
      return GL_ONE;
    case BlendFactor::DstColor:
      return GL_DST_COLOR;
    case BlendFactor::SrcColor:
      return GL_SRC_COLOR;
    case BlendFactor::OneMinusDstColor:
      return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlpha:
      return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstAlpha:
      return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturate:
      return GL_SRC_ALPHA_SATURATE;
    case BlendFactor::OneMinusSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
  }
  return GL_ONE;
}

// One instance as it lies in the instance buffer: 28 floats, with the matrix at byte 0, colour at
// 64, emission and smoothness at 80, and flags at 96. BindInstances has these offsets written out,
// so a change of field or order must be made there and in kLitVS too.
struct GpuInstance {
  float model[16];
  float color[4];
  float emission[4];
  float flags[4];
};
// 28 floats of 4 bytes. The size is also the stride between instances, so padding would shift
// every instance after the first.
static_assert(sizeof(GpuInstance) == 112);

// Plain names without a destructor: Impl deletes them, so copying the struct when the vector grows
// is harmless. Zero means not created yet.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
};

}  // namespace

// Owns every GL object of the renderer. Names start at 0, which the Ensure functions read as not
// made yet and the destructor can skip or hand to GL, which ignores 0.
struct GlRenderer::Impl {
  GLuint lit = 0, depth = 0, sky = 0, post = 0, particle = 0, color = 0;
  GLuint emptyVao = 0;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  std::vector<GpuMesh> meshes;
  uint64_t meshVersion = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  bool high = false;
  // The filter mode the current shadow texture was made with. Compared with high, it tells
  // EnsureShadowMap that the quality setting has changed since.
  bool shadowFiltered = false;
  std::string rendererName;
  // Multisampled target of the high-quality path, resolved into the frame at the end.
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  // Size of the last attempt, and its sample count; 0 samples records that multisampling failed at
  // this size.
  int msaaW = 0, msaaH = 0, msaaSamples = 0;
  GLuint sceneFbo = 0, sceneTex = 0, sceneDepth = 0;
  int sceneW = 0, sceneH = 0;
  GLuint particleVao = 0, particleQuad = 0, particleVbo = 0;
  GLuint labelVao = 0, labelVbo = 0;
  // Kept between frames, like labelVerts, so their memory is reused instead of allocated anew for
  // each frame.
  std::vector<GpuInstance> staging;
  std::vector<float> labelVerts;

  // Needs the GL context that made these objects to be current, so the renderer must be destroyed
  // before its context. It also cleans up after an Init that stopped halfway, when some names are
  // still 0.
  ~Impl() {
    for (auto& m : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    GLuint programs[] = {lit, depth, sky, post, particle, color};
    for (GLuint p : programs)
      if (p) glDeleteProgram(p);
    GLuint buffers[] = {instanceVbo, particleQuad, particleVbo, labelVbo};
    glDeleteBuffers(4, buffers);
    GLuint vaos[] = {emptyVao, particleVao, labelVao};
    glDeleteVertexArrays(3, vaos);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneTex) glDeleteTextures(1, &sceneTex);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
    if (msaaColor) glDeleteRenderbuffers(1, &msaaColor);
    if (msaaDepth) glDeleteRenderbuffers(1, &msaaDepth);
  }

  // False when the driver cannot multisample this size; the frame is then drawn directly.
  bool EnsureMsaaTarget(int w, int h) {
    // A target already built for this size is reused. If that attempt was incomplete, msaaSamples
    // is 0 and the answer stays false without trying again until the size changes.
    if (msaaFbo && msaaW == w && msaaH == h) return msaaSamples > 0;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Four samples at most. A driver limit below 2 gives nothing to resolve, so no target is made.
    msaaSamples = std::min(4, static_cast<int>(maxSamples));
    msaaW = w;
    msaaH = h;
    if (msaaSamples < 2) {
      msaaSamples = 0;
      return false;
    }
    if (!msaaFbo) glGenFramebuffers(1, &msaaFbo);
    if (!msaaColor) glGenRenderbuffers(1, &msaaColor);
    if (!msaaDepth) glGenRenderbuffers(1, &msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    // Depth must have the same sample count as colour, or GL reports the framebuffer as
    // incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              msaaDepth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) msaaSamples = 0;
    return complete;
  }

  // Compares the library's version with the last one uploaded, so an unchanged library costs one
  // comparison per frame. Any change sends every mesh again, reusing its GL names. Each mesh needs
  // at least as many normals as positions, since both are read with the same index.
  void UploadMeshes(const MeshLibrary& lib) {
    if (meshVersion == lib.version()) return;
    meshVersion = lib.version();
    while (static_cast<int>(meshes.size()) < lib.count()) meshes.push_back({});
    for (int i = 0; i < lib.count(); ++i) {
      const MeshData& d = lib.Get(i);
      GpuMesh& g = meshes[static_cast<size_t>(i)];
      if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
      }
      // Position and normal are interleaved, 6 floats or 24 bytes a vertex, which gives the stride
      // of 24 and the normal offset of 12 below.
      std::vector<float> v;
      v.reserve(d.positions.size() * 6);
      for (size_t k = 0; k < d.positions.size(); ++k) {
        v.insert(v.end(), {d.positions[k].x, d.positions[k].y, d.positions[k].z, d.normals[k].x,
                           d.normals[k].y, d.normals[k].z});
      }
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                   GL_STATIC_DRAW);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
      // The index buffer binding is stored in the bound vertex array, so this must come after
      // glBindVertexArray; drawBatch then needs to bind only the vertex array.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)), d.indices.data(),
                   GL_STATIC_DRAW);
      g.indexCount = static_cast<GLsizei>(d.indices.size());
      // Locations 2 to 8 are enabled and set to advance once per instance here, but get their
      // pointers in BindInstances. Drawing a mesh without that call would read attributes that
      // have no buffer.
      for (GLuint a = 2; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
      glBindVertexArray(0);
    }
  }

  // Instance attributes point at the batch's range of the shared instance buffer.
  void BindInstances(const GpuMesh& g, int first) {
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // GL 3.3 has no draw call with a base instance, so the start of the batch goes into the
    // pointers. For first = 3 the base is 3 * 112 = 336 bytes and the colour is read from 336 + 64
    // = 400.
    size_t base = static_cast<size_t>(first) * sizeof(GpuInstance);
    // A mat4 takes four attribute locations, one per column of 16 bytes.
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                            reinterpret_cast<void*>(base + c * 16));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                          reinterpret_cast<void*>(base + 64));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                          reinterpret_cast<void*>(base + 80));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                          reinterpret_cast<void*>(base + 96));
  }

  // Remakes the depth texture when the size or the quality setting differs from what it was made
  // with, and attaches the new one to the existing framebuffer. Leaves framebuffer 0 bound, so the
  // caller must bind shadowFbo itself.
  void EnsureShadowMap(int size) {
    if (shadowTex && shadowSize == size && shadowFiltered == high) return;
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // The cheap path makes one unfiltered comparison per pixel: a filtered one costs Mesa's
    // software rasteriser four fetches and almost halved the frame rate of the benchmark arena.
    GLint filter = high ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    shadowFiltered = high;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes sampler2DShadow lookups return the result of a comparison instead of a depth. With
    // LEQUAL the result is 1, lit, when the point is no farther from the light than the stored
    // surface.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // There is no colour attachment, and GL 3.3 counts a framebuffer as incomplete if its draw or
    // read buffer names a missing one.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize = size;
  }

  // Makes the texture the post pass samples, with its own depth buffer for frames drawn into it
  // directly without multisampling. The texture and depth buffer are replaced on a size change,
  // while the framebuffer name stays. Leaves framebuffer 0 bound.
  void EnsureSceneTarget(int w, int h) {
    if (sceneFbo && sceneW == w && sceneH == h) return;
    if (!sceneFbo) glGenFramebuffers(1, &sceneFbo);
    if (sceneTex) glDeleteTextures(1, &sceneTex);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    glGenTextures(1, &sceneTex);
    glBindTexture(GL_TEXTURE_2D, sceneTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Linear filtering matters for the aberration, whose shifted lookups fall between texels.
    // Clamping keeps lookups past the border from wrapping to the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              sceneDepth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    sceneW = w;
    sceneH = h;
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Defaulted here and not in the header because unique_ptr needs the complete Impl to delete it.
GlRenderer::~GlRenderer() = default;

// Looks for a known software renderer's name anywhere in the string, ignoring case, so "llvmpipe
// (LLVM ...)" matches. An empty name gives false.
bool IsSoftwareRasteriser(std::string_view name) {
  std::string lower(name);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char may hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software rasterizer"})
    if (lower.find(soft) != std::string::npos) return true;
  return false;
}

// Empty until Init has read the name from the driver. The reference lives as long as the renderer.
const std::string& GlRenderer::rendererName() const {
  return impl_->rendererName;
}
// Takes effect at the next Draw, which then uses multisampling and nine-sample shadows, and
// remakes the shadow texture with the other filter. Turning it off keeps the multisample target
// allocated for later use.
void GlRenderer::SetHighQuality(bool high) {
  impl_->high = high;
}
bool GlRenderer::highQuality() const {
  return impl_->high;
}

// Needs a current GL context. Returns false with error set at the first program that fails; those
// already linked stay in Impl and are freed with it.
bool GlRenderer::Init(std::string& error) {
  Impl& g = *impl_;
  if (const auto* name = glGetString(GL_RENDERER))
    g.rendererName = reinterpret_cast<const char*>(name);
  if (!(g.lit = Link(kLitVS, kLitFS, error))) return false;
  if (!(g.depth = Link(kDepthVS, kDepthFS, error))) return false;
  if (!(g.sky = Link(kSkyVS, kSkyFS, error))) return false;
  if (!(g.post = Link(kFullscreenVS, kPostFS, error))) return false;
  if (!(g.particle = Link(kParticleVS, kParticleFS, error))) return false;
  if (!(g.color = Link(kColorVS, kColorFS, error))) return false;
  glGenVertexArrays(1, &g.emptyVao);
  glGenBuffers(1, &g.instanceVbo);

  glGenVertexArrays(1, &g.particleVao);
  glGenBuffers(1, &g.particleQuad);
  glGenBuffers(1, &g.particleVbo);
  glBindVertexArray(g.particleVao);
  // Corners in ring order, as the triangle fan in drawParticles expects.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glBindBuffer(GL_ARRAY_BUFFER, g.particleQuad);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), nullptr);
  // A divisor of 1 moves to the next particle once per quad; the corners at location 0 keep the
  // default of once per vertex.
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(16));
  glVertexAttribDivisor(2, 1);

  glGenVertexArrays(1, &g.labelVao);
  glGenBuffers(1, &g.labelVbo);
  glBindVertexArray(g.labelVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.labelVbo);
  glEnableVertexAttribArray(0);
  // Seven floats per label vertex, three of position and four of colour: a stride of 28 bytes with
  // the colour at 12. Draw fills labelVerts in this order.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 28, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(12));
  glBindVertexArray(0);
  // GL errors stick until read, so this one check covers all the calls above. It would also report
  // an error left over from before Init.
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(err) + " while setting up";
    return false;
  }
  return true;
}

namespace {
// Like the setters below, this acts on the program in use, so glUseProgram(p) has to come first. A
// name the linker dropped has location -1, which GL ignores. The matrix is sent untransposed, so
// its memory must hold the columns one after another.
void SetMat(GLuint p, const char* name, const Mat4& m) {
  glUniformMatrix4fv(glGetUniformLocation(p, name), 1, GL_FALSE, &m.m[0][0]);
}
void SetVec3(GLuint p, const char* name, Vec3 v) {
  glUniform3f(glGetUniformLocation(p, name), v.x, v.y, v.z);
}
void SetColor3(GLuint p, const char* name, Color c) {
  glUniform3f(glGetUniformLocation(p, name), c.r, c.g, c.b);
}
}  // namespace

// Adds to stats.drawCalls and stats.particles but overwrites stats.instances, so the caller has to
// clear the counters between frames.
void GlRenderer::Draw(const FrameData& f, const MeshLibrary& lib, Vec2 drawable,
                      RenderStats& stats) {
  Impl& g = *impl_;
  // At least one pixel each way: a window of zero size would otherwise ask for empty render
  // targets and divide by zero in the sky's aspect ratio.
  int w = std::max(1, static_cast<int>(drawable.x));
  int h = std::max(1, static_cast<int>(drawable.y));
  g.UploadMeshes(lib);

  // Instances of every batch go up in one buffer.
  g.staging.resize(f.instances.size());
  // Order is kept, so a batch's first and count index this buffer just as they index f.instances.
  for (size_t i = 0; i < f.instances.size(); ++i) {
    const DrawInstance& d = f.instances[i];
    GpuInstance& o = g.staging[i];
    std::memcpy(o.model, &d.model.m[0][0], sizeof(o.model));
    o.color[0] = d.color.r, o.color[1] = d.color.g, o.color[2] = d.color.b, o.color[3] = d.color.a;
    o.emission[0] = d.emission.r, o.emission[1] = d.emission.g, o.emission[2] = d.emission.b;
    o.emission[3] = d.smoothness;
    o.flags[0] = d.unlit ? 1.0f : 0.0f;
    o.flags[1] = d.receiveShadows ? 1.0f : 0.0f;
    o.flags[2] = o.flags[3] = 0;
  }
  glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
  size_t bytes = g.staging.size() * sizeof(GpuInstance);
  if (bytes > g.instanceCapacity) {
    // At least doubles, so a slowly growing scene reallocates rarely: with room for 10 instances
    // (1120 bytes), an 11th raises the capacity to 2240.
    g.instanceCapacity = std::max(bytes, g.instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instanceCapacity), nullptr,
                 GL_STREAM_DRAW);
  } else {
    // Orphan last frame's storage so the driver need not wait for it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instanceCapacity), nullptr,
                 GL_STREAM_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), g.staging.data());

  // Draws one batch with whatever program and state are current, so the shadow, opaque and
  // transparent passes can share it. A mesh index outside the uploaded range is skipped and not
  // counted.
  auto drawBatch = [&](const DrawBatch& b) {
    if (b.mesh < 0 || b.mesh >= static_cast<int>(g.meshes.size())) return;
    const GpuMesh& m = g.meshes[static_cast<size_t>(b.mesh)];
    g.BindInstances(m, b.first);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
    stats.drawCalls++;
  };

  glEnable(GL_DEPTH_TEST);
  // LEQUAL and not LESS, because the sky is drawn at depth 1, the same value the buffer is cleared
  // to.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Our world is left-handed (z forward) and the view flips z, so front faces wind clockwise.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);

  // --- shadow pass ---
  if (f.shadows) {
    g.EnsureShadowMap(f.shadowMapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glViewport(0, 0, g.shadowSize, g.shadowSize);
    // glClear obeys the depth mask, so writes must be on before the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(g.depth);
    SetMat(g.depth, "uLightViewProj", f.lightViewProjection);
    // Back faces into the map keep lit surfaces from shadowing themselves.
    glCullFace(GL_FRONT);
    for (const DrawBatch& b : f.opaque)
      if (b.castShadows) drawBatch(b);
    glCullFace(GL_BACK);
  }

  // The vignette is applied by every shader as it draws; only chromatic aberration, which reads
  // neighbouring pixels, needs the picture in a texture and a full-screen pass.
  bool post = f.chromaticAberration > 0;
  // Zero when the post pass runs, as that pass applies the vignette itself and the picture would
  // otherwise be darkened twice.
  float inlineVignette = post ? 0.0f : f.vignette;
  auto setVignette = [&](GLuint p) {
    glUniform4f(glGetUniformLocation(p, "uVignette"), f.vignetteColor.r, f.vignetteColor.g,
                f.vignetteColor.b, inlineVignette);
    glUniform2f(glGetUniformLocation(p, "uScreen"), static_cast<float>(w), static_cast<float>(h));
  };
  if (post) g.EnsureSceneTarget(w, h);
  // The frame's final target: the scene texture for the post pass, else the window.
  GLuint target = post ? g.sceneFbo : 0;
  // The size is only tried in high quality, so the cheap path never allocates this target. Both
  // Ensure calls leave framebuffer 0 bound, which is why the frame's framebuffer is bound after
  // them.
  bool msaa = g.high && g.EnsureMsaaTarget(w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, msaa ? g.msaaFbo : target);
  glViewport(0, 0, w, h);
  glDepthMask(GL_TRUE);
  glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // --- opaque ---
  glUseProgram(g.lit);
  SetMat(g.lit, "uViewProj", f.viewProjection);
  SetMat(g.lit, "uLightViewProj", f.lightViewProjection);
  SetVec3(g.lit, "uLightDir", f.lightDirection);
  // Without a light, surfaces are still lit along lightDirection by a light grey, so shapes stay
  // readable.
  SetColor3(g.lit, "uLightColor", f.hasLight ? f.lightColor : Color{0.9f, 0.9f, 0.9f, 1});
  SetColor3(g.lit, "uAmbient", f.ambient);
  SetVec3(g.lit, "uCameraPos", f.cameraPosition);
  SetColor3(g.lit, "uFogColor", f.skyClear ? f.skyHorizon : f.clearColor);
  glUniform1f(glGetUniformLocation(g.lit, "uFogDensity"), 0.00002f);
  glUniform1i(glGetUniformLocation(g.lit, "uShadows"), f.shadows ? 1 : 0);
  glUniform1i(glGetUniformLocation(g.lit, "uShadowFilter"), g.high ? 1 : 0);
  // Width of one shadow texel in texture coordinates, for example 1/2048 for a 2048 map. The size
  // is still 0 before the first shadowed frame, hence the floor of 1.
  float texel = 1.0f / static_cast<float>(std::max(1, g.shadowSize));
  glUniform2f(glGetUniformLocation(g.lit, "uShadowTexel"), texel, texel);
  glUniform1f(glGetUniformLocation(g.lit, "uShadowStrength"), f.shadowStrength);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, f.shadows ? g.shadowTex : 0);
  glUniform1i(glGetUniformLocation(g.lit, "uShadowMap"), 0);
  setVignette(g.lit);
  for (const DrawBatch& b : f.opaque) drawBatch(b);

  if (f.skyClear) {
    // At the far plane behind everything opaque: the depth test leaves only the open sky.
    glDepthMask(GL_FALSE);
    // The grid's triangles wind counter-clockwise on screen, which counts as a back face here, so
    // culling would remove the whole sky.
    glDisable(GL_CULL_FACE);
    glUseProgram(g.sky);
    // fieldOfView is the full vertical angle in degrees. At 60 degrees ty is about 0.577, and a
    // 1920 by 1080 target gives tx about 1.026.
    float ty = std::tan(f.fieldOfView * kDeg2Rad * 0.5f);
    float tx = ty * static_cast<float>(w) / static_cast<float>(h);
    SetVec3(g.sky, "uRayX", f.cameraRotation * Vec3::Right() * tx);
    SetVec3(g.sky, "uRayY", f.cameraRotation * Vec3::Up() * ty);
    SetVec3(g.sky, "uRayZ", f.cameraRotation * Vec3::Forward());
    SetColor3(g.sky, "uTop", f.skyTop);
    SetColor3(g.sky, "uHorizon", f.skyHorizon);
    SetColor3(g.sky, "uBottom", f.skyBottom);
    setVignette(g.sky);
    glUniform2f(glGetUniformLocation(g.sky, "uGrid"), kSkyColumns, kSkyRows);
    glUniform1f(glGetUniformLocation(g.sky, "uLensShift"), f.lensShift);
    // Core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes.
    glBindVertexArray(g.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
    stats.drawCalls++;
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    // The transparent batches draw with the lit program without selecting it themselves; its
    // uniforms are still set from the opaque pass.
    glUseProgram(g.lit);
  }

  // --- transparent, already back to front ---
  if (!f.transparent.empty()) {
    glEnable(GL_BLEND);
    // Both faces of see-through things show, the far one first within a mesh.
    glDisable(GL_CULL_FACE);
    for (const DrawBatch& b : f.transparent) {
      // Blend factors and depth writes are set per batch, and the batches must be drawn in the
      // given order, since blending depends on what is already there.
      glBlendFunc(ToGl(b.state.srcBlend), ToGl(b.state.dstBlend));
      glDepthMask(b.state.zWrite ? GL_TRUE : GL_FALSE);
      drawBatch(b);
    }
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
  }

  // --- particles ---
  auto drawParticles = [&](const std::vector<ParticleVertex>& ps, bool additive) {
    if (ps.empty()) return;
    glEnable(GL_BLEND);
    // Particles are still depth tested, so solid things hide them, but write no depth and so
    // cannot cut holes in one another.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Additive particles add their colour times alpha to the picture and can only brighten it; the
    // others cover what lies behind in proportion to alpha.
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.particle);
    SetMat(g.particle, "uViewProj", f.viewProjection);
    SetVec3(g.particle, "uRight", f.cameraRotation * Vec3::Right());
    SetVec3(g.particle, "uUp", f.cameraRotation * Vec3::Up());
    glUniform1i(glGetUniformLocation(g.particle, "uAdditive"), additive ? 1 : 0);
    setVignette(g.particle);
    glBindVertexArray(g.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ps.size() * sizeof(ParticleVertex)),
                 ps.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(ps.size()));
    stats.drawCalls++;
    stats.particles += static_cast<int>(ps.size());
  };
  drawParticles(f.particlesAlpha, false);
  drawParticles(f.particlesAdditive, true);

  // --- labels ---
  if (!f.labels.empty()) {
    g.labelVerts.clear();
    // Six vertices of seven floats, 42 floats per label.
    g.labelVerts.reserve(f.labels.size() * 6 * 7);
    // Splits the quad along its 0-2 diagonal, which needs the four corners in order around the
    // edge.
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (const LabelQuad& q : f.labels)
      for (int k : kOrder) {
        const Vec3& p = q.corners[k];
        g.labelVerts.insert(g.labelVerts.end(),
                            {p.x, p.y, p.z, q.color.r, q.color.g, q.color.b, q.color.a});
      }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(g.color);
    SetMat(g.color, "uViewProj", f.viewProjection);
    setVignette(g.color);
    glBindVertexArray(g.labelVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.labelVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.labelVerts.size() * sizeof(float)),
                 g.labelVerts.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.labelVerts.size() / 7));
    stats.drawCalls++;
  }

  // Resolved only after the last scene pass, so labels and particles are smoothed too and the post
  // pass reads a finished texture.
  if (msaa) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    // A multisample resolve requires source and destination rectangles of the same size; both are
    // the full w by h.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
  }

  // --- post pass ---
  if (post) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // From here the target is the window, and the depth test, blending and culling are off so that
    // the triangle replaces every pixel.
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(g.post);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.sceneTex);
    glUniform1i(glGetUniformLocation(g.post, "uScene"), 0);
    glUniform1f(glGetUniformLocation(g.post, "uVignette"), f.vignette);
    SetColor3(g.post, "uVignetteColor", f.vignetteColor);
    glUniform1f(glGetUniformLocation(g.post, "uAberration"), f.chromaticAberration);
    glUniform2f(glGetUniformLocation(g.post, "uAspect"), 1.0f, 1.0f);
    glBindVertexArray(g.emptyVao);
    // Vertex ids 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), so one triangle covers the
    // screen, with vUv running from 0 to 1 across the visible part.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats.drawCalls++;
  }

  // Leave the state the overlay drawn after us expects.
  glBindVertexArray(0);
  // Framebuffer 0 is bound by now on every path, with or without multisampling and the post pass,
  // so what is drawn next goes to the window.
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  stats.instances = static_cast<int>(f.instances.size());
}

}  // namespace ka
