/*
 * Reads just enough of each bundled file to check it. Byte helpers decode big- and little-endian
 * fields for the image and sound header readers. A small tag tokenizer builds a PlistNode tree,
 * which readSheet turns into frame rectangles per sheet format. The level code parses "kind,x,y"
 * lines and measures each item against the claw on several screen sizes, taking values and sizes
 * from one shared kinds table. Failed reads come back as an empty optional, with a reason in
 * *error where one is taken.
 */
#include "tests/resources/BundleReaders.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace bundle_check {

// The environment variable wins only when set and non-empty; otherwise the build-time
// MIRELO_BUNDLE_DIR macro is used.
std::string bundleDir() {
  if (const char* env = std::getenv("MIRELO_BUNDLE_DIR"); env && *env) return env;
  return MIRELO_BUNDLE_DIR;
}

std::string sourceDir() {
  return MIRELO_SOURCE_DIR;
}

// An unopenable path gives an empty optional, while an existing empty file gives an empty vector.
std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// These readers do no bounds checks: every caller first makes sure the field fits in b.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
         (uint32_t(b[at + 3]) << 24);
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t(b[at] | (b[at + 1] << 8));
}

std::optional<ImageInfo> readPng(const std::vector<uint8_t>& b) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The 33 bytes cover the 8-byte signature, the first chunk's length and type, and the 13-byte
  // IHDR body with its CRC; width and height are big-endian at 16 and 20, the colour type at 25.
  if (b.size() < 33 || std::memcmp(b.data(), sig, 8) != 0 || std::memcmp(&b[12], "IHDR", 4) != 0) {
    return std::nullopt;
  }
  ImageInfo info;
  info.png = true;
  info.width = int(be32(b, 16));
  info.height = int(be32(b, 20));
  const int colourType = b[25];
  info.alpha = colourType == 4 || colourType == 6;
  // A palette image is transparent only with a tRNS chunk before the image data.
  size_t at = 8;
  // Each chunk is length, type, data and a 4-byte CRC, hence the step of 12 plus len; the walk
  // stops at the first IDAT or at a length running past the buffer.
  while (colourType == 3 && at + 8 <= b.size()) {
    const uint32_t len = be32(b, at);
    if (std::memcmp(&b[at + 4], "tRNS", 4) == 0) info.alpha = true;
    if (std::memcmp(&b[at + 4], "IDAT", 4) == 0 || len > b.size() - at - 8) break;
    at += 12 + size_t(len);
  }
  return info;
}

std::optional<ImageInfo> readJpeg(const std::vector<uint8_t>& b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  size_t at = 2;
  // Each segment length counts its own two length bytes, so the next marker lies 2 + len further
  // on.
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const size_t len = (size_t(b[at + 2]) << 8) | b[at + 3];
    if (len < 2 || at + 2 + len > b.size()) return std::nullopt;
    // Start-of-frame markers are C0 to CF except C4, C8 and CC; the body is a precision byte, then
    // height and width. A len of at least 7 keeps offset at+8 inside the buffer.
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (len < 7) return std::nullopt;
      ImageInfo info;
      info.height = (b[at + 5] << 8) | b[at + 6];
      info.width = (b[at + 7] << 8) | b[at + 8];
      return info;
    }
    at += 2 + len;
  }
  return std::nullopt;
}

}  // namespace

// Bytes matching neither format give an empty optional; a JPEG result has png and alpha false.
std::optional<ImageInfo> readImageHeader(const std::vector<uint8_t>& bytes) {
  if (auto png = readPng(bytes)) return png;
  return readJpeg(bytes);
}

