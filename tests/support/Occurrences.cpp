/*
 * Counts non-overlapping occurrences of a substring by repeated std::string::find.
 */
#include "tests/support/Occurrences.h"

namespace support {

size_t occurrences(const std::string& text, const std::string& part) {
  if (part.empty()) return 0;
  size_t n = 0;
  // "aa" in "aaa" counts once.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

}  // namespace support
