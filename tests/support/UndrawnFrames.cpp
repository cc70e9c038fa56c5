/*
 * For the object's life, scope_ installs a copy of the current GL table in which clear, drawArrays
 * and drawElements do nothing.
 */
#include "tests/support/UndrawnFrames.h"

#include "ioskit/Headless.h"

namespace support {

UndrawnFrames::UndrawnFrames() : scope_(withoutPixels()) {}

mirelo::GLFunctions UndrawnFrames::withoutPixels() {
  mirelo::GLFunctions table = mirelo::gl();
  table.clear = [](GLbitfield) {};
  table.drawArrays = [](GLenum, GLint, GLsizei) {};
  table.drawElements = [](GLenum, GLsizei, GLenum, const void*) {};
  return table;
}

void UndrawnFrames::step(int refreshes) {
  // A count of zero or less steps nothing.
  if (refreshes <= 0) return;
  {
    UndrawnFrames undrawn;
    ioskit::Headless::step(refreshes - 1);
  }
  ioskit::Headless::step(1);
}

}  // namespace support
