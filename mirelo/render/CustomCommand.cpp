/*
 * Wraps a std::function as a render command; executing the command only invokes that callback.
 */
#include "mirelo/render/CustomCommand.h"

namespace mirelo {

CustomCommand::CustomCommand() {
  type_ = Type::CUSTOM_COMMAND;
}

void CustomCommand::init(float globalOrder, const Mat4& modelView, uint32_t flags) {
  RenderCommand::init(globalOrder, modelView, flags);
}

void CustomCommand::execute() {
  // An unset func makes execute a no-op instead of throwing std::bad_function_call.
  if (func) func();
}

}  // namespace mirelo
