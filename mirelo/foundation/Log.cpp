#include "mirelo/foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace mirelo {

namespace {
constexpr int kMaxLogLength = 16 * 1024;
// Lines may be logged from any thread (the image read-ahead and the texture loader log what does not
// decode), while the main thread installs and removes where they go.
std::atomic<LogForwarder> gForwarder{nullptr};
std::atomic<LogSink*> gSink{nullptr};
}  // namespace

void setLogForwarder(LogForwarder forwarder) {
  gForwarder.store(forwarder);
}

void setLogSink(LogSink* sink) {
  gSink.store(sink);
}

void logMessageV(const char* format, va_list args) {
  char buf[kMaxLogLength];
  vsnprintf(buf, kMaxLogLength - 3, format, args);
  // vsnprintf stops at kMaxLogLength - 4 characters; the newline always fits after them.
  std::strcat(buf, "\n");
  std::fputs(buf, stdout);
  std::fflush(stdout);
  if (LogForwarder forwarder = gForwarder.load()) forwarder(buf);
  if (LogSink* sink = gSink.load()) sink->log(buf);
}

void logMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logMessageV(format, args);
  va_end(args);
}

}  // namespace mirelo
