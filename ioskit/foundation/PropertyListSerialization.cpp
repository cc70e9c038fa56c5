#include "ioskit/foundation/PropertyListSerialization.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "ioskit/Log.h"
#include "ioskit/foundation/FileManager.h"

namespace ioskit {

namespace {

struct PlistDeleter {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

// Microseconds are carried as a fraction of a second; plist dates hold whole seconds in 32 bits.
constexpr double kMinDateSeconds = static_cast<double>(std::numeric_limits<int32_t>::min());
constexpr double kMaxDateSeconds = static_cast<double>(std::numeric_limits<int32_t>::max());

bool fromNode(plist_t node, int depth, std::optional<PlistValue>& out);

bool fromDictionary(plist_t node, int depth, PlistValue& out) {
  out = PlistValue::dictionary();
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(node, &it);
  if (!it) return plist_dict_get_size(node) == 0;
  bool ok = true;
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(node, it, &key, &value);
    if (!key) break;
    std::string name(key);
    std::free(key);
    if (!value) continue;
    std::optional<PlistValue> converted;
    if (!fromNode(value, depth + 1, converted)) {
      ok = false;
      break;
    }
    if (converted) out.set(std::move(name), std::move(*converted));
  }
  std::free(it);
  return ok;
}

bool fromArray(plist_t node, int depth, PlistValue& out) {
  out = PlistValue::array();
  uint32_t count = plist_array_get_size(node);
  for (uint32_t i = 0; i < count; ++i) {
    plist_t item = plist_array_get_item(node, i);
    if (!item) continue;
    std::optional<PlistValue> converted;
    if (!fromNode(item, depth + 1, converted)) return false;
    if (converted) out.append(std::move(*converted));
  }
  return true;
}

// Converts one node. False means the whole read fails (too deep); an empty out with true means the
// element has no place in the tree and is skipped.
bool fromNode(plist_t node, int depth, std::optional<PlistValue>& out) {
  if (depth > PropertyListSerialization::kMaxDepth) {
    log("property list nested deeper than %d levels", PropertyListSerialization::kMaxDepth);
    return false;
  }
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      out = PlistValue::boolean(b != 0);
      return true;
    }
    case PLIST_UINT: {
      // Integers travel as 64-bit two's complement: negative ones come back as they were written.
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      out = PlistValue::integer(static_cast<int64_t>(v));
      return true;
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      out = PlistValue::real(d);
      return true;
    }
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      out = PlistValue::string(s ? s : "");
      std::free(s);
      return true;
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      out = PlistValue::date(static_cast<double>(sec) + static_cast<double>(usec) / 1e6);
      return true;
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      PlistValue::Bytes data;
      if (bytes && length > 0)
        data.assign(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + length);
      std::free(bytes);
      out = PlistValue::data(std::move(data));
      return true;
    }
    case PLIST_ARRAY: {
      PlistValue v;
      if (!fromArray(node, depth, v)) return false;
      out = std::move(v);
      return true;
    }
    case PLIST_DICT: {
      PlistValue v;
      if (!fromDictionary(node, depth, v)) return false;
      out = std::move(v);
      return true;
    }
    default:
      out.reset();
      return true;
  }
}

