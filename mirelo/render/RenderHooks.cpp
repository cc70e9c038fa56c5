#include "mirelo/render/RenderHooks.h"

namespace mirelo {

RenderHooks& renderHooks() {
  static RenderHooks hooks;
  return hooks;
}

}  // namespace mirelo
