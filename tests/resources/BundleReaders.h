// Small readers for the bundle's file formats, just enough to check what the game will be given:
// image headers, sound headers, the sprite-sheet property lists and the level files. Every read is
// bounds-checked; a malformed file gives a failed read, never a crash.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bundle_check {

std::string bundleDir();  // the assembled bundle (MIRELO_BUNDLE_DIR, overridable by the environment)
std::string sourceDir();  // the repository root
std::optional<std::vector<uint8_t>> readFile(const std::string& path);

struct ImageInfo {
  int width = 0;
  int height = 0;
  bool png = false;
  bool alpha = false;  // PNG only: RGBA, grey+alpha, or a palette with transparency
};
std::optional<ImageInfo> readImageHeader(const std::vector<uint8_t>& bytes);

struct SoundInfo {
  bool mp3 = false;
  int sampleRate = 0;
  int channels = 0;
  double seconds = 0;    // WAV, or MP3 with an encoder info frame
  bool gapless = false;  // MP3: carries encoder delay and padding, so decoders can loop it without a gap
};
std::optional<SoundInfo> readSoundHeader(const std::vector<uint8_t>& bytes);

// A property-list value: dictionaries keep their keys in file order.
struct PlistNode {
  enum Kind { Dict, Array, String, Integer, Real, True, False } kind = String;
  std::string text;
  std::vector<std::pair<std::string, PlistNode>> dict;
  std::vector<PlistNode> array;
  const PlistNode* find(const std::string& key) const;
};
std::optional<PlistNode> parsePlist(const std::string& xml);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};
struct SheetFrame {
  Rect rect;  // unrotated width and height
  bool rotated = false;
  int sourceW = 0, sourceH = 0;
  // From the middle of the source frame to the middle of the stored part, y up (a trimmed frame).
  double offsetX = 0, offsetY = 0;
};
struct Sheet {
  std::string texture;  // file name relative to the bundle
  std::map<std::string, SheetFrame> frames;
};
// Reads a sheet the way the sprite-frame cache does (formats 0 to 3); empty on a malformed sheet.
std::optional<Sheet> readSheet(const std::string& dir, const std::string& name, std::string* error);

// ---- levels ----
struct LevelItem {
  std::string kind;
  int x = 0, y = 0;
};
// Parses a level file strictly: every line "kind,x,y" with a known kind and integers on the grid.
std::optional<std::vector<LevelItem>> parseLevel(const std::string& text, std::string* error);

enum class Problem { RestingClaw, OffScreen, MouseWalksOff, AboveGround, OutOfReach, Overlap };
struct LevelReport {
  std::vector<std::pair<Problem, std::string>> problems;
  int value = 0;  // what the field pays at least
};
struct Screen {
  double w, h;
};
const std::vector<Screen>& screens();
LevelReport checkLevel(const std::vector<LevelItem>& items, const std::vector<Screen>& on = screens());
int goalForLevel(int level);
// Money a level must add to the previous goal (money carries over from level to level).
int neededForLevel(int level);
bool isKnownKind(const std::string& kind);

}  // namespace bundle_check
