#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "mirelo/foundation/Vector.h"
#include "mirelo/scene/ActionInterval.h"

namespace mirelo {

// Runs its actions one after the other. Longer lists are pairs folded from the left, ((a1, a2), a3) ...;
// the first part's share of the whole duration (the split) decides which part a progress belongs to.
class Sequence : public ActionInterval {
 public:
  // The actions up to the first null, folded from the left; a single action is paired with an
  // ExtraAction. Null when the first action is null. Sequence::create(a, b) is the pair (a, b).
  template <typename... Rest>
  requires(std::is_convertible_v<Rest, FiniteTimeAction*>&&...) static Sequence* create(
      FiniteTimeAction* first, Rest... rest) {
    FiniteTimeAction* const actions[] = {first, static_cast<FiniteTimeAction*>(rest)...};
    return createFromList(actions, sizeof...(Rest) + 1);
  }
  // Empty, or holding a null anywhere: null. One action: paired with an ExtraAction.
  static Sequence* create(const Vector<FiniteTimeAction*>& actions);

  Sequence* clone() const override;
  Sequence* reverse() const override;
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float t) override;

  FiniteTimeAction* getFirst() const { return actions_[0]; }
  FiniteTimeAction* getSecond() const { return actions_[1]; }
  float getSplit() const { return split_; }

 protected:
  Sequence() = default;
  ~Sequence() override;

  // Both parts are required.
  bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

 private:
  // Null when either part is null.
  static Sequence* createPair(FiniteTimeAction* first, FiniteTimeAction* second);
  static Sequence* createFromList(FiniteTimeAction* const* actions, std::size_t count);

  FiniteTimeAction* actions_[2] = {nullptr, nullptr};
  float split_ = 0;
  int32_t last_ = -1;
};

}  // namespace mirelo
