/*
 * Turns a font name into a file and face index. It first searches fonts bundled with the
 * application, found by scanning the resource folder (or an override) for .ttf, .otf and .ttc
 * files, by file name and then by PostScript, full and family names. Otherwise fontconfig is asked
 * for an installed font by exact PostScript name, then exact full name, then a family match that
 * rejects generic fallbacks. Names are compared in lowercase, and installed answers, misses
 * included, are cached per name. systemFace tries Helvetica first, then fontconfig's sans-serif.
 */
#include "ioskit/text/FontCatalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "ioskit/Log.h"
#include "ioskit/foundation/Bundle.h"

namespace ioskit {

namespace {

std::string lowered(std::string s) {
  // The cast to unsigned char comes first because tolower is undefined for negative values other
  // than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool isFontFile(const std::filesystem::path& path) {
  // extension() keeps the dot, and lowering lets "FONT.TTF" count as well.
  std::string ext = lowered(path.extension().string());
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Every string value of one fontconfig property.
void collectStrings(FcPattern* pattern, const char* property, std::vector<std::string>& out) {
  FcChar8* value = nullptr;
  // Index i walks a property with several values until fontconfig reports no more.
  for (int i = 0; FcPatternGetString(pattern, property, i, &value) == FcResultMatch; ++i) {
    out.push_back(lowered(reinterpret_cast<const char*>(value)));
  }
}

std::optional<FontFaceLocation> locationOf(FcPattern* font) {
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  // A pattern without an index is taken as the first face of its file.
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  return FontFaceLocation{reinterpret_cast<const char*>(file), index};
}

bool fontconfigReady() {
  // FcInit is tried only once; if it fails, every lookup answers nothing for the rest of the
  // process.
  static bool ready = FcInit() == FcTrue;
  return ready;
}

// First installed scalable face whose property equals the name exactly (fontconfig compares strings without
// regard to case).
std::optional<FontFaceLocation> listExact(const char* property, const std::string& name) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, property, reinterpret_cast<const FcChar8*>(name.c_str()));
  // Only scalable faces are listed, which keeps out the bitmap fonts that Font::loadFont refuses.
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Only file and index are requested, since those are all that locationOf reads.
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  std::optional<FontFaceLocation> found;
  if (set) {
    // The list comes in no particular order: the lowest path wins, so the answer does not change between
    // runs.
    for (int i = 0; i < set->nfont; ++i) {
      auto location = locationOf(set->fonts[i]);
      if (location &&
          (!found || std::tie(location->path, location->index) < std::tie(found->path, found->index))) {
        found = location;
      }
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// Best installed match for a family, kept only when its family is the name itself or one bound strongly to it
// by fontconfig's aliases (the metric-compatible twins). Weakly bound families are the generic fallbacks that
// fontconfig appends to every request; accepting them would turn every unknown name into some face.
std::optional<FontFaceLocation> matchFamily(const std::string& name) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Substitution runs before the family list is read, so alias families added by the configuration
  // appear in it together with their bindings.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  std::vector<std::string> strong;
  FcValue value;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    if (value.type == FcTypeString && binding != FcValueBindingWeak) {
      strong.push_back(lowered(reinterpret_cast<const char*>(value.u.s)));
    }
  }
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::optional<FontFaceLocation> found;
  if (match) {
    std::vector<std::string> families;
    collectStrings(match, FC_FAMILY, families);
    // The match is kept if any of its families is in the strong list. The requested name is itself
    // added with a strong binding, so for an unknown name only weak fallbacks can match, and the
    // result is rejected.
    bool accepted = std::any_of(families.begin(), families.end(), [&](const std::string& f) {
      return std::find(strong.begin(), strong.end(), f) != strong.end();
    });
    if (accepted) found = locationOf(match);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

FontCatalog& FontCatalog::shared() {
  static FontCatalog catalog;
  return catalog;
}

void FontCatalog::setBundledFontFolder(const std::string& folder) {
  folderOverride_ = folder;
}

std::string FontCatalog::bundledFontFolder() const {
  // An override set to an empty string falls back to the bundle's resource path.
  if (!folderOverride_.empty()) return folderOverride_;
  return Bundle::mainBundle().resourcePath();
}

void FontCatalog::scanIfNeeded() {
  std::string folder = bundledFontFolder();
  // The scan is redone only when the folder differs from the last one scanned, so font files added
  // to the same folder later are not picked up.
  if (scannedFolder_ && *scannedFolder_ == folder) return;
  scannedFolder_ = folder;
  bundled_.clear();
  if (!fontconfigReady()) return;

  std::vector<std::filesystem::path> files;
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(folder, ec), end;
  // An error ends the walk quietly, and the files collected so far are still used.
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError) && isFontFile(it->path())) files.push_back(it->path());
  }
  // Sorting makes bundled lookups independent of directory order: among equal names, the first
  // path in sorted order wins.
  std::sort(files.begin(), files.end());

