/*
 * Loads bitmap-font descriptions, in the text format or the binary one that begins with "BMF",
 * into uthash tables: glyph definitions by id and kerning amounts by id pair, plus the padding,
 * line height and atlas image path. getOrLoad keeps one configuration per file name in a lazily
 * built map. create and parseFile read the file, and parseData picks the reader and clears the
 * tables again when it fails. Text lines go through LineFields, which indexes their key=value
 * pairs. Both readers feed addDefinition and addKerning, and the lookups read the tables
 * afterwards.
 */
#include "mirelo/text/BMFontConfiguration.h"

#include <uthash.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "mirelo/foundation/ByteBuffer.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/Map.h"
#include "mirelo/platform/FileUtils.h"

namespace mirelo {

// Hash-table node of one glyph; the table is keyed by the four bytes of definition.charID.
struct BMFontConfiguration::CharEntry {
  BMFontCharDefinition definition;
  UT_hash_handle hh;
};

// Hash-table node of one kerning pair, keyed by the packed value kerningKey builds.
struct BMFontConfiguration::KerningEntry {
  uint32_t key = 0;
  int32_t amount = 0;
  UT_hash_handle hh;
};

namespace {

// Configurations by the file name as given to getOrLoad; made on first use and deleted by
// purgeCache.
Map<std::string, BMFontConfiguration*>* configurations = nullptr;

// Packs two ids into one key, first in the high half: first 65 and second 86 give 0x00410056. Ids
// above 0xffff lose their high bits here.
uint32_t kerningKey(uint32_t first, uint32_t second) {
  return ((first & 0xffffu) << 16) | (second & 0xffffu);
}

// The key=value fields of one text line. A key is matched as a whole word, wherever it stands, so that
// "x=" is never found inside "index=" and files that order their keys differently read the same. Values are
// read as the format's scanf conversions read them (leading whitespace skipped, the number's prefix taken),
// and each read fails cleanly on a missing key or a value that is not a number of the wanted kind and range.
class LineFields {
 public:
  // Records each key and the offset just past its '='. For page id=0 file="a b.png" the fields are
  // id at the 0 and file at the opening quote; the word page has no '=' and is passed over.
  explicit LineFields(const std::string& line) : line_(line) {
    const size_t n = line_.size();
    size_t i = 0;
    while (i < n) {
      while (i < n && (line_[i] == ' ' || line_[i] == '\t')) ++i;
      const size_t start = i;
      while (i < n && line_[i] != '=' && line_[i] != ' ' && line_[i] != '\t') ++i;
      // A word without '=' is not a field; the outer loop moves on from the blank that ended it.
      if (i >= n || line_[i] != '=') continue;
      fields_.emplace_back(std::string_view(line_).substr(start, i - start), i + 1);
      ++i;
      // A quoted value is skipped to its closing quote, so blanks inside it do not start new keys;
      // an unclosed quote ends the line.
      if (i < n && line_[i] == '"') {
        const size_t close = line_.find('"', i + 1);
        i = close == std::string::npos ? n : close + 1;
      }
      while (i < n && line_[i] != ' ' && line_[i] != '\t') ++i;
    }
  }

  // An integer of type T.
  template <class T>
  bool integer(const char* key, T* value) const {
    // The range check uses T's limits, so for example -1 fails for a uint32_t.
    long long v = 0;
    if (!integerAt(find(key), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), &v, nullptr))
      return false;
    *value = static_cast<T>(v);
    return true;
  }
  // A measure in the glyph image: finite and not negative.
  bool measure(const char* key, float* value) const {
    const char* start = find(key);
    if (!start) return false;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(start, &end);
    // Rejects text with no number, range errors that strtof reports through errno, NaN or
    // infinity, and negative values; text after the number is ignored.
    if (end == start || errno != 0 || !std::isfinite(v) || v < 0) return false;
    *value = v;
    return true;
  }
  // count integers separated by commas, as "%d,%d,...".
  bool int32List(const char* key, int32_t* values, int count) const {
    const char* at = find(key);
    for (int i = 0; i < count; ++i) {
      // Every value after the first must follow a comma directly: for padding=2,2,2,2 the pointer
      // moves from one number's end to the next comma. Values beyond count are not looked at.
      if (!at || (i > 0 && *at++ != ',')) return false;
      long long v = 0;
      if (!integerAt(at, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &v, &at))
        return false;
      values[i] = static_cast<int32_t>(v);
    }
    return true;
  }

