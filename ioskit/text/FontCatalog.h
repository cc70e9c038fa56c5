#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ioskit {

// One face of a font file: the file and the index of the face inside it (collections hold several).
struct FontFaceLocation {
  std::string path;
  int index = 0;
  bool operator==(const FontFaceLocation&) const = default;
};

// Finds the face for a font name, as an application asks for a font by name. Font files that the application
// ships come first: every .ttf, .otf and .ttc file under the font folder (the application bundle by default)
// answers to its file name without the extension, to its PostScript name, its full name and its family
// names. Then the fonts installed on the system, through fontconfig: PostScript name, full name, family name,
// or a family that fontconfig declares metric-compatible with the name (Helvetica, Arial and Times find
// their metric twins). A name known nowhere finds nothing; there is no silent substitution of an unrelated
// face. Names compare without regard to case. Main thread only.
class FontCatalog {
 public:
  static FontCatalog& shared();

  std::optional<FontFaceLocation> find(const std::string& name);
  // The face of the system font: Helvetica's metric twin, else fontconfig's default sans-serif face.
  std::optional<FontFaceLocation> systemFace();

  // The folder whose font files are searched first. Empty: the application bundle (IOSKIT_BUNDLE, else the
  // folder "bundle" next to the executable). The folder is scanned again whenever the answer changes.
  void setBundledFontFolder(const std::string& folder);

 private:
  FontCatalog() = default;

  struct BundledFace {
    FontFaceLocation location;
    std::string fileStem;
    std::vector<std::string> names;  // PostScript, full and family names
  };

  std::string bundledFontFolder() const;
  void scanIfNeeded();
  std::optional<FontFaceLocation> findBundled(const std::string& key) const;
  static std::optional<FontFaceLocation> findInstalled(const std::string& name);

  std::string folderOverride_;
  std::optional<std::string> scannedFolder_;
  std::vector<BundledFace> bundled_;
  std::map<std::string, std::optional<FontFaceLocation>> installedCache_;
};

}  // namespace ioskit