std::optional<SoundInfo> readSoundHeader(const std::vector<uint8_t>& b) {
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(&b[8], "WAVE", 4) == 0) {
    SoundInfo info;
    size_t at = 12;
    int blockAlign = 0;
    bool pcm = false;
    // A chunk whose length runs past the buffer fails the read, and only a PCM "fmt " chunk seen
    // before "data" counts.
    while (at + 8 <= b.size()) {
      const uint32_t len = le32(b, at + 4);
      if (len > b.size() - at - 8) return std::nullopt;
      if (std::memcmp(&b[at], "fmt ", 4) == 0 && len >= 16) {
        pcm = le16(b, at + 8) == 1;
        info.channels = le16(b, at + 10);
        info.sampleRate = int(le32(b, at + 12));
        blockAlign = le16(b, at + 20);
      } else if (std::memcmp(&b[at], "data", 4) == 0) {
        if (!pcm || blockAlign == 0 || info.sampleRate == 0) return std::nullopt;
        // Duration is whole blocks over the sample rate: 176400 data bytes with a block align of 4
        // at 44100 Hz give 44100 blocks, 1.0 second. Odd-length chunks carry one pad byte, skipped
        // below.
        info.seconds = double(len / uint32_t(blockAlign)) / info.sampleRate;
        return info;
      }
      at += 8 + len + (len & 1);
    }
    return std::nullopt;
  }
  // MP3: an optional ID3v2 tag, then the first frame header.
  size_t at = 0;
  // The ID3v2 size is four 7-bit bytes excluding the 10-byte header, so size bytes 0,0,2,1 place
  // the frame at 10 + 257 = 267.
  if (b.size() >= 10 && std::memcmp(b.data(), "ID3", 3) == 0) {
    at = 10 + ((size_t(b[6] & 0x7F) << 21) | (size_t(b[7] & 0x7F) << 14) | (size_t(b[8] & 0x7F) << 7) |
               (b[9] & 0x7F));
  }
  if (at + 4 > b.size() || b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0) return std::nullopt;
  const int version = (b[at + 1] >> 3) & 3;  // 3: MPEG-1
  const int layer = (b[at + 1] >> 1) & 3;    // 1: layer III
  const int rateIndex = (b[at + 2] >> 2) & 3;
  // The reserved sample-rate index 3 and bitrate index 15 are rejected too. Channel mode 3 is
  // mono; every other mode counts as two channels.
  if (version != 3 || layer != 1 || rateIndex == 3 || ((b[at + 2] >> 4) & 0xF) == 0xF) return std::nullopt;
  static const int rates[3] = {44100, 48000, 32000};
  SoundInfo info;
  info.mp3 = true;
  info.sampleRate = rates[rateIndex];
  info.channels = ((b[at + 3] >> 6) & 3) == 3 ? 1 : 2;
  // The encoder's info frame sits after the side information of the first frame.
  const size_t tag = at + 4 + (info.channels == 1 ? 17 : 32);
  if (tag + 8 <= b.size() && (std::memcmp(&b[tag], "Xing", 4) == 0 || std::memcmp(&b[tag], "Info", 4) == 0)) {
    // Each set flag adds a field in order: frame count (1), byte count (2), a 100-byte table (4)
    // and a quality word (8); only the frame count is read.
    const uint32_t flags = be32(b, tag + 4);
    size_t p = tag + 8;
    uint32_t frames = 0;
    if (flags & 1) {
      if (p + 4 > b.size()) return std::nullopt;
      frames = be32(b, p);
      p += 4;
    }
    if (flags & 2) p += 4;
    if (flags & 4) p += 100;
    if (flags & 8) p += 4;
    int delay = 0, padding = 0;
    if (p + 24 <= b.size() && std::memcmp(&b[p], "LAME", 4) == 0) {
      // Encoder delay and padding are two 12-bit values packed into bytes 21 to 23 of the LAME
      // extension.
      delay = (b[p + 21] << 4) | (b[p + 22] >> 4);
      padding = ((b[p + 22] & 0xF) << 8) | b[p + 23];
      info.gapless = true;
    }
    // Each frame holds 1152 samples: 100 frames with delay 576 and no padding at 44100 Hz give
    // (115200 - 576) / 44100, about 2.6 seconds. Without a frame count, seconds stays 0.
    if (frames > 0) info.seconds = (double(frames) * 1152 - delay - padding) / info.sampleRate;
  }
  return info;
}

