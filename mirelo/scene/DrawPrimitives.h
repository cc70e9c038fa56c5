#pragma once

#include "mirelo/foundation/ColorRGBAF.h"

// What remains of the engine's immediate-mode drawing functions: their shared state only. Nothing draws
// through them any more; the draw node took their place.
namespace mirelo::DrawPrimitives {

// The colour they start with.
constexpr ColorRGBAF kDefaultColor = ColorRGBAF::WHITE;

// Whether their shared program has been made.
bool isInitialised();
// Lets their shared program go (when there is one) and marks them uninitialised; the director's reset calls
// it.
void release();

}  // namespace mirelo::DrawPrimitives
