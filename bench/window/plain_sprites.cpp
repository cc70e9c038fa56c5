// The baseline of the window benchmark: a plain OpenGL ES 2.0 program of our own, on SDL2 and GLES2 alone,
// drawing the engine benchmark's scene into a window of the same size with the same context attributes.
// Like the engine it draws every sprite as a textured quad of one sheet, with premultiplied blending, in
// one draw call per 16,384 quads (as far as 16-bit indices reach), and uploads the frame's vertices by
// orphaning the buffer and mapping it.
//
//   window_plain SPRITES [FRAMES]     prints one RESULT line (see WindowScene.h); with
//                                     IOSKIT_LOG_FIRST_FRAME set, also when its first frame was shown
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/support/Clock.h"
#include "bench/window/WindowScene.h"

namespace {

using namespace windowbench;

// The engine's vertex layout: position, colour bytes, texture coordinates.
struct Vertex {
  // 24 bytes with no padding: position at byte 0, colour bytes at 12, texture coordinates at 16,
  // which are the offsets pointAt uses.
  float x, y, z;
  uint8_t r, g, b, a;
  float u, v;
};

// Window pixels to clip space: x / 568 - 1 maps 0 to -1 and 1136 to 1, and y = 0 is the bottom
// edge.
const char* kVertexSource =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform vec2 u_halfSize;\n"
    "varying lowp vec4 v_color;\n"
    "varying mediump vec2 v_texCoord;\n"
    "void main() {\n"
    "  gl_Position = vec4(a_position.xy / u_halfSize - 1.0, 0.0, 1.0);\n"
    "  v_color = a_color;\n"
    "  v_texCoord = a_texCoord;\n"
    "}\n";
// Every vertex colour is opaque white, so each fragment is exactly its texel.
const char* kFragmentSource =
    "precision lowp float;\n"
    "varying vec4 v_color;\n"
    "varying mediump vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }\n";

// Returns 0 when compilation fails, which main treats as fatal; the info log is not read.
GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  return ok ? shader : 0;
}

