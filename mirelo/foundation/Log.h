#pragma once

#include <cstdarg>

namespace mirelo {

// The engine's one log function: printf-style, one line to standard output, flushed.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logMessageV(const char* format, va_list args);

// Where finished log lines are also offered (the director's console, once it exists). Logging never
// creates anything: with no forwarder installed, lines only go to standard output.
using LogForwarder = void (*)(const char* line);
void setLogForwarder(LogForwarder forwarder);

// Where every finished line is also offered from any thread: the director's console, which queues lines
// while its forwarding is on. The director installs its console here and removes it before the console
// goes; the log itself knows nothing of what lies behind the sink.
class LogSink {
 public:
  virtual void log(const char* line) = 0;

 protected:
  ~LogSink() = default;
};
void setLogSink(LogSink* sink);

}  // namespace mirelo
