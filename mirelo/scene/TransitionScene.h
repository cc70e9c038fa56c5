#pragma once

#include "mirelo/scene/Scene.h"

namespace mirelo {

// A scene that carries out a change of scenes itself. When the director switches to one, the outgoing scene
// gets no exit, exit-transition-start or cleanup calls from the director; when it switches away from one,
// the incoming scene gets no enter calls. The transition makes those calls itself, at the moments its own
// exchange calls for, and so holds on to the scenes it exchanges for as long as it needs them.
//
// The class has no create function: it is built as the base of a transition that does the exchange.
class TransitionScene : public Scene {
 protected:
  TransitionScene() = default;
  ~TransitionScene() override;
};

}  // namespace mirelo
