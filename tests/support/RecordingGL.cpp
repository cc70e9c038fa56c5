/*
 * Swaps the engine's GL function table for recording stubs while a RecordingGL lives. The
 * destructor restores the saved table and the previous recorder, so recorders nest.
 */
#include "tests/support/RecordingGL.h"

#include <cstdio>

namespace mirelo::test {

RecordingGL* RecordingGL::current_ = nullptr;

namespace {

// Counter for fake object names, reset to 1 by each new recorder.
GLuint nextName = 1;

void GL_APIENTRY generateNames(GLsizei n, GLuint* names) {
  for (GLsizei i = 0; names && i < n; ++i) names[i] = nextName++;
}

}  // namespace

RecordingGL::RecordingGL() : saved_(gl()), previous_(current_) {
  current_ = this;
  nextName = 1;
  GLFunctions& t = gl();
// Each entry forwards the GL symbol name and its arguments to dispatch.
#define MIRELO_RECORD_ENTRY(ret, member, symbol, params) \
  t.member = [](auto... a) -> ret { return RecordingGL::dispatch<ret>(#symbol, a...); };
  MIRELO_GL_CORE_FUNCTIONS(MIRELO_RECORD_ENTRY)
  MIRELO_GL_EXTENSION_FUNCTIONS(MIRELO_RECORD_ENTRY)
#undef MIRELO_RECORD_ENTRY
  t.createProgram = []() -> GLuint {
    dispatch<void>("glCreateProgram");
    return nextName++;
  };
  t.createShader = [](GLenum type) -> GLuint {
    dispatch<void>("glCreateShader", type);
    return nextName++;
  };
  t.genTextures = [](GLsizei n, GLuint* names) {
    dispatch<void>("glGenTextures", n, names);
    generateNames(n, names);
  };
  t.genBuffers = [](GLsizei n, GLuint* names) {
    dispatch<void>("glGenBuffers", n, names);
    generateNames(n, names);
  };
}

RecordingGL::~RecordingGL() {
  gl() = saved_;
  current_ = previous_;
}

size_t RecordingGL::count(const std::string& prefix) const {
  size_t n = 0;
  for (const std::string& c : calls_) {
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  }
  return n;
}

}  // namespace mirelo::test
