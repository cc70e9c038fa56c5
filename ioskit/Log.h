#pragma once

namespace ioskit {

// The platform log facility: one line, prefixed with the process name, to standard error.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ioskit
