#include "mirelo/scene/TransitionScene.h"

namespace mirelo {

// Out of line, so that the type information the director's switch asks for lives in one place.
TransitionScene::~TransitionScene() = default;

}  // namespace mirelo
