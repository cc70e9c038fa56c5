/*
 * Creates a render queue only when no released id waits; otherwise hands back the most recently
 * released one.
 */
#include "mirelo/render/GroupCommandManager.h"

#include "mirelo/render/Renderer.h"

namespace mirelo {

int GroupCommandManager::getGroupID() {
  if (unusedIDs_.empty()) return renderer_->createRenderQueue();
  const int id = unusedIDs_.back();
  unusedIDs_.pop_back();
  return id;
}

void GroupCommandManager::releaseGroupID(int groupId) {
  unusedIDs_.push_back(groupId);
}

}  // namespace mirelo
