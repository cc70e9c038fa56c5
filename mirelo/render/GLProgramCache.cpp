/*
 * Keeps GLProgram instances by name and builds the engine's built-in kinds from a table of shader
 * sources. Built-ins are built either all at once by loadBuiltinPrograms or on the first
 * getProgram call for their name. The lazy path tries each kind once, so a failed build is not
 * repeated there. The map owns its entries: addProgram retains what it stores, a replaced entry is
 * released, and the destructor releases them all. getInstance creates one shared cache on demand
 * and destroyInstance releases it.
 */
#include "mirelo/render/GLProgramCache.h"

#include <cstdio>
#include <new>

#include "mirelo/foundation/Log.h"
#include "mirelo/render/BuiltinShaders.h"
#include "mirelo/render/RenderHooks.h"

namespace mirelo {
namespace {

struct BuiltinProgram {
  const char* name;
  const char* vertex;
  const char* fragment;
  bool lit;  // both sources need the light-count header in front
};

using namespace shaders;

// Indexed by built-in type, so the order must match GLProgramCache's type numbering, including
// kPositionUColor, which buildBuiltin tests by value.
const BuiltinProgram kBuiltins[GLProgramCache::kBuiltinTypeCount] = {
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, kPositionTextureColorVert, kTextureColorFrag, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, kPositionTextureColorNoMVPVert, kTextureColorFrag,
     false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, kPositionTextureColorVert, kAlphaTestFrag, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, kPositionTextureColorNoMVPVert, kAlphaTestFrag,
     false},
    {GLProgram::SHADER_NAME_POSITION_COLOR, kPositionColorVert, kColorFrag, false},
    {GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE, kPositionColorPointSizeVert, kColorFrag, false},
    {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, kPositionTextureColorNoMVPVert, kColorFrag, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE, kPositionTextureVert, kTextureFrag, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, kPositionTextureVert, kTextureUColorFrag, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, kPositionTextureColorVert, kA8Frag, false},
    {GLProgram::SHADER_NAME_POSITION_U_COLOR, kPositionUColorVert, kColorFrag, false},
    {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, kPositionLengthTextureColorVert,
     kLengthTextureColorFrag, false},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, kPositionTextureColorVert, kLabelDistanceFieldFrag,
     false},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, kPositionTextureColorVert, kLabelDistanceFieldGlowFrag,
     false},
    {GLProgram::SHADER_NAME_LABEL_NORMAL, kPositionTextureColorVert, kLabelNormalFrag, false},
    {GLProgram::SHADER_NAME_LABEL_OUTLINE, kPositionTextureColorVert, kLabelOutlineFrag, false},
    {GLProgram::SHADER_3D_POSITION, k3DPositionTextureVert, k3DColorFrag, false},
    {GLProgram::SHADER_3D_POSITION_TEXTURE, k3DPositionTextureVert, k3DColorTextureFrag, false},
    {GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, k3DSkinPositionTextureVert, k3DColorTextureFrag, false},
    {GLProgram::SHADER_3D_POSITION_NORMAL, k3DPositionNormalVert, k3DColorNormalFrag, true},
    {GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE, k3DPositionNormalVert, k3DColorNormalTextureFrag, true},
    {GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, k3DSkinPositionNormalVert, k3DColorNormalTextureFrag,
     true},
    {GLProgram::SHADER_3D_PARTICLE_COLOR, k3DParticleVert, k3DParticleColorFrag, false},
    {GLProgram::SHADER_3D_PARTICLE_TEXTURE, k3DParticleVert, k3DParticleTextureFrag, false},
};

// The cache returned by getInstance, null until first use and again after destroyInstance.
GLProgramCache* sharedCache = nullptr;

// Reads the light limits from the render hooks when a lit kind is built, so a kind built later
// uses whatever values the hooks return then.
std::string lightHeader() {
  const RenderHooks& hooks = renderHooks();
  char buffer[256];
  std::snprintf(buffer, sizeof(buffer),
                "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define "
                "MAX_SPOT_LIGHT_NUM %d \n",
                hooks.maxDirLightsInShader(), hooks.maxPointLightsInShader(), hooks.maxSpotLightsInShader());
  return buffer;
}

