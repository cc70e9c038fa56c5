#include "mirelo/scene/ActionInstant.h"

namespace mirelo {

void ActionInstant::step(float /*dt*/) {
  update(1);
}

}  // namespace mirelo