  for (const auto& file : files) {
    int count = 0;
    const auto* name = reinterpret_cast<const FcChar8*>(file.c_str());
    // count is known only after face 0 is queried, so index 0 always runs and the loop then
    // continues while index < count; a .ttc with 3 faces yields entries for faces 0, 1 and 2.
    for (int index = 0; index == 0 || index < count; ++index) {
      FcPattern* pattern = FcFreeTypeQuery(name, static_cast<unsigned>(index), nullptr, &count);
      if (!pattern) {
        // A failure after face 0 just ends that file's faces, without a log line.
        if (index == 0) log("Font file %s is not a font it can read; skipped", file.c_str());
        break;
      }
      BundledFace face;
      face.location = {file.string(), index};
      face.fileStem = lowered(file.stem().string());
      collectStrings(pattern, FC_POSTSCRIPT_NAME, face.names);
      collectStrings(pattern, FC_FULLNAME, face.names);
      collectStrings(pattern, FC_FAMILY, face.names);
      FcPatternDestroy(pattern);
      bundled_.push_back(std::move(face));
    }
  }
}

std::optional<FontFaceLocation> FontCatalog::findBundled(const std::string& key) const {
  // The file name decides first: an application names its fonts by file, whatever the face calls itself.
  for (const auto& face : bundled_) {
    // Only face 0 answers to the file name, so a collection's file stem means its first face.
    if (face.location.index == 0 && face.fileStem == key) return face.location;
  }
  for (const auto& face : bundled_) {
    if (std::find(face.names.begin(), face.names.end(), key) != face.names.end()) return face.location;
  }
  return std::nullopt;
}

std::optional<FontFaceLocation> FontCatalog::findInstalled(const std::string& name) {
  if (auto found = listExact(FC_POSTSCRIPT_NAME, name)) return found;
  if (auto found = listExact(FC_FULLNAME, name)) return found;
  return matchFamily(name);
}

std::optional<FontFaceLocation> FontCatalog::find(const std::string& name) {
  if (name.empty() || !fontconfigReady()) return std::nullopt;
  scanIfNeeded();
  // Bundled hits are not put into installedCache_, so a rescan of a different folder can change
  // them.
  if (auto found = findBundled(lowered(name))) return found;
  std::string key = lowered(name);
  auto cached = installedCache_.find(key);
  // A cached miss is returned too, so fontconfig is asked about an unknown name only once.
  if (cached != installedCache_.end()) return cached->second;
  auto found = findInstalled(name);
  installedCache_.emplace(key, found);
  return found;
}

std::optional<FontFaceLocation> FontCatalog::systemFace() {
  // Helvetica goes through find, so a bundled or installed Helvetica, or a strong alias of it, is
  // preferred.
  if (auto found = find("Helvetica")) return found;
  if (!fontconfigReady()) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Unlike matchFamily, any match is accepted here, weak fallbacks included.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::optional<FontFaceLocation> found;
  if (match) {
    found = locationOf(match);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace ioskit