// Linear search in file order: a key listed twice returns its first entry.
const PlistNode* PlistNode::find(const std::string& key) const {
  for (const auto& [k, v] : dict)
    if (k == key) return &v;
  return nullptr;
}

namespace {

// A tokenizer over the tags of an XML property list; comments, the prolog and the doctype are skipped.
struct PlistParser {
  // A reference, so the parser must not outlive the string it reads.
  const std::string& s;
  size_t at = 0;

  // Yields the text between the next '<' and '>' without brackets, so closing tags read "/dict"
  // and self-closing ones "true/"; processing instructions and declarations are skipped.
  bool nextTag(std::string& tag) {
    for (;;) {
      at = s.find('<', at);
      if (at == std::string::npos) return false;
      if (s.compare(at, 4, "<!--") == 0) {
        at = s.find("-->", at);
        if (at == std::string::npos) return false;
        continue;
      }
      const size_t end = s.find('>', at);
      if (end == std::string::npos) return false;
      tag = s.substr(at + 1, end - at - 1);
      at = end + 1;
      if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
      return true;
    }
  }

  // Raw text with no entity decoding; the 3 skips "</" and ">" of the closing tag.
  bool textUntil(const std::string& close, std::string& out) {
    const size_t end = s.find("</" + close + ">", at);
    if (end == std::string::npos) return false;
    out = s.substr(at, end - at);
    at = end + close.size() + 3;
    return true;
  }

  // The opening tag has already been read; nesting deeper than 32 fails. A dictionary must
  // alternate key and value until "/dict", and any tag not handled here, such as data or date,
  // fails the whole parse.
  bool value(const std::string& tag, PlistNode& node, int depth) {
    if (depth > 32) return false;
    if (tag == "dict") {
      node.kind = PlistNode::Dict;
      std::string t;
      for (;;) {
        if (!nextTag(t)) return false;
        if (t == "/dict") return true;
        if (t != "key") return false;
        std::string key;
        if (!textUntil("key", key) || !nextTag(t)) return false;
        PlistNode child;
        if (!value(t, child, depth + 1)) return false;
        node.dict.emplace_back(key, std::move(child));
      }
    }
    if (tag == "array") {
      node.kind = PlistNode::Array;
      std::string t;
      for (;;) {
        if (!nextTag(t)) return false;
        if (t == "/array") return true;
        PlistNode child;
        if (!value(t, child, depth + 1)) return false;
        node.array.push_back(std::move(child));
      }
    }
    if (tag == "dict/" || tag == "array/") {
      node.kind = tag == "dict/" ? PlistNode::Dict : PlistNode::Array;
      return true;
    }
    if (tag == "true/" || tag == "false/") {
      node.kind = tag == "true/" ? PlistNode::True : PlistNode::False;
      return true;
    }
    if (tag == "string" || tag == "integer" || tag == "real") {
      node.kind = tag == "string"    ? PlistNode::String
                  : tag == "integer" ? PlistNode::Integer
                                     : PlistNode::Real;
      return textUntil(tag, node.text);
    }
    if (tag == "string/") {
      node.kind = PlistNode::String;
      return true;
    }
    return false;
  }
};

bool parseRect(const std::string& s, Rect& r) {
  char tail = 0;
  // %d skips leading spaces, so "{{1, 2},{3, 4}}" also reads; the trailing %c must read the last
  // '}', rejecting a string cut short.
  return std::sscanf(s.c_str(), "{{%d,%d},{%d,%d}%c", &r.x, &r.y, &r.w, &r.h, &tail) == 5 && tail == '}';
}

bool parsePair(const std::string& s, int& a, int& b) {
  char tail = 0;
  return std::sscanf(s.c_str(), "{%d,%d%c", &a, &b, &tail) == 3 && tail == '}';
}

// An offset may be given in half pixels; an absent one is none.
bool parseOffset(const PlistNode* n, double& x, double& y) {
  // Leaves x and y untouched, zero for a fresh SheetFrame.
  if (!n) return true;
  char tail = 0;
  return std::sscanf(n->text.c_str(), "{%lf,%lf%c", &x, &y, &tail) == 3 && tail == '}';
}

std::string text(const PlistNode* n) {
  return n ? n->text : std::string();
}
int number(const PlistNode* n) {
  return n ? std::atoi(n->text.c_str()) : 0;
}

}  // namespace

