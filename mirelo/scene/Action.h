#pragma once

#include <cstdint>
#include <string>

#include "mirelo/foundation/Clonable.h"
#include "mirelo/foundation/Ref.h"

namespace mirelo {

class Node;

// A timed change applied to one node, its target. The action manager starts it with
// startWithTarget, steps it once per frame and, once isDone, stops and removes it.
class Action : public Ref, public Clonable {
 public:
  static constexpr int32_t INVALID_TAG = -1;

  virtual std::string getDescription() const;
  Action* clone() const override { return nullptr; }
  virtual Action* reverse() const { return nullptr; }
  virtual bool isDone() const { return true; }
  virtual void startWithTarget(Node* target);
  virtual void stop();
  virtual void step(float dt);
  // Progress t, 0..1.
  virtual void update(float t);

  Node* getTarget() const { return target_; }
  void setTarget(Node* target) { target_ = target; }
  Node* getOriginalTarget() const { return originalTarget_; }
  void setOriginalTarget(Node* target) { originalTarget_ = target; }
  int32_t getTag() const { return tag_; }
  void setTag(int32_t tag) { tag_ = tag; }

 protected:
  Action() = default;
  ~Action() override = default;

  Node* originalTarget_ = nullptr;
  Node* target_ = nullptr;
  int32_t tag_ = INVALID_TAG;
};

}  // namespace mirelo
