/*
 * Formats a message and writes it to standard error after the application's name; text past 4095
 * characters is cut off.
 */
#include "ioskit/Log.h"

#include <cstdarg>
#include <cstdio>

#include "ioskit/foundation/Bundle.h"

namespace ioskit {

void log(const char* format, ...) {
  char buf[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  std::fprintf(stderr, "%s: %s\n", Bundle::applicationName().c_str(), buf);
}

}  // namespace ioskit
