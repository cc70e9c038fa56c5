// Property lists come from bundled files and from files the user can edit: whatever the bytes, reading
// must end in a tree or a refusal, a tree that was read must write back and read again the same, and
// the engine's conversion to and from Values must hold up on whatever the reader accepts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ioskit/foundation/PropertyListSerialization.h"
#include "mirelo/platform/FileUtilsApple.h"

using ioskit::PlistFormat;
using ioskit::PlistValue;
using ioskit::PropertyListSerialization;
using mirelo::FileUtilsApple;

namespace {

// Tree equality that takes a NaN to equal itself, as a NaN written and read back is still a NaN, and
// dates to within a few microseconds (the library rounds them); a date within a second of the reference
// date may also lose its sign, as the library hands out the fraction without one.
bool same(const PlistValue& a, const PlistValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case PlistValue::Kind::Date:
      return std::fabs(a.asDate() - b.asDate()) <= 4e-6 ||
             (std::fabs(a.asDate()) < 1 && std::fabs(std::fabs(a.asDate()) - std::fabs(b.asDate())) <= 4e-6);
    case PlistValue::Kind::Real:
      return a.asReal() == b.asReal() || (a.asReal() != a.asReal() && b.asReal() != b.asReal());
    case PlistValue::Kind::Array:
      if (a.asArray().size() != b.asArray().size()) return false;
      for (size_t i = 0; i < a.asArray().size(); ++i) {
        if (!same(a.asArray()[i], b.asArray()[i])) return false;
      }
      return true;
    case PlistValue::Kind::Dictionary:
      if (a.asDictionary().size() != b.asDictionary().size()) return false;
      for (const auto& [key, value] : a.asDictionary()) {
        const PlistValue* other = b.find(key);
        if (!other || !same(value, *other)) return false;
      }
      return true;
    default:
      return a == b;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlistFormat format = PlistFormat::Xml;
  std::optional<PlistValue> tree = PropertyListSerialization::read(data, size, &format);
  if (!tree) return 0;
  std::vector<uint8_t> bytes;
  if (!PropertyListSerialization::write(*tree, format, bytes)) abort();
  std::optional<PlistValue> again = PropertyListSerialization::read(bytes.data(), bytes.size());
  if (!again || !same(*again, *tree)) abort();

  mirelo::Value value = FileUtilsApple::valueFromPlist(*tree);
  std::optional<PlistValue> back = FileUtilsApple::plistFromValue(value);
  if (back && !PropertyListSerialization::write(*back, PlistFormat::Binary, bytes)) abort();
  return 0;
}