std::optional<PlistNode> parsePlist(const std::string& xml) {
  PlistParser p{xml};
  std::string tag;
  // The first tag need only begin with "plist", so attributes may follow; the next tag is the root
  // value.
  if (!p.nextTag(tag) || tag.rfind("plist", 0) != 0 || !p.nextTag(tag)) return std::nullopt;
  PlistNode root;
  if (!p.value(tag, root, 0)) return std::nullopt;
  return root;
}

std::optional<Sheet> readSheet(const std::string& dir, const std::string& name, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Sheet> {
    if (error) *error = name + ": " + why;
    return std::nullopt;
  };
  auto bytes = readFile(dir + "/" + name);
  if (!bytes) return fail("missing");
  auto root = parsePlist(std::string(bytes->begin(), bytes->end()));
  if (!root || root->kind != PlistNode::Dict) return fail("not a property list with a dictionary");
  const PlistNode* frames = root->find("frames");
  if (!frames || frames->kind != PlistNode::Dict) return fail("no frames dictionary");
  int format = 0;
  Sheet sheet;
  if (const PlistNode* meta = root->find("metadata")) {
    format = number(meta->find("format"));
    sheet.texture = text(meta->find("textureFileName"));
  }
  // A named texture is relative to the sheet's folder; without one the sheet's own path gets a
  // .png extension, so "ui/coins.plist" gives "ui/coins.png".
  const size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  if (sheet.texture.empty()) {
    const size_t dot = name.rfind('.');
    sheet.texture = (dot == std::string::npos ? name : name.substr(0, dot)) + ".png";
  } else {
    sheet.texture = folder + sheet.texture;
  }
  if (format < 0 || format > 3)
    return fail("format " + std::to_string(format) + " is not one the engine reads");
  for (const auto& [frameName, f] : frames->dict) {
    SheetFrame frame;
    bool ok = f.kind == PlistNode::Dict;
    // Missing metadata means format 0, where each field is its own number and original sizes are
    // taken as absolute values.
    if (ok && format == 0) {
      frame.rect = {number(f.find("x")), number(f.find("y")), number(f.find("width")),
                    number(f.find("height"))};
      frame.sourceW = std::abs(number(f.find("originalWidth")));
      frame.sourceH = std::abs(number(f.find("originalHeight")));
      frame.offsetX = number(f.find("offsetX"));
      frame.offsetY = number(f.find("offsetY"));
    } else if (ok && format <= 2) {
      ok = parseRect(text(f.find("frame")), frame.rect) &&
           parsePair(text(f.find("sourceSize")), frame.sourceW, frame.sourceH) &&
           parseOffset(f.find("offset"), frame.offsetX, frame.offsetY);
      const PlistNode* rot = f.find("rotated");
      // Only format 2 honours the rotated flag.
      frame.rotated = format == 2 && rot && rot->kind == PlistNode::True;
    } else if (ok) {
      Rect where;
      // Format 3 takes the position from textureRect but the size from spriteSize.
      ok = parseRect(text(f.find("textureRect")), where) &&
           parsePair(text(f.find("spriteSize")), frame.rect.w, frame.rect.h) &&
           parsePair(text(f.find("spriteSourceSize")), frame.sourceW, frame.sourceH) &&
           parseOffset(f.find("spriteOffset"), frame.offsetX, frame.offsetY);
      frame.rect.x = where.x;
      frame.rect.y = where.y;
      const PlistNode* rot = f.find("textureRotated");
      frame.rotated = rot && rot->kind == PlistNode::True;
    }
    if (!ok) return fail("frame " + frameName + " is malformed");
    // The plist tree keeps repeated keys, so a duplicate name is caught here instead of one entry
    // replacing the other.
    if (!sheet.frames.emplace(frameName, frame).second)
      return fail("frame " + frameName + " is listed twice");
  }
  return sheet;
}