plist_t toNode(const PlistValue& value, int depth) {
  if (depth > PropertyListSerialization::kMaxDepth) return nullptr;
  switch (value.kind()) {
    case PlistValue::Kind::Boolean:
      return plist_new_bool(value.asBoolean() ? 1 : 0);
    case PlistValue::Kind::Integer:
      return plist_new_uint(static_cast<uint64_t>(value.asInteger()));
    case PlistValue::Kind::Real:
      return plist_new_real(value.asReal());
    case PlistValue::Kind::String:
      return plist_new_string(value.asString().c_str());
    case PlistValue::Kind::Date: {
      double seconds = value.asDate();
      if (!std::isfinite(seconds) || seconds < kMinDateSeconds || seconds >= kMaxDateSeconds + 1)
        return nullptr;
      double whole = std::floor(seconds);
      auto usec = static_cast<int32_t>(std::lround((seconds - whole) * 1e6));
      auto sec = static_cast<int64_t>(whole);
      if (usec >= 1000000) {
        usec -= 1000000;
        sec += 1;
      }
      if (sec > std::numeric_limits<int32_t>::max()) return nullptr;
      return plist_new_date(static_cast<int32_t>(sec), usec);
    }
    case PlistValue::Kind::Data: {
      const auto& bytes = value.asData();
      return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case PlistValue::Kind::Array: {
      plist_t array = plist_new_array();
      for (const auto& item : value.asArray()) {
        plist_t child = toNode(item, depth + 1);
        if (!child) {
          plist_free(array);
          return nullptr;
        }
        plist_array_append_item(array, child);
      }
      return array;
    }
    case PlistValue::Kind::Dictionary: {
      plist_t dict = plist_new_dict();
      for (const auto& [key, item] : value.asDictionary()) {
        plist_t child = toNode(item, depth + 1);
        if (!child) {
          plist_free(dict);
          return nullptr;
        }
        plist_dict_set_item(dict, key.c_str(), child);
      }
      return dict;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<PlistValue> PropertyListSerialization::read(const void* bytes, size_t size,
                                                          PlistFormat* format) {
  if (!bytes || size == 0) {
    log("property list is empty");
    return std::nullopt;
  }
  if (size > std::numeric_limits<uint32_t>::max()) {
    log("property list too large (%zu bytes)", size);
    return std::nullopt;
  }
  const char* text = static_cast<const char*>(bytes);
  auto length = static_cast<uint32_t>(size);
  bool binary = plist_is_binary(text, length) != 0;
  plist_t root = nullptr;
  if (binary) {
    plist_from_bin(text, length, &root);
  } else {
    plist_from_xml(text, length, &root);
  }
  PlistHandle handle(root);
  if (!root) {
    log("property list is not valid %s", binary ? "binary" : "XML");
    return std::nullopt;
  }
  std::optional<PlistValue> result;
  if (!fromNode(root, 0, result) || !result) {
    log("property list has no usable root element");
    return std::nullopt;
  }
  if (format) *format = binary ? PlistFormat::Binary : PlistFormat::Xml;
  return result;
}

std::optional<PlistValue> PropertyListSerialization::readFile(const std::string& path, PlistFormat* format) {
  std::vector<uint8_t> bytes;
  if (!FileManager::contentsAtPath(path, bytes, std::numeric_limits<uint32_t>::max())) {
    log("cannot read property list %s", path.c_str());
    return std::nullopt;
  }
  std::optional<PlistValue> result = read(bytes.data(), bytes.size(), format);
  if (!result) log("property list %s is malformed", path.c_str());
  return result;
}

bool PropertyListSerialization::write(const PlistValue& value, PlistFormat format,
                                      std::vector<uint8_t>& out) {
  out.clear();
  PlistHandle root(toNode(value, 0));
  if (!root) {
    log("value cannot be written as a property list");
    return false;
  }
  char* bytes = nullptr;
  uint32_t length = 0;
  if (format == PlistFormat::Binary) {
    plist_to_bin(root.get(), &bytes, &length);
  } else {
    plist_to_xml(root.get(), &bytes, &length);
  }
  if (!bytes || length == 0) {
    std::free(bytes);
    log("property list could not be serialised");
    return false;
  }
  out.assign(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + length);
  if (format == PlistFormat::Binary) {
    plist_to_bin_free(bytes);
  } else {
    plist_to_xml_free(bytes);
  }
  return true;
}

bool PropertyListSerialization::writeFile(const PlistValue& value, const std::string& path,
                                          PlistFormat format, bool atomically) {
  std::vector<uint8_t> bytes;
  if (!write(value, format, bytes)) return false;
  if (atomically) return FileManager::writeAtomically(path, bytes.data(), bytes.size());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    log("cannot write property list %s", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0) ok = false;
  if (!ok) log("cannot write property list %s", path.c_str());
  return ok;
}

}  // namespace ioskit
