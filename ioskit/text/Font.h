#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace ioskit {

// A scalable face at a size in points, as text is measured and drawn with it. One point is one pixel of
// the bitmap drawn into (the engine scales sizes itself). Metrics are the face's own, unhinted, so that
// layout does not depend on the size's rounding. Main thread only.
class Font {
 public:
  // The face FontCatalog finds for the name; null when the name is unknown or the size is unusable.
  static std::shared_ptr<Font> fontWithName(const std::string& name, double size);
  // The platform's system font; null only when no face at all can be loaded.
  static std::shared_ptr<Font> systemFontOfSize(double size);
  // A face of a given file; null (logged) for a file that is missing or not a scalable font. The fonts used
  // last are kept and handed out again, so a font must not be changed after it is made.
  static std::shared_ptr<Font> fontWithFile(const std::string& path, int faceIndex, double size);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  double pointSize() const { return size_; }
  const std::string& fontName() const { return postscriptName_; }
  const std::string& familyName() const { return familyName_; }
  const std::string& filePath() const { return path_; }
  int faceIndex() const { return index_; }

  // Distance of the top of a line above its baseline, and of the bottom below it (negative).
  double ascender() const { return ascender_; }
  double descender() const { return descender_; }
  // Distance between the baselines of two lines: ascender - descender + line gap.
  double lineHeight() const { return lineHeight_; }

  // The glyph for a code point (0, the missing-glyph box, when the face has none).
  unsigned glyphIndex(char32_t codePoint) const;
  // Unhinted advance width of a glyph, in points.
  double advance(unsigned glyph) const;
  // Kerning adjustment between two glyphs from the face's kerning table, in points (0 without a table).
  double kerning(unsigned left, unsigned right) const;

  // The FreeType face, sized to the font's size, for rendering.
  FT_Face face() const { return face_; }

  // Sizes outside (0, kMaxSize] are refused.
  static constexpr double kMaxSize = 4096;

 private:
  Font() = default;
  static std::shared_ptr<Font> loadFont(const std::string& path, int faceIndex, double size);

  FT_Face face_ = nullptr;
  double size_ = 0;
  double ascender_ = 0;
  double descender_ = 0;
  double lineHeight_ = 0;
  std::string path_;
  int index_ = 0;
  std::string postscriptName_;
  std::string familyName_;
  mutable std::unordered_map<unsigned, double> advances_;
};

// The process's FreeType library, made on first use; null when FreeType cannot start.
FT_Library freeTypeLibrary();

}  // namespace ioskit