// ---- levels ----

namespace {

struct KindInfo {
  int value;    // what the thing pays at least (a lucky bag may pay nothing but a boost)
  double w, h;  // image or frame size on a 1920 x 1080 screen
  bool mouse;
};

// Built on first call; checkLevel uses at(), so every item must be of a kind listed here.
const std::map<std::string, KindInfo>& kinds() {
  static const std::map<std::string, KindInfo> k = {
      {"vangnho", {50, 49, 44, false}},    {"vangvua", {100, 87, 80, false}},
      {"vanglon", {250, 171, 158, false}}, {"vangsieulon", {500, 239, 220, false}},
      {"danho", {11, 91, 72, false}},      {"dalon", {20, 136, 112, false}},
      {"tuimayman", {1, 78, 110, false}},  {"kimcuong", {600, 49, 44, false}},
      {"kimcuong2", {900, 52, 46, false}}, {"kimcuong3", {900, 52, 46, false}},
      {"mouse1", {2, 64, 44, true}},       {"mouse2", {602, 64, 44, true}},
      {"tnt", {0, 115, 142, false}},       {"xuongnho", {7, 79, 54, false}},
      {"xuonglon", {20, 74, 54, false}},
  };
  return k;
}

constexpr double kGridW = 672, kGridH = 448;
constexpr double kMouseScale = 1.44;
constexpr double kClawW = 80, kClawH = 71;
constexpr double kStripBottom = 224;  // of 1080: the surface strip covers the screen down to here
constexpr double kRestMargin = 1.15;  // keep this much more than the resting claw's reach clear
constexpr double kSwing = 75;         // the claw swings this far either side of straight down

// strtol accepts leading spaces, but trailing characters or values beyond plus or minus 100000
// fail.
bool parseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < -100000 || v > 100000) return false;
  out = int(v);
  return true;
}

}  // namespace

bool isKnownKind(const std::string& kind) {
  return kinds().count(kind) != 0;
}

std::optional<std::vector<LevelItem>> parseLevel(const std::string& text, std::string* error) {
  std::vector<LevelItem> items;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Lines count from 1 and lose a trailing '\r'; any bad line, a blank one included, stops the
  // parse and *error quotes it.
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string f;
    while (std::getline(ss, f, ',')) fields.push_back(f);
    LevelItem item;
    const bool ok = fields.size() == 3 && isKnownKind(fields[0]) && parseInt(fields[1], item.x) &&
                    parseInt(fields[2], item.y) && item.x >= 0 && item.x <= kGridW && item.y >= 0 &&
                    item.y <= kGridH;
    if (!ok) {
      if (error) *error = "line " + std::to_string(number) + ": \"" + line + "\"";
      return std::nullopt;
    }
    item.kind = fields[0];
    items.push_back(item);
  }
  return items;
}

const std::vector<Screen>& screens() {
  // Tablets, a 3:2 phone, 16:9 phones and the large phone, and a 19.5:9 phone.
  static const std::vector<Screen> s = {{1024, 768}, {2048, 1536}, {960, 640},   {1136, 640},
                                        {1334, 750}, {1920, 1080}, {2208, 1242}, {2436, 1125}};
  return s;
}

