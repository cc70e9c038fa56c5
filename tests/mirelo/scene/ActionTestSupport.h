#pragma once

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "mirelo/scene/ActionInterval.h"

namespace mirelo {

// An interval action that writes what is done to it into a shared log ("a.start", "a.update(0.5)",
// "a.stop"), so tests can check the order in which a container drives its parts.
class SpyAction : public ActionInterval {
 public:
  static SpyAction* create(const std::string& name, float duration, std::vector<std::string>* log,
                           bool reversible = true) {
    auto* action = new (std::nothrow) SpyAction();
    action->initWithDuration(duration);
    action->name_ = name;
    action->log_ = log;
    action->reversible_ = reversible;
    action->autorelease();
    return action;
  }

  SpyAction* clone() const override { return create(name_, duration_, log_, reversible_); }
  SpyAction* reverse() const override {
    return reversible_ ? create("~" + name_, duration_, log_, reversible_) : nullptr;
  }
  void startWithTarget(Node* target) override {
    ActionInterval::startWithTarget(target);
    log_->push_back(name_ + ".start");
  }
  void stop() override {
    log_->push_back(name_ + ".stop");
    ActionInterval::stop();
  }
  void update(float t) override {
    updates.push_back(t);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s.update(%g)", name_.c_str(), static_cast<double>(t));
    log_->push_back(buffer);
  }

  const std::string& name() const { return name_; }
  std::vector<float> updates;

 private:
  std::string name_;
  std::vector<std::string>* log_ = nullptr;
  bool reversible_ = true;
};

}  // namespace mirelo
