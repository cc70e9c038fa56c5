#pragma once

#include <cstddef>
#include <string>

namespace support {

// How many times part stands in text, counted without overlaps: how often a log says a line, for a test
// that wants it said once and no more.
size_t occurrences(const std::string& text, const std::string& part);

}  // namespace support
