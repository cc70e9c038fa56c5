#pragma once

#include <cstdarg>

namespace mirelo {

class Console;

// The engine's one log function: printf-style, one line to standard output, flushed.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logMessageV(const char* format, va_list args);

// Where finished log lines are also offered (the director's console, once it exists). Logging never
// creates anything: with no forwarder installed, lines only go to standard output.
using LogForwarder = void (*)(const char* line);
void setLogForwarder(LogForwarder forwarder);

// The director's console, which queues every line while its forwarding is on. The director installs it
// and removes it before the console goes.
void setLogConsole(Console* console);

}  // namespace mirelo
