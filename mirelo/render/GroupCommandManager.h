#pragma once

#include <vector>

#include "mirelo/foundation/Ref.h"

namespace mirelo {

class Renderer;

// Hands out render-queue ids for group commands; released ids are reused last in, first out.
class GroupCommandManager : public Ref {
 public:
  explicit GroupCommandManager(Renderer* renderer) : renderer_(renderer) {}
  ~GroupCommandManager() override = default;

  int getGroupID();
  void releaseGroupID(int groupId);

 private:
  Renderer* renderer_;  // the owner
  std::vector<int> unusedIDs_;
};

}  // namespace mirelo
