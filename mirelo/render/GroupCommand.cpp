#include "mirelo/render/GroupCommand.h"

#include "mirelo/render/GroupCommandManager.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/scene/Director.h"

namespace mirelo {

GroupCommand::GroupCommand() : GroupCommand(Director::getInstance()->getRenderer()) {}

GroupCommand::GroupCommand(Renderer* renderer) : renderer_(renderer) {
  type_ = Type::GROUP_COMMAND;
  renderQueueID_ = renderer_->getGroupCommandManager()->getGroupID();
}

GroupCommand::~GroupCommand() {
  renderer_->getGroupCommandManager()->releaseGroupID(renderQueueID_);
}

void GroupCommand::init(float globalOrder) {
  globalOrder_ = globalOrder;
  GroupCommandManager* manager = renderer_->getGroupCommandManager();
  manager->releaseGroupID(renderQueueID_);
  renderQueueID_ = manager->getGroupID();
}

}  // namespace mirelo
