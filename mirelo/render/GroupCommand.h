#pragma once

#include "mirelo/render/RenderCommand.h"

namespace mirelo {

class Renderer;

// Draws a whole render queue at the command's place in the outer order.
class GroupCommand : public RenderCommand {
 public:
  // Takes an id from the director's renderer.
  GroupCommand();
  // Takes an id from the given renderer (tests, or a renderer that is not the director's).
  explicit GroupCommand(Renderer* renderer);
  ~GroupCommand() override;
  GroupCommand(const GroupCommand&) = delete;
  GroupCommand& operator=(const GroupCommand&) = delete;

  // Sets the global order and takes its id again.
  void init(float globalOrder);

  int getRenderQueueID() const { return renderQueueID_; }

 protected:
  Renderer* renderer_ = nullptr;
  int renderQueueID_ = 0;
};

}  // namespace mirelo
