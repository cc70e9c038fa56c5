/*
 * Holds one shared Configuration that getInstance creates lazily and fills with fixed build
 * settings through init. gatherGLInfo later queries the current GL context through a replaceable
 * pair of function pointers. It stores each capability both in a typed field and under a "gl." key
 * in values_. getValue and getInfo read that map, so the GL keys exist only once gatherGLInfo has
 * run.
 */
#include "mirelo/foundation/Configuration.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <new>

namespace mirelo {

namespace {

Configuration* sharedConfiguration = nullptr;

// Thin wrappers that give the GL entry points the plain signatures GLQueries expects.
const unsigned char* realGetString(unsigned int name) {
  return glGetString(name);
}
void realGetIntegerv(unsigned int name, int* value) {
  glGetIntegerv(name, value);
}

// A GL string, or "" when the GL gives none (no context, or an error).
std::string glText(const Configuration::GLQueries& gl, unsigned int name) {
  const unsigned char* text = gl.getString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Starts at 0, so a query that writes nothing reads as 0.
int glInteger(const Configuration::GLQueries& gl, unsigned int name) {
  int value = 0;
  gl.getIntegerv(name, &value);
  return value;
}

}  // namespace

const char* engineVersion() {
  return "mirelo 3.5";
}

// Created on the first call; when allocation fails it returns null and a later call tries again.
Configuration* Configuration::getInstance() {
  if (!sharedConfiguration) {
    sharedConfiguration = new (std::nothrow) Configuration();
    if (sharedConfiguration) sharedConfiguration->init();
  }
  return sharedConfiguration;
}

// Drops the instance's reference and forgets it, so the next getInstance builds and initialises a
// fresh one.
void Configuration::destroyInstance() {
  if (sharedConfiguration) sharedConfiguration->release();
  sharedConfiguration = nullptr;
}

Configuration::Configuration() {
  // Rehashes as soon as the map holds more entries than it has buckets.
  values_.max_load_factor(1.0f);
}
Configuration::~Configuration() = default;

bool Configuration::init() {
  values_["mirelo.x.version"] = Value(engineVersion());
  values_["mirelo.x.compiled_with_profiler"] = Value(false);
  values_["mirelo.x.compiled_with_gl_state_cache"] = Value(true);
  values_["mirelo.x.build_type"] = Value("RELEASE");
  return true;
}

// A plain substring search of the whole extension text. It is false for every name until
// gatherGLInfo has run, and a partial name such as "vertex_array_object" matches any extension
// that contains it.
bool Configuration::hasExtension(const char* name) const {
  return glExtensions_.find(name) != std::string::npos;
}

void Configuration::gatherGLInfo() {
  gatherGLInfo(GLQueries{realGetString, realGetIntegerv});
}

void Configuration::gatherGLInfo(const GLQueries& gl) {
  values_["gl.vendor"] = Value(glText(gl, GL_VENDOR));
  values_["gl.renderer"] = Value(glText(gl, GL_RENDERER));
  values_["gl.version"] = Value(glText(gl, GL_VERSION));
  // Must be set before the hasExtension calls below, which search it.
  glExtensions_ = glText(gl, GL_EXTENSIONS);

  maxTextureSize_ = glInteger(gl, GL_MAX_TEXTURE_SIZE);
  values_["gl.max_texture_size"] = Value(getMaxTextureSize());
  maxTextureUnits_ = glInteger(gl, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
  values_["gl.max_texture_units"] = Value(maxTextureUnits_);
  // Asking for an enum the implementation does not know raises a GL error that a later, unrelated
  // error check would report as its own; ask only when the extension is there.
  maxSamplesAllowed_ =
      hasExtension("GL_APPLE_framebuffer_multisample") ? glInteger(gl, GL_MAX_SAMPLES_APPLE) : 0;
  values_["gl.max_samples_allowed"] = Value(maxSamplesAllowed_);

  supportsETC1_ = hasExtension("GL_OES_compressed_ETC1_RGB8_texture");
  values_["gl.supports_ETC1"] = Value(supportsETC1_);
  supportsS3TC_ = hasExtension("GL_EXT_texture_compression_s3tc");
  values_["gl.supports_S3TC"] = Value(supportsS3TC_);
  supportsATITC_ = hasExtension("GL_AMD_compressed_ATC_texture");
  values_["gl.supports_ATITC"] = Value(supportsATITC_);
  supportsPVRTC_ = hasExtension("GL_IMG_texture_compression_pvrtc");
  values_["gl.supports_PVRTC"] = Value(supportsPVRTC_);
  // OpenGL ES 2.0 always allows non-power-of-two textures (with clamped, unmipmapped sampling).
  supportsNPOT_ = true;
  values_["gl.supports_NPOT"] = Value(true);
  supportsBGRA8888_ = hasExtension("GL_IMG_texture_format_BGRA888");
  values_["gl.supports_BGRA8888"] = Value(supportsBGRA8888_);
  supportsDiscardFramebuffer_ = hasExtension("GL_EXT_discard_framebuffer");
  values_["gl.supports_discard_framebuffer"] = Value(supportsDiscardFramebuffer_);
  supportsShareableVAO_ = hasExtension("vertex_array_object");
  values_["gl.supports_vertex_array_object"] = Value(supportsShareableVAO_);
}

// Returns a copy; a missing key yields defaultValue, which is Value::EMPTY unless one is given.
Value Configuration::getValue(const std::string& key, const Value& defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

std::string Configuration::getInfo() const {
  return Value(values_).getDescription();
}

}  // namespace mirelo
