#include "mirelo/foundation/Event.h"

namespace mirelo {

Event::~Event() = default;

}  // namespace mirelo