LevelReport checkLevel(const std::vector<LevelItem>& items, const std::vector<Screen>& on) {
  LevelReport report;
  // Value is summed once; each screen is then checked on its own, with problems named by item,
  // grid position and screen size.
  for (const auto& item : items) report.value += kinds().at(item.kind).value;
  for (const Screen& s : on) {
    const double w = s.w, h = s.h;
    const bool tabletOr32 = w == 1024 || w == 2048 || w == 768 || w == 1536 || w / h == 1.5;
    // Tablets and 3:2 screens such as 960 x 640 reach one screen height; others reach 1.1 heights,
    // 1188 on 1920 x 1080.
    const double reach = tabletOr32 ? h : 1.1 * h;
    // y grows upward: the claw hangs at 85% of the height, grid y 0 lands at the top (py = h) and
    // grid y 448 at 16%.
    const double ox = 0.5 * w, oy = 0.85 * h;
    const double cw = kClawW * w / 1920, ch = kClawH * w / 1920;
    struct Box {
      double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (size_t i = 0; i < items.size(); ++i) {
      const LevelItem& it = items[i];
      const KindInfo& k = kinds().at(it.kind);
      // Grid x 336 on a 1920-wide screen gives 153.6 + 806.4 = 960, the middle.
      const double px = 0.08 * w + 0.84 * w * it.x / kGridW;
      const double py = 0.16 * h + 0.84 * h * (kGridH - it.y) / kGridH;
      const double vscale = h / 1080 * (k.mouse ? kMouseScale : 1);
      const double vw = k.w * vscale, vh = k.h * vscale;
      // A mouse's content size is its frame's, unscaled; every other thing's scales with the width.
      const double iw = k.mouse ? k.w : k.w * w / 1920, ih = k.mouse ? k.h : k.h * w / 1920;
      // On 1920 x 1080 a vangnho gives (80 + 71 + 49 + 44) / 4 = 61, so it is flagged under the
      // resting claw when nearer than about 70.2.
      const double radius = (cw + ch + iw + ih) / 4;
      char where[128];
      std::snprintf(where, sizeof where, "%s at %d,%d on %gx%g", it.kind.c_str(), it.x, it.y, w, h);
      auto flag = [&](Problem p) { report.problems.emplace_back(p, where); };
      double nearest = std::hypot(ox - px, oy - py);
      // A mouse walks a quarter of the width either side, so its nearest approach is the
      // horizontal gap less that span.
      if (k.mouse) {
        if (px - 0.25 * w - vw / 2 < 0 || px + 0.25 * w + vw / 2 > w) flag(Problem::MouseWalksOff);
        nearest = std::hypot(std::max(0.0, std::abs(ox - px) - 0.25 * w), oy - py);
      }
      if (nearest < radius * kRestMargin) flag(Problem::RestingClaw);
      if (px - vw / 2 < 0 || px + vw / 2 > w || py - vh / 2 < 0) flag(Problem::OffScreen);
      if (py + vh / 2 > h - kStripBottom * h / 1080) flag(Problem::AboveGround);
      const double dist = std::hypot(ox - px, oy - py);
      const double angle = std::atan2(std::abs(px - ox), oy - py) * 180 / M_PI;
      // The angle is measured from straight down.
      if (dist > reach + radius || angle > kSwing) flag(Problem::OutOfReach);
      const Box b{px - vw / 2, py - vh / 2, px + vw / 2, py + vh / 2};
      // Only earlier items on the same screen are compared, so an overlapping pair is flagged
      // once, against the later item.
      for (const Box& o : boxes)
        if (b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1) flag(Problem::Overlap);
      boxes.push_back(b);
    }
  }
  return report;
}

int goalForLevel(int level) {
  // Levels outside 2 to 200 return 650; each later level adds 270 times its number plus 5, so
  // level 2 needs 1195 and level 3 2010.
  if (level < 2 || level > 200) return 650;
  return goalForLevel(level - 1) + 270 * level + 5;
}

int neededForLevel(int level) {
  // Level 3 thus needs 2010 - 1195 = 815 more, level 1 the full 650.
  return level <= 1 ? goalForLevel(1) : goalForLevel(level) - goalForLevel(level - 1);
}

}  // namespace bundle_check
