#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "mirelo/foundation/Ref.h"

namespace mirelo::testing {

// A Ref that records its tag in a log when it is deleted, and can run a callback from its destructor to
// look at (or change) the container that just released it.
class Probe : public Ref {
 public:
  explicit Probe(std::vector<int>* log, int tag = 0, std::function<void(Probe*)> onDelete = {})
      : log_(log), tag_(tag), onDelete_(std::move(onDelete)) {}
  ~Probe() override {
    if (log_) log_->push_back(tag_);
    if (onDelete_) onDelete_(this);
  }
  int tag() const { return tag_; }

 private:
  std::vector<int>* log_;
  int tag_;
  std::function<void(Probe*)> onDelete_;
};

}  // namespace mirelo::testing
