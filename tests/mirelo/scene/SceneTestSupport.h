/*
 * Shared helpers for the scene tests. Recording wraps Node or ProtectedNode so that each
 * life-cycle call and each draw appends "name:call" to a caller-owned CallLog; it also keeps the
 * transform and flags of its last draw. TestNode is a bare named node. LogCapture sends log output
 * to a static list while it is alive. Every create autoreleases, so the caller's pool holds the
 * first reference.
 */
#pragma once

#include <string>
#include <vector>

#include "mirelo/foundation/Log.h"
#include "mirelo/scene/Node.h"
#include "mirelo/scene/ProtectedNode.h"

namespace mirelo::testing {

// Shared record of calls, in order, as "name:call".
using CallLog = std::vector<std::string>;

// A node that records its life-cycle calls and its draws.
template <class Base>
class Recording : public Base {
 public:
  static Recording* create(const std::string& name, CallLog* log) {
    auto* node = new Recording(log);
    node->setName(name);
    node->autorelease();
    return node;
  }

  void onEnter() override {
    record("enter");
    Base::onEnter();
  }
  void onEnterTransitionFinished() override {
    record("enterFinished");
    Base::onEnterTransitionFinished();
  }
  void onExitTransitionStart() override {
    record("exitStart");
    Base::onExitTransitionStart();
  }
  void onExit() override {
    record("exit");
    Base::onExit();
  }
  void cleanup() override {
    record("cleanup");
    Base::cleanup();
  }
  // Base::draw is never called, so nothing is rendered; only the arguments and the call are
  // recorded.
  void draw(Renderer*, const Mat4& transform, uint32_t flags) override {
    lastDrawTransform = transform;
    lastDrawFlags = flags;
    record("draw");
  }

  Mat4 lastDrawTransform;
  uint32_t lastDrawFlags = 0;

 private:
  explicit Recording(CallLog* log) : log_(log) {}
  void record(const char* call) {
    // A null log is allowed and records nothing.
    if (log_ != nullptr) log_->push_back(this->getName() + ":" + call);
  }
  CallLog* log_;
};

using RecordingNode = Recording<Node>;
using RecordingProtectedNode = Recording<ProtectedNode>;

// A plain node for tests that need nothing recorded.
class TestNode : public Node {
 public:
  static TestNode* create(const std::string& name = "") {
    auto* node = new TestNode();
    node->setName(name);
    node->autorelease();
    return node;
  }
};

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture() {
    lines().clear();
    // lines() is a function-local static, so the lambda can reach it without capturing anything.
    setLogForwarder([](const char* line) { lines().push_back(line); });
  }
  // Destroying any LogCapture removes the forwarder outright, and constructing one clears lines
  // that another one collected.
  ~LogCapture() { setLogForwarder(nullptr); }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> captured;
    return captured;
  }
  bool contains(const std::string& text) const {
    for (const auto& line : lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

}  // namespace mirelo::testing
