// The platform's share of a frame on the headless backend: presenting a full-screen surface (a GPU copy
// into the kept frame) and one main-loop pass with a display link.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "ioskit/Application.h"
#include "ioskit/DisplayLink.h"
#include "ioskit/GLContext.h"
#include "ioskit/GLLayer.h"
#include "ioskit/Headless.h"
#include "ioskit/RunLoop.h"

namespace {

void BM_ClearAndPresent(benchmark::State& state) {
  auto context = ioskit::GLContext::create(ioskit::GLContext::API::ES2);
  if (!context || !ioskit::GLContext::setCurrent(context.get())) {
    state.SkipWithError("no GL context");
    return;
  }
  ioskit::GLLayer layer;
  // The arguments are the layer's bounds; with a contents scale of 2 the viewport below takes the
  // layer's pixel size, not these numbers.
  layer.setBounds({{0, 0}, {static_cast<double>(state.range(0)), static_cast<double>(state.range(1))}});
  layer.setContentsScale(2);
  GLuint framebuffer = 0, colorBuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &colorBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
  // The colour buffer's storage comes from the layer instead of glRenderbufferStorage, which is
  // what lets presentRenderbuffer show it.
  context->renderbufferStorageFromLayer(GL_RENDERBUFFER, &layer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
  glViewport(0, 0, layer.pixelWidth(), layer.pixelHeight());
  int n = 0;
  for (auto _ : state) {
    // Green steps through 256 values, so consecutive frames differ.
    glClearColor(0, (++n % 256) / 255.0f, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    context->presentRenderbuffer(GL_RENDERBUFFER);
    // Waiting for the GL to finish puts the clear and the present's copy inside each iteration's
    // time.
    glFinish();
  }
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteRenderbuffers(1, &colorBuffer);
  ioskit::GLContext::setCurrent(nullptr);
}
BENCHMARK(BM_ClearAndPresent)->Args({568, 320})->Args({1024, 768})->Unit(benchmark::kMicrosecond);

void BM_RefreshWithOneDisplayLink(benchmark::State& state) {
  long fired = 0;
  auto link = ioskit::DisplayLink::create([&](ioskit::DisplayLink&) { ++fired; });
  link->addToRunLoop(ioskit::RunLoop::main());
  // Each step is one main-loop pass, in which the display link's callback can run.
  for (auto _ : state) ioskit::Headless::step(1);
  link->invalidate();
  benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_RefreshWithOneDisplayLink);

}  // namespace

int main(int argc, char** argv) {
  // With overwrite 0 these only fill in variables not already set, so a caller's choice wins; both
  // must be set before the first context is created.
  setenv("IOSKIT_BACKEND", "headless", 0);
  setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