// Whole-word search of a space-separated extension list: a hit counts only when it starts the list
// or follows a space and ends at a space or the end, so a name that is only the prefix of a longer
// one is passed over; a null list gives false.
bool listed(const char* names, const char* name) {
  const size_t n = std::strlen(name);
  for (const char* p = names; p && (p = std::strstr(p, name)); p += n) {
    if ((p == names || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

// Prints SDL's last error after the step that failed and gives main its exit status, 1.
int fail(const char* what) {
  std::fprintf(stderr, "window_plain: %s: %s\n", what, SDL_GetError());
  return 1;
}

}  // namespace

// SPRITES defaults to 0 (the empty scene) and FRAMES to kMeasuredFrames; text that atoi cannot
// read also gives 0.
int main(int argc, char** argv) {
  const int sprites = argc > 1 ? std::atoi(argv[1]) : 0;
  const long frames = argc > 2 ? std::atol(argv[2]) : kMeasuredFrames;
  // The last argument 0 keeps any value the environment already has.
  setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("no video");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("window_plain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!window) return fail("no window");
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return fail("no OpenGL ES 2.0 context");
  // Swap interval 0 turns off waiting for vertical sync, so frames run as fast as they are drawn.
  SDL_GL_SetSwapInterval(0);

  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  auto mapBuffer = reinterpret_cast<PFNGLMAPBUFFEROESPROC>(SDL_GL_GetProcAddress("glMapBufferOES"));
  auto unmapBuffer = reinterpret_cast<PFNGLUNMAPBUFFEROESPROC>(SDL_GL_GetProcAddress("glUnmapBufferOES"));
  // The extension must be listed and both entry points resolved; without them the frame loop could
  // not map its vertex buffer.
  if (!listed(extensions, "GL_OES_mapbuffer") || !mapBuffer || !unmapBuffer) {
    std::fprintf(stderr, "window_plain: the driver cannot map buffers\n");
    return 1;
  }

  GLuint vs = compile(GL_VERTEX_SHADER, kVertexSource);
  GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentSource);
  if (!vs || !fs) return fail("shaders do not compile");
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Locations 0, 1 and 2 are bound before linking, since pointAt and the enable loop address the
  // attributes by those numbers.
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_color");
  glBindAttribLocation(program, 2, "a_texCoord");
  glLinkProgram(program);
  glUseProgram(program);
  glUniform2f(glGetUniformLocation(program, "u_halfSize"), kWidth / 2.0f, kHeight / 2.0f);
  glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const std::vector<unsigned char> pixels = sheetPixels();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSheet, kSheet, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // At least one quad, so the buffers have a size even for the empty scene, which draws nothing.
  const int quads = sprites > 0 ? sprites : 1;
  // One pattern of indices serves every part of the buffer: each part's draw points the attributes at it.
  const int indexedQuads = std::min(quads, kMaxAtlasQuads);
  // Quad q uses vertices 4q to 4q+3 as the triangles (v, v+1, v+2) and (v+3, v+2, v+1), which
  // cover the square for the vertex order below; the highest index, 4 × 16,383 + 3 = 65,535, still
  // fits 16 bits.
  std::vector<uint16_t> indices(static_cast<size_t>(indexedQuads) * 6);
  for (int q = 0; q < indexedQuads; ++q) {
    const uint16_t v = static_cast<uint16_t>(q * 4);
    const uint16_t quad[6] = {v,
                              static_cast<uint16_t>(v + 1),
                              static_cast<uint16_t>(v + 2),
                              static_cast<uint16_t>(v + 3),
                              static_cast<uint16_t>(v + 2),
                              static_cast<uint16_t>(v + 1)};
    std::memcpy(&indices[static_cast<size_t>(q) * 6], quad, sizeof quad);
  }
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
               indices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  // For example, 20,000 sprites take 20,000 × 4 × 24 = 1,920,000 bytes.
  const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(sizeof(Vertex)) * quads * 4;
  // Moves all three attributes to quad firstQuad, 96 bytes a quad, so the one index pattern
  // reaches that part's vertices; quad 16,384 starts at byte 1,572,864.
  auto pointAt = [](int firstQuad) {
    const size_t base = sizeof(Vertex) * 4 * static_cast<size_t>(firstQuad);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(base));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(base + 12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(base + 16));
  };
  // Made while buffers[0] is bound, so the offsets refer to the vertex buffer.
  pointAt(0);
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
  glEnable(GL_BLEND);
  // Premultiplied blending: source times one plus destination times one minus source alpha.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0, 0, 0, 1);

  FrameMeter meter;
  // The main thread's time per part of a frame: events and the clear, the vertices, the draw call, the swap.
  double clearing = 0, filling = 0, drawing = 0, swapping = 0;
  bool quit = false;
  // Warm-up frames are drawn like the others but not timed; closing the window ends the loop
  // early.
  for (long frame = 0; frame < kWarmupFrames + frames && !quit; ++frame) {
    if (frame == kWarmupFrames) meter.start();
    const bool measuring = frame >= kWarmupFrames;
    // Each lap adds the time since the previous mark only on measured frames, but always moves the
    // mark, so warm-up work never reaches a measured part.
    double mark = benchclock::threadCpuMs();
    auto lap = [&](double& total) {
      const double now = benchclock::threadCpuMs();
      if (measuring) total += now - mark;
      mark = now;
    };
    SDL_Event event;
    while (SDL_PollEvent(&event)) quit |= event.type == SDL_QUIT;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    lap(clearing);
    if (sprites > 0) {
      // Handing glBufferData a null pointer gives the buffer new storage, so the driver need not
      // wait for the previous frame's draws before the map.
      glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_DYNAMIC_DRAW);
      auto* v = static_cast<Vertex*>(mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
      // Exits with status 1, and no RESULT line is printed.
      if (!v) return fail("mapping failed");
      constexpr float h = kCell / 2.0f;
      for (int i = 0; i < sprites; ++i, v += 4) {
        float x = 0, y = 0;
        centreAt(i, frame, x, y);
        const int cell = cellOf(i);
        // Cell 17 is column 1, row 1 of the 16 × 16 sheet: u0 = v0 = 16 / 256 = 0.0625 and u1 = v1
        // = 0.125.
        const float u0 = static_cast<float>(cell % (kSheet / kCell) * kCell) / kSheet;
        const float v0 = static_cast<float>(cell / (kSheet / kCell) * kCell) / kSheet;
        const float u1 = u0 + static_cast<float>(kCell) / kSheet,
                    v1 = v0 + static_cast<float>(kCell) / kSheet;
        // Top-left, bottom-left, top-right, bottom-right, as the engine's quads.
        v[0] = {x - h, y + h, 0, 255, 255, 255, 255, u0, v0};
        v[1] = {x - h, y - h, 0, 255, 255, 255, 255, u0, v1};
        v[2] = {x + h, y + h, 0, 255, 255, 255, 255, u1, v0};
        v[3] = {x + h, y - h, 0, 255, 255, 255, 255, u1, v1};
      }
      unmapBuffer(GL_ARRAY_BUFFER);
      lap(filling);
      // 20,000 sprites are drawn in two parts of 16,384 and 3,616 quads; with a single part the
      // attributes stay where pointAt(0) put them, and with several the first part points them
      // back at quad 0 each frame.
      for (int first = 0; first < sprites; first += kMaxAtlasQuads) {
        if (sprites > kMaxAtlasQuads) pointAt(first);
        glDrawElements(GL_TRIANGLES, std::min(sprites - first, kMaxAtlasQuads) * 6, GL_UNSIGNED_SHORT,
                       nullptr);
      }
      lap(drawing);
    }
    // The swap goes into its own part, timed on the main thread like the others.
    SDL_GL_SwapWindow(window);
    lap(swapping);
    // Only frame 0, which falls in the warm-up, reports its presentation time.
    if (frame == 0 && std::getenv("IOSKIT_LOG_FIRST_FRAME")) {
      // As the engine's platform layer reports it, so that the driver measures both start-ups alike.
      std::fprintf(stderr, "window_plain: first frame presented at %.3f ms (monotonic clock)\n",
                   benchclock::monotonicMs());
    }
  }
  // Both lines give per-frame figures; when FRAMES is 0, n is set to 1 so nothing is divided by
  // zero.
  meter.report(frames);
  const double n = frames > 0 ? static_cast<double>(frames) : 1;
  std::printf("SPLIT clear_ms=%.4f fill_ms=%.4f draw_ms=%.4f swap_ms=%.4f\n", clearing / n, filling / n,
              drawing / n, swapping / n);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
