#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mirelo/foundation/Rect.h"
#include "mirelo/foundation/Ref.h"

namespace mirelo {

// One character of a bitmap font: where it lies in the glyph image and how it is placed and advanced,
// all in pixels.
struct BMFontCharDefinition {
  uint32_t charID = 0;
  Rect rect;
  int16_t xOffset = 0;
  int16_t yOffset = 0;
  int16_t xAdvance = 0;
};

struct BMFontPadding {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// A parsed bitmap-font description (.fnt, text or binary form): the character definitions, the common
// line height, the padding, the glyph image's path and the kerning pairs. Configurations are loaded once
// per path and shared through a process-wide cache.
//
// .fnt files come with the application's files but are still outside input: every field is checked
// against the bytes that are there. A text line that is malformed (too long, a required key missing, a
// value that is not a number of the right kind) is skipped with a log line. In a binary file a block that
// runs past the end ends the reading, with a log line, and what was read before it stands; a block too
// short for its own fields, or a page name that is unusable, refuses the file.
class BMFontConfiguration : public Ref {
 public:
  // Longest text line read, without its line feed; longer lines are skipped.
  static constexpr size_t kMaxLineLength = 511;

  // The cached configuration for the path as given, else one loaded now and cached; null when loading
  // fails.
  static BMFontConfiguration* getOrLoad(const std::string& fntFile);
  // A configuration loaded from the file, autoreleased; null when it cannot be read or parsed.
  static BMFontConfiguration* create(const std::string& fntFile);
  // Releases every cached configuration and the cache itself.
  static void purgeCache();

  BMFontConfiguration();
  ~BMFontConfiguration() override;
  BMFontConfiguration(const BMFontConfiguration&) = delete;
  BMFontConfiguration& operator=(const BMFontConfiguration&) = delete;

  // Reads and parses the file; the character set (possibly empty), or null when the file is missing,
  // empty or refused.
  std::set<uint32_t>* parseFile(const std::string& fntFile);
  // Parses a .fnt held in memory (binary when it starts with "BMF", else text); fntFile names the file
  // that the glyph image's name is resolved against. The configuration must be fresh.
  std::set<uint32_t>* parseData(const unsigned char* data, size_t size, const std::string& fntFile);

  std::set<uint32_t>* getCharacterSet() const { return characterSet_; }
  int32_t getCommonHeight() const { return commonHeight_; }
  const BMFontPadding& getPadding() const { return padding_; }
  const std::string& getAtlasName() const { return atlasName_; }

  // The definition of a character id, or null.
  const BMFontCharDefinition* findDefinition(uint32_t charID) const;
  // Every definition, in the order read.
  std::vector<BMFontCharDefinition> getDefinitions() const;
  size_t getDefinitionCount() const;

  bool hasKernings() const { return kernings_ != nullptr; }
  // The amount stored for the pair (low 16 bits of each id), 0 when there is none.
  int32_t getKerning(uint32_t first, uint32_t second) const;
  // Every pair as (key, amount), key = first x 65536 + second, in the order read.
  std::vector<std::pair<uint32_t, int32_t>> getKernings() const;

  std::string getDescription() const;

 private:
  struct CharEntry;
  struct KerningEntry;

  bool parseText(const char* text, size_t length);
  bool parseBinary(const unsigned char* data, size_t size);
  bool parseTextLine(const std::string& line, size_t lineNumber);
  void addDefinition(const BMFontCharDefinition& definition);
  void addKerning(uint32_t first, uint32_t second, int32_t amount);
  bool setAtlasFromPageName(const std::string& name);
  void clear();

  CharEntry* characters_ = nullptr;
  int32_t commonHeight_ = 0;
  BMFontPadding padding_;
  std::string atlasName_;
  KerningEntry* kernings_ = nullptr;
  std::set<uint32_t>* characterSet_ = nullptr;
  // The file being parsed, for resolving the glyph image's name and for log lines.
  std::string fntFile_;
};

}  // namespace mirelo
