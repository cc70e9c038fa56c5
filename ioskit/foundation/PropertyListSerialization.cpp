/*
 * Converts between PlistValue trees and the node trees of the libplist C library, which reads and
 * writes the actual bytes. Before the library parses anything, reading checks the raw input: a
 * rough tag-depth scan for XML, or a walk of the object graph for binary. It then converts the
 * parsed tree node by node, and any bad node fails the whole read. Writing builds a new node tree
 * from the value, fails on any value that cannot be encoded, and has the library serialise the
 * tree. Library trees are released through PlistHandle, or through plist_free when a conversion
 * fails partway.
 */
#include "ioskit/foundation/PropertyListSerialization.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "ioskit/Log.h"
#include "ioskit/foundation/FileManager.h"

namespace ioskit {

namespace {

struct PlistDeleter {
  // Lets unique_ptr own a plist_t, releasing the whole tree with plist_free.
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

// Microseconds are carried as a fraction of a second; plist dates hold whole seconds in 32 bits.
constexpr double kMinDateSeconds = static_cast<double>(std::numeric_limits<int32_t>::min());
// Valid seconds span from kMinDateSeconds up to, but not including, kMaxDateSeconds + 1, so any
// fraction below the next whole second still has whole seconds that fit in int32_t.
constexpr double kMaxDateSeconds = static_cast<double>(std::numeric_limits<int32_t>::max());

// Property-list text is Unicode. Bytes that are not UTF-8 cannot be written back faithfully in either
// format, so they are refused on the way in and on the way out.
bool isValidUtf8(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t extra;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      // Continuation bytes (10xxxxxx) and bytes from 0xF8 up cannot start a character.
      return false;
    }
    // All the continuation bytes must exist, so a two-byte lead as the last byte is refused.
    if (i + extra >= n) return false;
    for (size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms, values past U+10FFFF and UTF-16 surrogates are refused: C0 80 decodes to 0,
    // which is below the two-byte minimum of 0x80.
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// The parsing library trusts its input in ways outside files cannot be trusted with: it asserts on
// strings holding a NUL byte, copies an object once for every reference to it (a small binary file can
// name a tree of billions of nodes) and frees trees recursively (a deeply nested XML file exhausts the
// stack). These checks run over the raw bytes first and refuse such files before the library sees them.
constexpr uint64_t kMaxNodes = uint64_t{1} << 20;

// Nesting of XML elements, counted roughly (comments, processing instructions and declarations skipped).
// A NUL byte has no place in XML text and would end up inside a string, so it is refused as well.
bool xmlNestingWithinLimit(const char* text, size_t size) {
  if (std::memchr(text, 0, size)) return false;
  const int limit = PropertyListSerialization::kMaxDepth + 2;  // <plist> and the root element
  std::string_view s(text, size);
  int depth = 0;
  size_t i = 0;
  while ((i = s.find('<', i)) != std::string_view::npos) {
    std::string_view rest = s.substr(i);
    size_t end;
    // Comments and CDATA sections are skipped whole, so a '<' inside them is not taken as a tag.
    if (rest.starts_with("<!--")) {
      end = s.find("-->", i + 4);
      if (end == std::string_view::npos) return true;  // unterminated: the parser refuses it
      i = end + 3;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      end = s.find("]]>", i + 9);
      if (end == std::string_view::npos) return true;
      i = end + 3;
      continue;
    }
    end = s.find('>', i + 1);
    if (end == std::string_view::npos) return true;
    char first = i + 1 < size ? s[i + 1] : '\0';
    // A closing tag lowers the depth; an opening tag that is neither a declaration nor
    // self-closing raises it. Example: <plist><dict><key>a</key><true/></dict></plist> peaks at 3,
    // because <true/> ends in '/' and is not counted.
    if (first == '/') {
      --depth;
    } else if (first != '?' && first != '!' && s[end - 1] != '/') {
      // Stopping here matches fromNode's limit of kMaxDepth levels below the root, the root itself
      // being the second element.
      if (++depth > limit) return false;
    }
    i = end + 1;
  }
  return true;
}

// Walks a binary property list from its top object the way the parser would, before the parser
// sees it. run reads the trailer and checks that the counts and the offset table fit in the file.
// visit then follows references depth-first, refusing cycles, nesting past kMaxDepth, malformed
// objects, and trees whose expanded node count passes kMaxNodes.
class BinaryPlistCheck {
 public:
  BinaryPlistCheck(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool run() {
    // The file needs at least an 8-byte header plus the 32-byte trailer at its end.
    if (size_ < 8 + 32) return false;
    const uint8_t* trailer = data_ + size_ - 32;
    // Trailer bytes 6 and 7 give the width of each offset-table entry and of each object
    // reference. The three 8-byte fields read next give the object count, the top object's index
    // and where the offset table starts.
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    uint64_t top = 0;
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    if (!readUInt(size_ - 24, 8, objects_) || !readUInt(size_ - 16, 8, top) ||
        !readUInt(size_ - 8, 8, table_)) {
      return false;
    }
    // Every object takes at least one byte and one table entry, so the counts are bounded by the size.
    if (objects_ == 0 || objects_ > size_ || top >= objects_ || table_ < 8 || table_ > size_ - 32 ||
        objects_ > (size_ - 32 - table_) / offsetSize_) {
      // Also refused: a top index outside the objects, an offset table inside the header or
      // trailer, and a table too short for one entry per object. For example, 100 objects with
      // 2-byte offsets need 200 bytes between table_ and the trailer.
      return false;
    }
    // state_ marks each object 0 when unvisited, 1 while on the current path and 2 when done;
    // nodes_ caches the expanded count of each finished object.
    state_.assign(objects_, 0);
    nodes_.assign(objects_, 0);
    uint64_t total = 0;
    return visit(top, 0, total);
  }

 private:
  bool readUInt(uint64_t pos, unsigned width, uint64_t& out) const {
    // Reads big-endian and is bounded by the whole buffer: bytes 01 02 read with width 2 give 258.
    // Testing pos first keeps size_ - pos from wrapping.
    if (pos > size_ || width > size_ - pos) return false;
    out = 0;
    for (unsigned k = 0; k < width; ++k) out = (out << 8) | data_[pos + k];
    return true;
  }

  // Object contents must end at or before the offset table; writing the test as count <= table_ -
  // pos keeps a huge count from wrapping the sum.
  bool hasBytes(uint64_t pos, uint64_t count) const { return pos <= table_ && count <= table_ - pos; }

  // The element count of a container, string or data object; pos moves past the marker and count.
  bool readLength(uint8_t marker, uint64_t& pos, uint64_t& length) const {
    // A low nibble below 15 is the length itself. A nibble of 15 means an integer follows, whose
    // width of 1, 2, 4 or 8 bytes comes from its own low nibble: marker 0x5F then bytes 0x10 0x20
    // give length 32 and move pos past those two bytes.
    length = marker & 0x0F;
    if (length != 0x0F) return true;
    if (!hasBytes(pos, 1) || (data_[pos] & 0xF0) != 0x10 || (data_[pos] & 0x0F) > 3) return false;
    unsigned width = 1u << (data_[pos] & 0x0F);
    if (!hasBytes(pos + 1, width) || !readUInt(pos + 1, width, length)) return false;
    pos += 1 + width;
    return true;
  }

  bool visit(uint64_t index, int depth, uint64_t& nodes) {
    if (index >= objects_ || depth > PropertyListSerialization::kMaxDepth) return false;
    if (state_[index] == 1) return false;  // an object that contains itself
    // A finished object reuses its cached count, so a shared subtree is walked once but counted at
    // every reference to it.
    if (state_[index] == 2) {
      nodes = nodes_[index];
      return true;
    }
    state_[index] = 1;
    uint64_t offset = 0;
    // An object must start after the 8-byte header and before the offset table.
    if (!readUInt(table_ + index * offsetSize_, offsetSize_, offset) || offset < 8 || offset >= table_)
      return false;
    uint8_t marker = data_[offset];
    uint64_t pos = offset + 1;
    uint64_t length = 0;
    // Each object counts itself; containers add their children's counts below.
    nodes = 1;
    // The high nibble of the marker picks the object's layout. Each case checks that the bytes it
    // needs lie before the offset table, and any nibble without a case is refused.
    switch (marker >> 4) {
      case 0x0:
        if (marker != 0x00 && marker != 0x08 && marker != 0x09 && marker != 0x0F) return false;
        break;
      case 0x1:
        // A low nibble n gives a payload of 2^n bytes, with n at most 4.
        if ((marker & 0x0F) > 4 || !hasBytes(pos, uint64_t{1} << (marker & 0x0F))) return false;
        break;
      case 0x2:
        if ((marker & 0x0F) < 2 || (marker & 0x0F) > 3 || !hasBytes(pos, uint64_t{1} << (marker & 0x0F)))
          return false;
        break;
      case 0x3:
        if (marker != 0x33 || !hasBytes(pos, 8)) return false;
        break;
      case 0x4:
        if (!readLength(marker, pos, length) || !hasBytes(pos, length)) return false;
        break;
      case 0x5:
        if (!readLength(marker, pos, length) || !hasBytes(pos, length)) return false;
        for (uint64_t k = 0; k < length; ++k) {
          // Each text unit here is one byte; in the next case each is two. A zero unit is refused
          // in both.
          if (data_[pos + k] == 0) return false;
        }
        break;
      case 0x6:
        // Testing length > table_ / 2 first keeps length * 2 from overflowing before hasBytes sees
        // it.
        if (!readLength(marker, pos, length) || length > table_ / 2 || !hasBytes(pos, length * 2))
          return false;
        for (uint64_t k = 0; k < length; ++k) {
          if (data_[pos + 2 * k] == 0 && data_[pos + 2 * k + 1] == 0) return false;
        }
        break;
      case 0x8:
        // The payload is the low nibble plus one bytes long.
        if (!hasBytes(pos, (marker & 0x0F) + 1u)) return false;
        break;
      case 0xA:
      case 0xD: {
        if (!readLength(marker, pos, length)) return false;
        // This layout holds two references per element, so 3 elements mean 6 references.
        uint64_t refs = (marker >> 4) == 0xD ? length * 2 : length;
        // The divisions bound refs * refSize_ before it is computed, so the product cannot wrap.
        if (length > table_ || refs > table_ / refSize_ || !hasBytes(pos, refs * refSize_)) return false;
        for (uint64_t k = 0; k < refs; ++k) {
          uint64_t child = 0, childNodes = 0;
          if (!readUInt(pos + k * refSize_, refSize_, child) || !visit(child, depth + 1, childNodes))
            return false;
          nodes += childNodes;
          // Example: in a chain of 21 objects where each references the next twice, the top counts
          // 2^21 - 1 nodes and is refused, though the file holds only 21 objects.
          if (nodes > kMaxNodes) return false;
        }
        break;
      }
      default:
        return false;
    }
    // An object is marked done only after all of its children have passed.
    state_[index] = 2;
    nodes_[index] = nodes;
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  unsigned offsetSize_ = 0;
  unsigned refSize_ = 0;
  uint64_t objects_ = 0;
  uint64_t table_ = 0;
  std::vector<uint8_t> state_;
  std::vector<uint64_t> nodes_;
};

// Declared ahead because fromDictionary and fromArray recurse through it.
bool fromNode(plist_t node, int depth, std::optional<PlistValue>& out);

bool fromDictionary(plist_t node, int depth, PlistValue& out) {
  // out starts as an empty dictionary, so even a failed read leaves a valid value in it.
  out = PlistValue::dictionary();
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(node, &it);
  // Without an iterator, only an empty dictionary counts as read.
  if (!it) return plist_dict_get_size(node) == 0;
  bool ok = true;
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(node, it, &key, &value);
    if (!key) break;
    std::string name(key);
    std::free(key);
    if (!isValidUtf8(name)) {
      log("property list key is not UTF-8 text");
      ok = false;
      break;
    }
    // A missing value is skipped and its key left out.
    if (!value) continue;
    std::optional<PlistValue> converted;
    if (!fromNode(value, depth + 1, converted)) {
      ok = false;
      break;
    }
    // A value that fromNode dropped leaves its key out as well.
    if (converted) out.set(std::move(name), std::move(*converted));
  }
  // Both failures break to this point, so the iterator is released after a failure as well as on
  // success.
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
    // Dropped items are not appended, so later items move up: when the second item is skipped, the
    // third lands at index 1.
    if (converted) out.append(std::move(*converted));
  }
  return true;
}

// Converts one node. False means the whole read fails (too deep, text that is not UTF-8, a date out of
// range); an empty out with
// true means the element has no place in the tree and is skipped.
bool fromNode(plist_t node, int depth, std::optional<PlistValue>& out) {
  // Depth counts from the root at 0, so nodes at exactly kMaxDepth are still converted and one
  // level more is refused.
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
      // A stored value above INT64_MAX, such as 2^63, reads back negative.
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
      // A null string from the library becomes empty text.
      std::string text(s ? s : "");
      std::free(s);
      if (!isValidUtf8(text)) {
        log("property list string is not UTF-8 text");
        return false;
      }
      out = PlistValue::string(std::move(text));
      return true;
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // The library hands out the fraction as a magnitude: -1.5 s comes as (-1, 500000).
      double fraction = std::fabs(static_cast<double>(usec)) / 1e6;
      // A positive date adds the fraction instead: (2, 250000) gives 2.25.
      double seconds = sec < 0 ? static_cast<double>(sec) - fraction : static_cast<double>(sec) + fraction;
      // Dates travel as 32-bit seconds; one outside that span came from a corrupt value.
      if (!(seconds >= kMinDateSeconds && seconds < kMaxDateSeconds + 1)) {
        log("property list date is out of range");
        return false;
      }
      out = PlistValue::date(seconds);
      return true;
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      PlistValue::Bytes data;
      // Empty data keeps an empty vector, and the buffer is freed either way.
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
      // Any other node type is dropped here, and the caller leaves it out of the tree.
      out.reset();
      return true;
  }
}

plist_t toNode(const PlistValue& value, int depth) {
  // A null result makes each caller free what it has built, so one bad value fails the whole
  // write.
  if (depth > PropertyListSerialization::kMaxDepth) return nullptr;
  switch (value.kind()) {
    case PlistValue::Kind::Boolean:
      return plist_new_bool(value.asBoolean() ? 1 : 0);
    case PlistValue::Kind::Integer:
      // The same 64 bits are kept, so -1 goes out as 2^64 - 1 and reads back as -1.
      return plist_new_uint(static_cast<uint64_t>(value.asInteger()));
    case PlistValue::Kind::Real:
      return plist_new_real(value.asReal());
    case PlistValue::Kind::String:
      if (!isValidUtf8(value.asString())) return nullptr;
      return plist_new_string(value.asString().c_str());
    case PlistValue::Kind::Date: {
      double seconds = value.asDate();
      // This test also refuses NaN and infinities.
      if (!std::isfinite(seconds) || seconds < kMinDateSeconds || seconds >= kMaxDateSeconds + 1)
        return nullptr;
      // The library adds the microseconds to the seconds, so the fraction keeps the sign of the date:
      // -1.5 is (-1, -500000).
      double whole = std::trunc(seconds);
      auto sec = static_cast<int64_t>(whole);
      // Rounding can reach a full second: 2.9999996 gives 2 and 1000000, which the carry below
      // turns into 3 and 0.
      auto usec = static_cast<int32_t>(std::lround((seconds - whole) * 1e6));
      if (usec >= 1000000 || usec <= -1000000) {
        sec += usec / 1000000;
        usec %= 1000000;
      }
      // The carry can push the seconds past int32_t, so the range is checked again after it.
      if (sec > std::numeric_limits<int32_t>::max() || sec < std::numeric_limits<int32_t>::min())
        return nullptr;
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
          // Freeing the container also frees the children already appended, so nothing built so
          // far is left behind.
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
        // A key that is not UTF-8 fails the whole dictionary, just like a bad value.
        plist_t child = isValidUtf8(key) ? toNode(item, depth + 1) : nullptr;
        if (!child) {
          plist_free(dict);
          return nullptr;
        }
        plist_dict_set_item(dict, key.c_str(), child);
      }
      return dict;
    }
  }
  // Reached only for a Kind outside the cases above.
  return nullptr;
}

}  // namespace

std::optional<PlistValue> PropertyListSerialization::read(const void* bytes, size_t size,
                                                          PlistFormat* format) {
  if (!bytes || size == 0) {
    log("property list is empty");
    return std::nullopt;
  }
  // The library takes the length as uint32_t, so a longer input would be cut short by the cast
  // below.
  if (size > std::numeric_limits<uint32_t>::max()) {
    log("property list too large (%zu bytes)", size);
    return std::nullopt;
  }
  const char* text = static_cast<const char*>(bytes);
  auto length = static_cast<uint32_t>(size);
  bool binary = plist_is_binary(text, length) != 0;
  // The matching pre-check runs first, so the library never parses input that check refuses.
  if (binary ? !BinaryPlistCheck(static_cast<const uint8_t*>(bytes), size).run()
             : !xmlNestingWithinLimit(text, size)) {
    log("property list is not valid %s", binary ? "binary" : "XML");
    return std::nullopt;
  }
  plist_t root = nullptr;
  if (binary) {
    plist_from_bin(text, length, &root);
  } else {
    plist_from_xml(text, length, &root);
  }
  // The handle frees the parsed tree on every return below.
  PlistHandle handle(root);
  if (!root) {
    log("property list is not valid %s", binary ? "binary" : "XML");
    return std::nullopt;
  }
  std::optional<PlistValue> result;
  // A root that the converter drops also counts as failure, since there is nothing to return.
  if (!fromNode(root, 0, result) || !result) {
    log("property list has no usable root element");
    return std::nullopt;
  }
  // format is set only on success.
  if (format) *format = binary ? PlistFormat::Binary : PlistFormat::Xml;
  return result;
}

std::optional<PlistValue> PropertyListSerialization::readFile(const std::string& path, PlistFormat* format) {
  std::vector<uint8_t> bytes;
  // Passes the largest size that read accepts.
  if (!FileManager::contentsAtPath(path, bytes, std::numeric_limits<uint32_t>::max())) {
    log("cannot read property list %s", path.c_str());
    return std::nullopt;
  }
  std::optional<PlistValue> result = read(bytes.data(), bytes.size(), format);
  // read has already logged the specific reason; this line adds the path.
  if (!result) log("property list %s is malformed", path.c_str());
  return result;
}

bool PropertyListSerialization::write(const PlistValue& value, PlistFormat format,
                                      std::vector<uint8_t>& out) {
  // out is cleared first, so it is empty after any failure.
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
  // Both a missing buffer and a zero length count as failure; a non-null buffer is still freed.
  if (!bytes || length == 0) {
    std::free(bytes);
    log("property list could not be serialised");
    return false;
  }
  out.assign(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + length);
  // Each buffer is released through the free function that matches the call that made it.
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
  // The non-atomic path truncates the file on open, so a failed write can leave it partial or
  // empty.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    log("cannot write property list %s", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // A failing fclose also counts, since buffered bytes may only be written at that point.
  if (std::fclose(f) != 0) ok = false;
  if (!ok) log("cannot write property list %s", path.c_str());
  return ok;
}

}  // namespace ioskit
