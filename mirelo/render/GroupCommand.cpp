#include "mirelo/render/GroupCommand.h"

#include "mirelo/render/GroupCommandManager.h"
#include "mirelo/render/RenderHooks.h"
#include "mirelo/render/Renderer.h"

namespace mirelo {

GroupCommand::GroupCommand() : GroupCommand(renderHooks().renderer()) {}

// Without a renderer the command keeps queue 0, which the renderer refuses to draw as a group.
GroupCommand::GroupCommand(Renderer* renderer) : renderer_(renderer) {
  type_ = Type::GROUP_COMMAND;
  if (renderer_) renderQueueID_ = renderer_->getGroupCommandManager()->getGroupID();
}

GroupCommand::~GroupCommand() {
  if (renderer_) renderer_->getGroupCommandManager()->releaseGroupID(renderQueueID_);
}

void GroupCommand::init(float globalOrder) {
  globalOrder_ = globalOrder;
  if (!renderer_) return;
  GroupCommandManager* manager = renderer_->getGroupCommandManager();
  manager->releaseGroupID(renderQueueID_);
  renderQueueID_ = manager->getGroupID();
}

}  // namespace mirelo
