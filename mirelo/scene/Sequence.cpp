/*
 * Builds sequences as nested pairs and plays one pair by dividing progress at the split.
 * createPair is the only place a Sequence is made; the list and Vector forms fold into it from the
 * left, so (a, b, c) becomes ((a, b), c). startWithTarget computes the split and resets last_, and
 * update then hands each part its own local progress, finishing a part it leaves before starting
 * the next.
 */
#include "mirelo/scene/Sequence.h"

#include <new>

#include "mirelo/scene/ExtraAction.h"

namespace mirelo {

Sequence* Sequence::createPair(FiniteTimeAction* first, FiniteTimeAction* second) {
  if (first == nullptr || second == nullptr) return nullptr;
  auto* sequence = new (std::nothrow) Sequence();
  if (sequence == nullptr) return nullptr;
  if (!sequence->initWithTwoActions(first, second)) {
    delete sequence;
    return nullptr;
  }
  sequence->autorelease();
  return sequence;
}

Sequence* Sequence::createFromList(FiniteTimeAction* const* actions, std::size_t count) {
  std::size_t n = 0;
  while (n < count && actions[n] != nullptr) ++n;
  if (n == 0) return nullptr;
  // A lone action is paired with an ExtraAction so that every Sequence has exactly two parts.
  if (n == 1) return createPair(actions[0], ExtraAction::create());
  Sequence* folded = createPair(actions[0], actions[1]);
  // A failed pair ends the loop and the whole result is null.
  for (std::size_t i = 2; i < n && folded != nullptr; ++i) folded = createPair(folded, actions[i]);
  return folded;
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) {
  if (actions.size() == 0) return nullptr;
  for (FiniteTimeAction* action : actions) {
    // Unlike the variadic form, a null anywhere in the Vector rejects the whole list.
    if (action == nullptr) return nullptr;
  }
  if (actions.size() == 1) return createPair(actions.at(0), ExtraAction::create());
  Sequence* folded = createPair(actions.at(0), actions.at(1));
  for (std::size_t i = 2; i < actions.size() && folded != nullptr; ++i)
    folded = createPair(folded, actions.at(i));
  return folded;
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
  if (first == nullptr || second == nullptr) return false;
  // A sum of exactly 0 (two instant parts) becomes the smallest duration, like any interval.
  initWithDuration(first->getDuration() + second->getDuration());
  // Both parts are retained here and released in the destructor.
  first->retain();
  second->retain();
  actions_[0] = first;
  actions_[1] = second;
  return true;
}

Sequence::~Sequence() {
  safeRelease(actions_[0]);
  safeRelease(actions_[1]);
}

Sequence* Sequence::clone() const {
  if (actions_[0] == nullptr || actions_[1] == nullptr) return nullptr;
  return createPair(actions_[0]->clone(), actions_[1]->clone());
}

Sequence* Sequence::reverse() const {
  if (actions_[0] == nullptr || actions_[1] == nullptr) return nullptr;
  // Either part without a reverse makes the whole irreversible rather than silently shorter.
  return createPair(actions_[1]->reverse(), actions_[0]->reverse());
}

bool Sequence::isDone() const {
  return ActionInterval::isDone();
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The first part's share of the total: parts of 1 s and 3 s give a split of 0.25.
  split_ = actions_[0]->getDuration() / duration_;
  // -1 means no part has started yet; stop and update both depend on it.
  last_ = -1;
}

void Sequence::stop() {
  // Only the part that ran last is still started, so only it is stopped.
  if (last_ != -1) actions_[last_]->stop();
  ActionInterval::stop();
}

void Sequence::step(float dt) {
  ActionInterval::step(dt);
}

void Sequence::update(float t) {
  int32_t found = 0;
  float localT = 1;
  // With split 0.25, t 0.1 goes to the first part at local progress 0.4, and t 0.625 goes to the
  // second at (0.625 - 0.25) / 0.75 = 0.5.
  if (split_ > t) {
    found = 0;
    localT = t / split_;
    if (last_ == 1) {
      // Time went back from the second part into the first.
      actions_[1]->update(0);
      actions_[1]->stop();
    }
  } else {
    found = 1;
    // A split of 1 means the second part has no share of the time, so it gets 1 instead of a
    // division by zero.
    localT = split_ == 1 ? 1 : (t - split_) / (1 - split_);
    if (last_ == -1) {
      // The first update already lies in the second part: the first still runs, start to end.
      actions_[0]->startWithTarget(target_);
      actions_[0]->update(1);
      actions_[0]->stop();
    } else if (last_ == 0) {
      // Moving forward out of the first part: it is driven to its end and stopped before the
      // second starts.
      actions_[0]->update(1);
      actions_[0]->stop();
    }
  }

  // A part that is still current and already done is not updated again.
  if (found == last_ && actions_[found]->isDone()) return;
  // Entering a part, whether for the first time or again after a jump back, restarts it on the
  // target.
  if (found != last_) actions_[found]->startWithTarget(target_);
  actions_[found]->update(localT);
  last_ = found;
}

}  // namespace mirelo
