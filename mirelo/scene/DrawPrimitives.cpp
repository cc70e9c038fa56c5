/*
 * Holds the shared program and the initialised flag; release lets the program go and clears both
 * so they can be set up again later.
 */
#include "mirelo/scene/DrawPrimitives.h"

#include "mirelo/render/GLProgram.h"

namespace mirelo::DrawPrimitives {

namespace {

GLProgram* sharedProgram = nullptr;
bool initialised = false;

}  // namespace

bool isInitialised() {
  return initialised;
}

void release() {
  safeRelease(sharedProgram);
  sharedProgram = nullptr;
  initialised = false;
}

}  // namespace mirelo::DrawPrimitives