 private:
  // Where the value of the first field with this key starts (inside the NUL-terminated line), or null.
  const char* find(const char* key) const {
    for (const auto& [name, offset] : fields_) {
      if (name == key) return line_.c_str() + offset;
    }
    return nullptr;
  }

  static bool integerAt(const char* start, long long min, long long max, long long* value,
                        const char** next) {
    if (!start) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(start, &end, 10);
    // strtoll skips leading whitespace and takes the longest numeric prefix, as %d would; an empty
    // prefix, or errno set on overflow, fails the read.
    if (end == start || errno != 0 || v < min || v > max) return false;
    *value = v;
    // next lets int32List continue right after the digits just read.
    if (next) *next = end;
    return true;
  }

  // A reference: the fields and the returned pointers point into the caller's string, so a
  // LineFields must not outlive the line it was built from.
  const std::string& line_;
  std::vector<std::pair<std::string_view, size_t>> fields_;
};

// compare clamps the length to the line, so a line shorter than the prefix never matches.
bool startsWith(const std::string& line, const char* prefix) {
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// Little-endian reads, as the binary format stores its numbers. readS16 reinterprets the same two
// bytes as signed, so ff ff reads -1.
uint16_t readU16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int16_t readS16(const unsigned char* p) {
  return static_cast<int16_t>(readU16(p));
}

uint32_t readU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// A configuration that fails to load is not stored, so a later call tries the file again.
BMFontConfiguration* BMFontConfiguration::getOrLoad(const std::string& fntFile) {
  if (!configurations) configurations = new Map<std::string, BMFontConfiguration*>();
  BMFontConfiguration* configuration = configurations->at(fntFile);
  if (!configuration) {
    configuration = create(fntFile);
    if (configuration) configurations->insert(fntFile, configuration);
  }
  return configuration;
}

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
  auto* configuration = new (std::nothrow) BMFontConfiguration();
  if (!configuration) return nullptr;
  // Any parse failure deletes the half-built object rather than returning it.
  if (!configuration->parseFile(fntFile)) {
    delete configuration;
    return nullptr;
  }
  configuration->autorelease();
  return configuration;
}

void BMFontConfiguration::purgeCache() {
  delete configurations;
  configurations = nullptr;
}

BMFontConfiguration::BMFontConfiguration() = default;

BMFontConfiguration::~BMFontConfiguration() {
  clear();
}

// HASH_ITER allows deleting the current entry while iterating. fntFile_ is not reset here.
void BMFontConfiguration::clear() {
  CharEntry* entry = nullptr;
  CharEntry* nextEntry = nullptr;
  HASH_ITER(hh, characters_, entry, nextEntry) {
    HASH_DEL(characters_, entry);
    delete entry;
  }
  KerningEntry* kerning = nullptr;
  KerningEntry* nextKerning = nullptr;
  HASH_ITER(hh, kernings_, kerning, nextKerning) {
    HASH_DEL(kernings_, kerning);
    delete kerning;
  }
  delete characterSet_;
  characterSet_ = nullptr;
  commonHeight_ = 0;
  padding_ = BMFontPadding();
  atlasName_.clear();
}

std::set<uint32_t>* BMFontConfiguration::parseFile(const std::string& fntFile) {
  FileUtils* fileUtils = FileUtils::getInstance();
  const std::string fullPath = fileUtils->resolvePath(fntFile);
  const ByteBuffer bytes = fullPath.empty() ? ByteBuffer() : fileUtils->readBinaryFile(fullPath);
  if (bytes.isNull()) {
    logMessage("Bitmap font %s: the file is missing or empty", fntFile.c_str());
    return nullptr;
  }
  return parseData(bytes.getBytes(), static_cast<size_t>(bytes.getSize()), fullPath);
}

std::set<uint32_t>* BMFontConfiguration::parseData(const unsigned char* data, size_t size,
                                                   const std::string& fntFile) {
  clear();
  fntFile_ = fntFile;
  // A fresh set for each parse; its pointer is what parseFile returns, and clear deletes it.
  characterSet_ = new std::set<uint32_t>();
  bool parsed = false;
  // Three signature bytes pick the binary reader; anything else that is non-empty is read as text.
  if (size >= 3 && std::memcmp(data, "BMF", 3) == 0) {
    parsed = parseBinary(data, size);
  } else if (size == 0 || data[0] == 0) {
    logMessage("Bitmap font %s: the file is empty", fntFile.c_str());
  } else {
    // The text ends at the first NUL byte, if the file holds one.
    const void* nul = std::memchr(data, 0, size);
    // For example, 10 bytes with a NUL at offset 6 give a text of 6 bytes.
    const size_t length = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - data) : size;
    parsed = parseText(reinterpret_cast<const char*>(data), length);
  }
  // A failed read leaves no partial font: the tables, set, padding, height and atlas name are
  // cleared.
  if (!parsed) {
    clear();
    return nullptr;
  }
  return characterSet_;
}

