#pragma once

#include "mirelo/render/GLFunctions.h"

namespace support {

// While one exists, the engine's GL calls that fill pixels (glClear, glDrawArrays, glDrawElements) do
// nothing; every other call (state, buffers, textures, programs) still reaches GL. Frames stepped under it
// run the whole main loop (update, visit, batching, presenting) but leave the picture undrawn, which on the
// software rasteriser is most of a frame's cost. Each frame clears and redraws everything, so the first
// frame drawn afterwards is the picture it would have been anyway: step the frames nobody looks at under
// one and the last frame (the one whose pixels a test reads) without.
//
//   { support::UndrawnFrames undrawn; ioskit::Headless::step(59); }
//   ioskit::Headless::step(1);  // drawn in full
class UndrawnFrames {
 public:
  UndrawnFrames();
  ~UndrawnFrames() = default;
  UndrawnFrames(const UndrawnFrames&) = delete;
  UndrawnFrames& operator=(const UndrawnFrames&) = delete;

  // n refreshes of which all but the last are undrawn; the last is drawn in full.
  static void step(int refreshes);

 private:
  static mirelo::GLFunctions withoutPixels();
  mirelo::ScopedGLFunctions scope_;
};

}  // namespace support
