#pragma once

// What the GL layer (renderer, commands, state cache, programs) reads from the configuration and the
// director.
//
// The GL layer sits below both services, so it reaches them through this one table of plain function
// pointers rather than by including them: nothing in mirelo/render includes the scene folder. The defaults
// answer as those services do before they are set up: no vertex-array objects, one light of each kind,
// identity matrices, no frames drawn, a 1/60 s interval, no lights. Configuration and the director install
// their own answers when they start (see the hook notes below); tests install theirs through
// ScopedRenderHooks.

#include <cstdint>
#include <vector>

#include "mirelo/foundation/Mat4.h"

namespace mirelo {

class LightProtocol;
class Renderer;
class Scheduler;

// What Configuration answers (the texture hooks' defaults).
int configuredMaxTextureSize();
bool configuredPVRTC();
bool configuredETC();
bool configuredS3TC();
bool configuredATITC();

struct RenderHooks {
  // Configuration: whether vertex-array objects may be used (Configuration::supportsShareableVAO).
  bool (*supportsShareableVAO)() = [] { return false; };
  // Configuration: the light counts the built-in lit shaders are compiled for.
  int (*maxDirLightsInShader)() = [] { return 1; };
  int (*maxPointLightsInShader)() = [] { return 1; };
  int (*maxSpotLightsInShader)() = [] { return 1; };
  // Configuration: the largest texture side, and which compressed texture families the GL can take.
  // These read the configuration itself (0 and false until it has gathered the GL's capabilities).
  int (*maxTextureSize)() = configuredMaxTextureSize;
  bool (*supportsPVRTC)() = configuredPVRTC;
  bool (*supportsETC)() = configuredETC;
  bool (*supportsS3TC)() = configuredS3TC;
  bool (*supportsATITC)() = configuredATITC;

  // Director: the current projection matrix and the top of the model-view stack.
  Mat4 (*projectionMatrix)() = [] { return Mat4(); };
  Mat4 (*modelViewMatrix)() = [] { return Mat4(); };
  // Director: frames drawn so far and the animation interval in seconds (the built-in time uniforms).
  uint32_t (*totalFrames)() = [] { return uint32_t{0}; };
  double (*animationInterval)() = [] { return 1.0 / 60.0; };
  // Director: put the matrix stacks back to their initial state (GLStateCache::invalidate).
  void (*resetMatrixStacks)() = [] {};
  // Director: points to pixels (Texture2D::getContentSize).
  float (*contentScaleFactor)() = [] { return 1.0f; };
  // Director: the scheduler that the texture cache's asynchronous delivery runs on (null: none yet).
  Scheduler* (*scheduler)() = []() -> Scheduler* { return nullptr; };
  // Director's renderer: count a draw call made outside the render queue (TextureAtlas) or by a command
  // that draws for itself (mesh and primitive commands).
  void (*addDrawnBatchesAndVertices)(int64_t batches, int64_t vertices) = [](int64_t, int64_t) {};
  // Director: its renderer, which group commands take their render queues from (null: none yet).
  Renderer* (*renderer)() = []() -> Renderer* { return nullptr; };
  // Director: the projection in force when nodes are culled in the pass being drawn, or null when they are
  // not. Only the running scene's default camera culls; a pass of any other camera draws everything. (One
  // call per culled node, so it hands out the matrix where it is rather than a copy.)
  const Mat4* (*cullingProjection)() = []() -> const Mat4* { return &Mat4::IDENTITY; };
  // Director: the lights of the running scene, which meshes drawn with lit programs take in (null without a
  // running scene).
  const std::vector<LightProtocol*>* (*sceneLights)() = []() -> const std::vector<LightProtocol*>* {
    return nullptr;
  };
  // Director: the depth at which the camera being visited sees a transform's origin (commands drawn as
  // 3D sort by it); false outside a camera's pass.
  bool (*visitingCameraDepth)(const Mat4& transform, float* depth) = [](const Mat4&, float*) {
    return false;
  };
};

RenderHooks& renderHooks();

class ScopedRenderHooks {
 public:
  explicit ScopedRenderHooks(const RenderHooks& hooks) : saved_(renderHooks()) { renderHooks() = hooks; }
  ~ScopedRenderHooks() { renderHooks() = saved_; }
  ScopedRenderHooks(const ScopedRenderHooks&) = delete;
  ScopedRenderHooks& operator=(const ScopedRenderHooks&) = delete;

 private:
  RenderHooks saved_;
};

}  // namespace mirelo
