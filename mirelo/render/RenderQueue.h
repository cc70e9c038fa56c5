#pragma once

#include <cstddef>
#include <vector>

#include "mirelo/render/RenderCommand.h"

namespace mirelo {

// The commands of one render queue, in five groups drawn in this order: negative global order, 3D opaque,
// 3D transparent, zero global order, positive global order.
class RenderQueue {
 public:
  enum QueueGroup {
    GLOBALZ_NEG = 0,
    OPAQUE_3D = 1,
    TRANSPARENT_3D = 2,
    GLOBALZ_ZERO = 3,
    GLOBALZ_POS = 4,
    QUEUE_COUNT = 5,
  };

  // Into the group of the command's global order (and 3D flags), after the commands already there. Inline:
  // every drawn node pushes a command every frame.
  void push(RenderCommand* command) {
    const float z = command->getGlobalOrder();
    if (z < 0) {
      commands_[GLOBALZ_NEG].push_back(command);
    } else if (z > 0) {
      commands_[GLOBALZ_POS].push_back(command);
    } else if (command->is3D()) {
      commands_[command->isTransparent() ? TRANSPARENT_3D : OPAQUE_3D].push_back(command);
    } else {
      commands_[GLOBALZ_ZERO].push_back(command);
    }
  }
  // Negative and positive groups by ascending global order, the transparent 3D group by descending depth.
  void sort();
  void clear();
  bool empty() const;
  size_t size() const;

  const std::vector<RenderCommand*>& getSubQueue(QueueGroup group) const { return commands_[group]; }

  // The GL state on entry to the queue's visit, put back when it ends.
  void saveRenderState();
  void restoreRenderState();

 private:
  std::vector<RenderCommand*> commands_[QUEUE_COUNT];
  bool isCullEnabled_ = false;
  bool isDepthEnabled_ = false;
  bool isDepthWrite_ = false;
};

}  // namespace mirelo