bool BMFontConfiguration::parseText(const char* text, size_t length) {
  size_t start = 0;
  size_t lineNumber = 0;
  while (start < length) {
    // Each line runs up to its line feed; a carriage return before it is dropped, so CRLF files
    // read the same.
    const void* feed = std::memchr(text + start, '\n', length - start);
    if (!feed) {
      // Only lines ended by a line feed count; say so when the unfinished one holds more than blanks.
      for (size_t i = start; i < length; ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
          logMessage("Bitmap font %s: line %zu has no line feed and is ignored", fntFile_.c_str(),
                     lineNumber + 1);
          break;
        }
      }
      break;
    }
    const size_t end = static_cast<size_t>(static_cast<const char*>(feed) - text);
    ++lineNumber;
    // An overlong line is skipped but still counted, so later line numbers in logs stay right.
    if (end - start > kMaxLineLength) {
      logMessage("Bitmap font %s: line %zu is longer than %zu bytes and is skipped", fntFile_.c_str(),
                 lineNumber, kMaxLineLength);
    } else {
      std::string line(text + start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The result is not checked: a malformed line is logged and skipped, and text parsing as a
      // whole always succeeds.
      parseTextLine(line, lineNumber);
    }
    start = end + 1;
  }
  return true;
}

bool BMFontConfiguration::parseTextLine(const std::string& line, size_t lineNumber) {
  const char* kind = nullptr;
  bool ok = true;
  // Only lines whose first words match these prefixes are read; other lines, such as kernings
  // count, fall to the final else and are ignored.
  if (startsWith(line, "info face")) {
    kind = "info";
    // The file lists top, right, bottom, left.
    int32_t padding[4] = {0, 0, 0, 0};
    ok = LineFields(line).int32List("padding", padding, 4);
    // Both readers build the padding in the same order: left, top, right, bottom. For
    // padding=1,2,3,4 that gives left 4, top 1, right 2, bottom 3.
    if (ok) padding_ = BMFontPadding{padding[3], padding[0], padding[1], padding[2]};
  } else if (startsWith(line, "common lineHeight")) {
    kind = "common";
    const LineFields fields(line);
    int32_t lineHeight = 0, scaleW = 0, scaleH = 0, pages = 0;
    // scaleW, scaleH and pages must be integers for the line to count, though only the line height
    // is kept; a negative height fails the line.
    ok = fields.integer("lineHeight", &lineHeight) && lineHeight >= 0 && fields.integer("scaleW", &scaleW) &&
         fields.integer("scaleH", &scaleH) && fields.integer("pages", &pages);
    if (ok) commonHeight_ = lineHeight;
  } else if (startsWith(line, "page id")) {
    kind = "page";
    int32_t id = 0;
    // The page file name is the text between the first two double quotes. Each accepted page line
    // replaces the atlas name, so the last one stands.
    const size_t open = line.find('"');
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    ok = LineFields(line).integer("id", &id) && close != std::string::npos &&
         setAtlasFromPageName(line.substr(open + 1, close - open - 1));
  } else if (startsWith(line, "chars c")) {
    // This branch comes before "char" because a chars count line also starts with "char" and would
    // otherwise be logged as a malformed glyph line.
    return true;
  } else if (startsWith(line, "char")) {
    kind = "char";
    const LineFields fields(line);
    BMFontCharDefinition definition;
    float x = 0, y = 0, width = 0, height = 0;
    // All eight fields must read, and the four measures must be finite and not negative. A glyph
    // with a bad field is left out, not added with zeros.
    ok = fields.integer("id", &definition.charID) && fields.measure("x", &x) && fields.measure("y", &y) &&
         fields.measure("width", &width) && fields.measure("height", &height) &&
         fields.integer("xoffset", &definition.xOffset) && fields.integer("yoffset", &definition.yOffset) &&
         fields.integer("xadvance", &definition.xAdvance);
    if (ok) {
      definition.rect = Rect(x, y, width, height);
      addDefinition(definition);
    }
  } else if (startsWith(line, "kerning first")) {
    kind = "kerning";
    const LineFields fields(line);
    uint32_t first = 0, second = 0;
    int32_t amount = 0;
    // Ids are read as uint32_t, so a negative id fails the line; ids above 0xffff pass here and
    // are dropped by addKerning.
    ok = fields.integer("first", &first) && fields.integer("second", &second) &&
         fields.integer("amount", &amount);
    if (ok) addKerning(first, second, amount);
  } else {
    return true;
  }
  if (!ok) logMessage("Bitmap font %s: malformed %s line %zu skipped", fntFile_.c_str(), kind, lineNumber);
  return ok;
}

