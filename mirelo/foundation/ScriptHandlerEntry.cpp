/*
 * Pairs a script handler entry with a private repeating timer. The entry holds the handler id and
 * the pause flag, and on each tick the timer sends a schedule event with a null target through the
 * installed script engine.
 */
#include "mirelo/foundation/ScriptHandlerEntry.h"

#include <new>

#include "mirelo/foundation/ScriptEngineRegistry.h"
#include "mirelo/foundation/Timer.h"

namespace mirelo {

namespace {

// Runs its entry's script function; it repeats for ever, so it never cancels itself.
class ScriptHandlerTimer : public Timer {
 public:
  ScriptHandlerTimer(int handler, float interval) : handler_(handler) {
    setupTimerWithInterval(interval, kRepeatForever, 0.0f);
  }
  void trigger() override {
    ScriptEngineRegistry::getInstance()->sendScheduleEvent(handler_, elapsed_, nullptr);
  }
  void cancel() override {}

 private:
  int handler_;
};

}  // namespace

// If the timer cannot be made, the entry is deleted directly, since it is not yet autoreleased;
// its destructor then releases a null timer.
ScriptHandlerEntry* ScriptHandlerEntry::create(int handler, float interval, bool paused) {
  auto* entry = new (std::nothrow) ScriptHandlerEntry(handler, paused);
  if (!entry) return nullptr;
  entry->timer_ = new (std::nothrow) ScriptHandlerTimer(handler, interval);
  if (!entry->timer_) {
    delete entry;
    return nullptr;
  }
  entry->autorelease();
  return entry;
}

ScriptHandlerEntry::~ScriptHandlerEntry() {
  safeRelease(timer_);
}

}  // namespace mirelo
