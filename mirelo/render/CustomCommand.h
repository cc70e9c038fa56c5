#pragma once

#include <functional>

#include "mirelo/render/RenderCommand.h"

namespace mirelo {

// A callback run at the command's place in the frame's order, after everything queued before it was drawn.
class CustomCommand : public RenderCommand {
 public:
  CustomCommand();

  // The global order only; the model-view is not kept.
  void init(float globalOrder, const Mat4& modelView, uint32_t flags);
  void initGlobalOrder(float globalOrder) { globalOrder_ = globalOrder; }

  // Calls func when it is set.
  void execute();

  std::function<void()> func;
};

}  // namespace mirelo