bool BMFontConfiguration::parseBinary(const unsigned char* data, size_t size) {
  // "BMF" and a format version byte, then blocks of: type (1 byte), size (4 bytes), the block's bytes.
  if (size < 4) {
    logMessage("Bitmap font %s: binary file of %zu bytes has no header", fntFile_.c_str(), size);
    return false;
  }
  uint64_t pos = 4;
  const uint64_t total = size;
  while (pos < total) {
    // A block that runs past the end of the file (its header included) ends the reading; what was read
    // before it stands.
    if (total - pos < 5) {
      logMessage("Bitmap font %s: %llu stray bytes at offset %llu; reading ends there", fntFile_.c_str(),
                 static_cast<unsigned long long>(total - pos), static_cast<unsigned long long>(pos));
      break;
    }
    const unsigned type = data[pos];
    const uint64_t blockSize = readU32(data + pos + 1);
    pos += 5;
    // Compared as total - pos, which cannot underflow here, rather than as pos + blockSize, so a
    // size near 4 GiB cannot wrap past the check.
    if (blockSize > total - pos) {
      logMessage(
          "Bitmap font %s: block %u of %llu bytes at offset %llu runs past the end; reading ends there",
          fntFile_.c_str(), type, static_cast<unsigned long long>(blockSize),
          static_cast<unsigned long long>(pos - 5));
      break;
    }
    const unsigned char* block = data + pos;
    switch (type) {
      case 1:  // info: only the padding (up, right, down, left) is read
        // The padding bytes sit at offsets 7 to 10, so the block needs at least 11. A short info,
        // common or page block fails the whole file, while a truncated block only ends the
        // reading.
        if (blockSize < 11) {
          logMessage("Bitmap font %s: info block of %llu bytes is too short", fntFile_.c_str(),
                     static_cast<unsigned long long>(blockSize));
          return false;
        }
        padding_ = BMFontPadding{block[10], block[7], block[8], block[9]};
        break;
      case 2:  // common: only the line height is read
        if (blockSize < 2) {
          logMessage("Bitmap font %s: common block of %llu bytes is too short", fntFile_.c_str(),
                     static_cast<unsigned long long>(blockSize));
          return false;
        }
        commonHeight_ = readU16(block);
        break;
      case 3: {  // pages: the first page's file name
        // Only the first name is taken, and the search stays inside the block so the name cannot
        // run past it.
        const void* nul = std::memchr(block, 0, static_cast<size_t>(blockSize));
        if (!nul) {
          logMessage("Bitmap font %s: page name without a terminator", fntFile_.c_str());
          return false;
        }
        const std::string name(reinterpret_cast<const char*>(block),
                               static_cast<size_t>(static_cast<const unsigned char*>(nul) - block));
        if (!setAtlasFromPageName(name)) return false;
        break;
      }
      case 4:  // chars: records of 20 bytes
        // Whole records only: a chars block of 50 bytes gives two glyphs, and its last 10 bytes
        // are ignored. Bytes 18 and 19 of each record are not read.
        for (uint64_t at = 0; at + 20 <= blockSize; at += 20) {
          const unsigned char* record = block + at;
          BMFontCharDefinition definition;
          definition.charID = readU32(record);
          definition.rect =
              Rect(readU16(record + 4), readU16(record + 6), readU16(record + 8), readU16(record + 10));
          definition.xOffset = readS16(record + 12);
          definition.yOffset = readS16(record + 14);
          definition.xAdvance = readS16(record + 16);
          addDefinition(definition);
        }
        break;
      case 5:  // kerning pairs: records of 10 bytes
        // Each record is first id, second id and a signed 16-bit amount; a block of 25 bytes gives
        // two pairs.
        for (uint64_t at = 0; at + 10 <= blockSize; at += 10) {
          const unsigned char* record = block + at;
          addKerning(readU32(record), readU32(record + 4), readS16(record + 8));
        }
        break;
      // Other block types are skipped by their stated size.
      default:
        break;
    }
    pos += blockSize;
  }
  return true;
}

