#pragma once

#include "mirelo/foundation/Ref.h"

namespace mirelo {

class Timer;

// A script function that a script binding has the scheduler run every `interval` seconds (every frame for
// 0), until the binding marks the entry for deletion. The scheduler runs these after its timers; the
// engine itself makes none.
class ScriptHandlerEntry : public Ref {
 public:
  // Autoreleased; null when out of memory.
  static ScriptHandlerEntry* create(int handler, float interval, bool paused);
  ~ScriptHandlerEntry() override;

  int getHandler() const { return handler_; }
  // Fires a schedule event for the handler through the installed script engine.
  Timer* getTimer() const { return timer_; }
  bool isPaused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }
  bool isMarkedForDeletion() const { return markedForDeletion_; }
  // The scheduler lets the entry go at its next update.
  void markForDeletion() { markedForDeletion_ = true; }

  ScriptHandlerEntry(const ScriptHandlerEntry&) = delete;
  ScriptHandlerEntry& operator=(const ScriptHandlerEntry&) = delete;

 private:
  ScriptHandlerEntry(int handler, bool paused) : handler_(handler), paused_(paused) {}

  int handler_;
  Timer* timer_ = nullptr;  // owned
  bool paused_;
  bool markedForDeletion_ = false;
};

}  // namespace mirelo
