#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ioskit/foundation/PlistValue.h"

namespace ioskit {

enum class PlistFormat { Xml, Binary };

// Reading and writing property lists (XML and binary) to and from PlistValue trees. Property lists come
// from outside (bundled files, files the user can edit), so every failure is a log line and an empty
// result, never a crash.
class PropertyListSerialization {
 public:
  // Parses bytes in either format (detected from the content). Elements that have no place in the tree
  // (keyed-archive identifiers) are left out. A tree nested deeper than kMaxDepth is refused.
  static std::optional<PlistValue> read(const void* bytes, size_t size, PlistFormat* format = nullptr);
  static std::optional<PlistValue> readFile(const std::string& path, PlistFormat* format = nullptr);

  static bool write(const PlistValue& value, PlistFormat format, std::vector<uint8_t>& out);
  // Writes the file; atomically means through a temporary file renamed into place (see FileManager).
  static bool writeFile(const PlistValue& value, const std::string& path, PlistFormat format,
                        bool atomically);

  static constexpr int kMaxDepth = 256;
};

}  // namespace ioskit