bool BMFontConfiguration::setAtlasFromPageName(const std::string& name) {
  // The name comes from the file: resolveRelativeTo refuses one that leaves the font's folder.
  const std::string path =
      name.empty() ? std::string() : FileUtils::getInstance()->resolveRelativeTo(name, fntFile_);
  // An empty name is refused without asking FileUtils, with the same log line as a refused path.
  if (path.empty()) {
    logMessage("Bitmap font %s: unusable page file name \"%s\"", fntFile_.c_str(), name.c_str());
    return false;
  }
  atlasName_ = path;
  return true;
}

void BMFontConfiguration::addDefinition(const BMFontCharDefinition& definition) {
  CharEntry* entry = nullptr;
  const uint32_t id = definition.charID;
  HASH_FIND(hh, characters_, &id, sizeof(uint32_t), entry);
  if (entry) {
    // A repeated id keeps its place and takes the later definition; a second table entry for the same key
    // would leave the table inconsistent.
    entry->definition = definition;
    return;
  }
  entry = new CharEntry();
  entry->definition = definition;
  HASH_ADD(hh, characters_, definition.charID, sizeof(uint32_t), entry);
  characterSet_->insert(id);
}

void BMFontConfiguration::addKerning(uint32_t first, uint32_t second, int32_t amount) {
  // Pairs are keyed by the low 16 bits of each id: a pair beyond them would stand for another pair.
  if (first > 0xffffu || second > 0xffffu) return;
  const uint32_t key = kerningKey(first, second);
  KerningEntry* entry = nullptr;
  HASH_FIND(hh, kernings_, &key, sizeof(uint32_t), entry);
  // A repeated pair keeps one entry and takes the later amount.
  if (!entry) {
    entry = new KerningEntry();
    entry->key = key;
    HASH_ADD(hh, kernings_, key, sizeof(uint32_t), entry);
  }
  entry->amount = amount;
}

// The pointer points into the table entry and stays valid until the next clear or parse.
const BMFontCharDefinition* BMFontConfiguration::findDefinition(uint32_t charID) const {
  CharEntry* entry = nullptr;
  HASH_FIND(hh, characters_, &charID, sizeof(uint32_t), entry);
  return entry ? &entry->definition : nullptr;
}

std::vector<BMFontCharDefinition> BMFontConfiguration::getDefinitions() const {
  std::vector<BMFontCharDefinition> definitions;
  definitions.reserve(getDefinitionCount());
  // uthash links entries in the order they were added, so glyphs come out in first-seen order; a
  // repeated id keeps its first place.
  for (const CharEntry* entry = characters_; entry; entry = static_cast<const CharEntry*>(entry->hh.next))
    definitions.push_back(entry->definition);
  return definitions;
}

size_t BMFontConfiguration::getDefinitionCount() const {
  return HASH_COUNT(characters_);
}

int32_t BMFontConfiguration::getKerning(uint32_t first, uint32_t second) const {
  // Without any kerning the key is not even built; a missing pair means no adjustment, 0.
  if (!kernings_) return 0;
  const uint32_t key = kerningKey(first, second);
  KerningEntry* entry = nullptr;
  HASH_FIND(hh, kernings_, &key, sizeof(uint32_t), entry);
  return entry ? entry->amount : 0;
}

std::vector<std::pair<uint32_t, int32_t>> BMFontConfiguration::getKernings() const {
  std::vector<std::pair<uint32_t, int32_t>> pairs;
  // Pairs come out in the packed key form, in the order first added.
  for (const KerningEntry* entry = kernings_; entry; entry = static_cast<const KerningEntry*>(entry->hh.next))
    pairs.emplace_back(entry->key, entry->amount);
  return pairs;
}

std::string BMFontConfiguration::getDescription() const {
  char text[512];
  // snprintf cuts the text at 511 characters, so a long atlas path is shortened to fit the buffer.
  std::snprintf(text, sizeof text, "<BMFontConfiguration = %p | Glyphs:%zu Kernings:%u | Image = %s>",
                static_cast<const void*>(this), getDefinitionCount(),
                static_cast<unsigned>(HASH_COUNT(kernings_)), atlasName_.c_str());
  return text;
}

}  // namespace mirelo