// Compiles and links one built-in kind into the program; false when it fails or the kind is unknown.
bool buildBuiltin(GLProgram* program, int type) {
  // Out-of-range types and a null program fail here before the table is indexed.
  if (!program || type < 0 || type >= GLProgramCache::kBuiltinTypeCount) return false;
  const BuiltinProgram& builtin = kBuiltins[type];
  bool compiled;
  if (builtin.lit) {
    std::string header = lightHeader();
    // The concatenated temporaries live until the call returns, which is enough because
    // initFromSources compiles them inside that call.
    compiled =
        program->initFromSources((header + builtin.vertex).c_str(), (header + builtin.fragment).c_str());
  } else {
    compiled = program->initFromSources(builtin.vertex, builtin.fragment);
  }
  if (!compiled) return false;
  // The stencil program's sources also spell the position "aVertex".
  if (type == GLProgramCache::kPositionUColor)
    program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
  // link also binds the fixed attribute table, so "aVertex" and "a_position" both end up at
  // location 0.
  if (!program->link()) return false;
  program->updateBuiltinUniformLocations();
  return true;
}

}  // namespace

// Null for any type outside the table.
const char* GLProgramCache::builtinName(int type) {
  return type >= 0 && type < kBuiltinTypeCount ? kBuiltins[type].name : nullptr;
}

// Created with nothrow new, so allocation failure gives null here, and a later call tries again.
GLProgramCache* GLProgramCache::getInstance() {
  if (!sharedCache) sharedCache = new (std::nothrow) GLProgramCache();
  return sharedCache;
}

// The global is cleared before the release, so a later getInstance creates a new cache instead of
// returning the released one.
void GLProgramCache::destroyInstance() {
  GLProgramCache* cache = sharedCache;
  sharedCache = nullptr;
  safeRelease(cache);
}

GLProgramCache::~GLProgramCache() {
  for (auto& entry : programs_) entry.second->release();
}

// A name already stored wins, even when it matches a built-in. Otherwise a built-in name is built
// on first request; after a failed attempt, tried_ makes every later call return null without
// rebuilding.
GLProgram* GLProgramCache::getProgram(const std::string& name) const {
  auto it = programs_.find(name);
  if (it != programs_.end()) return it->second;
  for (int type = 0; type < kBuiltinTypeCount; ++type) {
    if (name != kBuiltins[type].name) continue;
    if (tried_[type] || !buildAndStore(type)) return nullptr;
    // Cannot miss: a successful buildAndStore has just stored the program under this name.
    return programs_.find(name)->second;
  }
  return nullptr;
}

// The retain comes before any release, so storing the same program twice under one name retains
// then releases it and leaves its count unchanged.
void GLProgramCache::addProgram(GLProgram* program, const std::string& name) {
  if (program == nullptr) return;
  program->retain();
  auto [it, inserted] = programs_.emplace(name, program);
  if (!inserted) {
    GLProgram* old = it->second;
    it->second = program;
    old->release();
  }
}

// Ignores tried_ and builds every kind again, replacing and releasing any entry already stored
// under a built-in name.
void GLProgramCache::loadBuiltinPrograms() {
  for (int type = 0; type < kBuiltinTypeCount; ++type) buildAndStore(type);
}

bool GLProgramCache::buildAndStore(int type) const {
  // Set before anything can fail, so even an allocation failure counts as a tried build.
  tried_[type] = true;
  auto* program = new (std::nothrow) GLProgram();
  if (!program) return false;
  if (!buildBuiltin(program, type)) {
    logMessage("GLProgramCache: the built-in program %s is not available", kBuiltins[type].name);
    program->release();
    return false;
  }
  // An existing entry, whether built earlier or added by addProgram under a built-in name, is
  // released and replaced.
  auto [it, inserted] = programs_.emplace(kBuiltins[type].name, program);
  if (!inserted) {
    it->second->release();
    it->second = program;
  }
  return true;
}

// Builds a kind into the caller's program without storing it or touching tried_.
bool GLProgramCache::loadBuiltinProgram(GLProgram* program, int type) {
  return buildBuiltin(program, type);
}

}  // namespace mirelo
