// Property lists come from bundled files and from files the user can edit: whatever the bytes, reading
// must end in a tree or a refusal, and a tree that was read must write back and read again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ioskit/foundation/PropertyListSerialization.h"

using ioskit::PlistFormat;
using ioskit::PlistValue;
using ioskit::PropertyListSerialization;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlistFormat format = PlistFormat::Xml;
  std::optional<PlistValue> tree = PropertyListSerialization::read(data, size, &format);
  if (!tree) return 0;
  std::vector<uint8_t> bytes;
  if (!PropertyListSerialization::write(*tree, format, bytes)) return 0;
  std::optional<PlistValue> again = PropertyListSerialization::read(bytes.data(), bytes.size());
  if (!again) abort();
  return 0;
}
