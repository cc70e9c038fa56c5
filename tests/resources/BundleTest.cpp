// Checks the assembled application bundle against the manifest of every name the game asks for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "ioskit/foundation/Bundle.h"
#include "ioskit/foundation/PlistValue.h"
#include "mirelo/platform/Image.h"
#include "tests/resources/BundleReaders.h"

namespace fs = std::filesystem;
using namespace bundle_check;

namespace {

struct Entry {
  std::string kind, name;
  int w = 0, h = 0;
};

std::vector<Entry> loadManifest() {
  std::vector<Entry> out;
  std::ifstream in(sourceDir() + "/tests/resources/manifest.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    Entry e;
    const size_t sp = line.find(' ');
    e.kind = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    if (e.kind == "exact" || e.kind == "min") {
      // the name may hold spaces; the two sizes are the last two words
      const size_t b = rest.rfind(' ');
      const size_t a = rest.rfind(' ', b - 1);
      e.w = std::stoi(rest.substr(a + 1, b - a - 1));
      e.h = std::stoi(rest.substr(b + 1));
      rest = rest.substr(0, a);
    }
    e.name = rest;
    out.push_back(e);
  }
  return out;
}

const std::vector<Entry>& manifest() {
  static const std::vector<Entry> m = loadManifest();
  return m;
}

std::vector<std::string> namesOf(const std::string& kind) {
  std::vector<std::string> out;
  for (const Entry& e : manifest())
    if (e.kind == kind) out.push_back(e.name);
  return out;
}

std::optional<ImageInfo> image(const std::string& name) {
  auto bytes = readFile(bundleDir() + "/" + name);
  if (!bytes) return std::nullopt;
  return readImageHeader(*bytes);
}

}  // namespace

TEST(Bundle, ManifestIsReadable) {
  ASSERT_FALSE(manifest().empty()) << "tests/resources/manifest.txt is missing";
  for (const Entry& e : manifest()) {
    static const std::set<std::string> known = {"exact", "min",  "image", "sheet",   "frame",
                                                "sound", "font", "info",  "settings"};
    EXPECT_TRUE(known.count(e.kind)) << e.kind << " " << e.name;
    EXPECT_FALSE(e.name.empty()) << e.kind;
  }
}

// Images decode to the size class the game lays them out with; sprites keep their transparency.
TEST(Bundle, ImagesHaveTheirSizes) {
  for (const Entry& e : manifest()) {
    if (e.kind != "exact" && e.kind != "min" && e.kind != "image") continue;
    SCOPED_TRACE(e.name);
    auto info = image(e.name);
    ASSERT_TRUE(info.has_value()) << "missing or not a PNG/JPEG";
    const bool jpeg = e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".jpg";
    EXPECT_EQ(info->png, !jpeg) << "the file's format does not match its name";
    if (info->png) EXPECT_TRUE(info->alpha) << "a sprite without an alpha channel draws an opaque box";
    if (e.kind == "exact") {
      EXPECT_EQ(info->width, e.w);
      EXPECT_EQ(info->height, e.h);
    } else if (e.kind == "min") {
      EXPECT_GE(info->width, e.w);
      EXPECT_GE(info->height, e.h);
    } else {
      EXPECT_GT(info->width, 0);
      EXPECT_GT(info->height, 0);
    }
  }
}

// A button's pressed and disabled faces replace its normal face in place: same size, different picture.
TEST(Bundle, ButtonStatesMatchTheirNormalFace) {
  int pairs = 0;
  for (const Entry& e : manifest()) {
    for (const std::string suffix : {"-selected.png", "-disabled.png"}) {
      if (e.name.size() <= suffix.size() ||
          e.name.compare(e.name.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      const std::string normal = e.name.substr(0, e.name.size() - suffix.size()) + ".png";
      SCOPED_TRACE(e.name + " / " + normal);
      auto a = image(e.name), b = image(normal);
      ASSERT_TRUE(a && b);
      EXPECT_EQ(a->width, b->width);
      EXPECT_EQ(a->height, b->height);
      EXPECT_NE(readFile(bundleDir() + "/" + e.name), readFile(bundleDir() + "/" + normal))
          << "the two states cannot be told apart";
      ++pairs;
    }
  }
  EXPECT_GT(pairs, 0) << "no button states found in the manifest";
}

// Both sheets load as the sprite-frame cache reads them; every frame the game names is in exactly one of
// them, inside a power-of-two texture, with a clear pixel between neighbours so filtering never bleeds.
TEST(Bundle, SheetsHoldEveryFrame) {
  std::map<std::string, std::vector<std::string>> owners;
  std::map<std::string, SheetFrame> all;
  for (const std::string& name : namesOf("sheet")) {
    SCOPED_TRACE(name);
    std::string error;
    auto sheet = readSheet(bundleDir(), name, &error);
    ASSERT_TRUE(sheet.has_value()) << error;
    auto tex = image(sheet->texture);
    ASSERT_TRUE(tex && tex->png) << sheet->texture << " is missing or not a PNG";
    EXPECT_TRUE(tex->alpha);
    for (int side : {tex->width, tex->height}) {
      EXPECT_TRUE(side > 0 && side <= 2048 && (side & (side - 1)) == 0) << "texture side " << side;
    }
    std::vector<std::pair<std::string, Rect>> covered;
    for (const auto& [frameName, f] : sheet->frames) {
      owners[frameName].push_back(name);
      all[frameName] = f;
      const Rect r = f.rotated ? Rect{f.rect.x, f.rect.y, f.rect.h, f.rect.w} : f.rect;
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= tex->width &&
                  r.y + r.h <= tex->height)
          << frameName << " lies outside the texture";
      EXPECT_TRUE(f.sourceW >= f.rect.w && f.sourceH >= f.rect.h)
          << frameName << " is larger than its source";
      // A trimmed frame's stored part goes back inside its frame, on whole pixels (else it draws soft).
      const double left = f.offsetX + (f.sourceW - f.rect.w) / 2.0;
      const double bottom = f.offsetY + (f.sourceH - f.rect.h) / 2.0;
      EXPECT_TRUE(left == std::floor(left) && bottom == std::floor(bottom))
          << frameName << " is placed on half pixels";
      EXPECT_TRUE(left >= 0 && left <= f.sourceW - f.rect.w && bottom >= 0 && bottom <= f.sourceH - f.rect.h)
          << frameName << " is placed outside its frame";
      for (const auto& [other, o] : covered) {
        const bool apart =
            r.x + r.w + 1 <= o.x || o.x + o.w + 1 <= r.x || r.y + r.h + 1 <= o.y || o.y + o.h + 1 <= r.y;
        EXPECT_TRUE(apart) << frameName << " touches " << other;
      }
      covered.emplace_back(frameName, r);
    }
  }
  for (const std::string& frame : namesOf("frame")) {
    EXPECT_EQ(owners[frame].size(), 1u) << frame << " must be defined by exactly one sheet";
  }
  // Frames of one animation swap on the same sprite: a change of size would make it jump, and for the mice it
  // would change how near the claw must come.
  for (const std::string prefix : {"miner-", "Pet_Move_", "Pet_Diamond_Move_", "MinNo-"}) {
    std::set<std::pair<int, int>> sizes;
    for (const auto& [name, f] : all)
      if (name.rfind(prefix, 0) == 0) sizes.insert({f.sourceW, f.sourceH});
    EXPECT_EQ(sizes.size(), 1u) << "frames " << prefix << "* differ in size";
  }
}

// The explosion is drawn unscaled. A TNT crate takes everything nearer than half the screen's height, 320
// pixels on the common 640-high phones: the dust of the blast's last frames, when those things are taken
// away, must cover that reach (the rim's puffs may leave the last tenth open). From its third frame on,
// which is where the dynamite blast at the claw begins, the blast hides the middle: the thing a stick
// destroys (the biggest nugget is 142 pixels wide on those screens) and the crate until it is gone.
TEST(Bundle, TheTntBlastCoversItsReach) {
  std::string error;
  auto sheet = readSheet(bundleDir(), "PVSpriteSheet2.plist", &error);
  ASSERT_TRUE(sheet.has_value()) << error;
  auto bytes = readFile(bundleDir() + "/" + sheet->texture);
  ASSERT_TRUE(bytes.has_value());
  mirelo::Image* texture = new mirelo::Image();
  ASSERT_TRUE(texture->initWithImageData(bytes->data(), static_cast<int64_t>(bytes->size())));
  ASSERT_EQ(texture->getRenderPixelFormat(), mirelo::PixelFormat::RGBA8888);

  // Opacity at a point of a frame, from its middle, y up.
  auto alphaAt = [&](const SheetFrame& f, double dx, double dy) -> int {
    const double left = f.offsetX + (f.sourceW - f.rect.w) / 2.0;
    const double bottom = f.offsetY + (f.sourceH - f.rect.h) / 2.0;
    const int x = static_cast<int>(std::floor(f.sourceW / 2.0 + dx - left));
    const int yUp = static_cast<int>(std::floor(f.sourceH / 2.0 + dy - bottom));
    if (x < 0 || x >= f.rect.w || yUp < 0 || yUp >= f.rect.h) return 0;
    const int64_t tx = f.rect.x + x, ty = f.rect.y + (f.rect.h - 1 - yUp);
    return texture->getPixelData()[(ty * texture->getWidth() + tx) * 4 + 3];
  };
  // The least opacity on a circle around the frame's middle.
  auto leastOnCircle = [&](const SheetFrame& f, double radius) {
    int least = 255;
    for (int i = 0; i < 64; ++i) {
      const double a = 2 * M_PI * i / 64;
      least = std::min(least, alphaAt(f, radius * std::cos(a), radius * std::sin(a)));
    }
    return least;
  };

  constexpr double kReach = 320;
  constexpr double kNuggetHalf = 71;
  for (int k = 2; k <= 11; ++k) {
    const std::string name = "MinNo-" + std::to_string(k) + ".png";
    SCOPED_TRACE(name);
    ASSERT_EQ(sheet->frames.count(name), 1u);
    const SheetFrame& f = sheet->frames.at(name);
    ASSERT_FALSE(f.rotated);
    EXPECT_GE(f.sourceW, 2 * kReach);
    EXPECT_GE(f.sourceH, 2 * kReach);
    for (double radius : {0.0, kNuggetHalf / 2, kNuggetHalf})
      EXPECT_GE(leastOnCircle(f, radius), 200) << "the middle shows through at " << radius;
    if (k >= 8) EXPECT_GE(leastOnCircle(f, 0.9 * kReach), 128) << "the dust leaves the reach open";
  }
  texture->release();
}

TEST(Bundle, SoundsDecode) {
  for (const std::string& name : namesOf("sound")) {
    SCOPED_TRACE(name);
    auto bytes = readFile(bundleDir() + "/" + name);
    ASSERT_TRUE(bytes.has_value()) << "missing";
    auto info = readSoundHeader(*bytes);
    ASSERT_TRUE(info.has_value()) << "neither an MPEG-1 layer III stream nor a PCM WAV";
    const bool mp3 = name.substr(name.size() - 4) == ".mp3";
    EXPECT_EQ(info->mp3, mp3);
    EXPECT_GT(info->sampleRate, 0);
    if (name == "menu-bg.mp3" || name == "pull.mp3") {
      // Loops: without the encoder's delay and padding a decoder plays a gap at every repeat.
      EXPECT_TRUE(info->gapless);
      EXPECT_GT(info->seconds, 0.5);
    }
  }
  auto warning = readSoundHeader(*readFile(bundleDir() + "/last-10s-sound.wav"));
  ASSERT_TRUE(warning.has_value());
  EXPECT_NEAR(warning->seconds, 10.0, 0.5) << "the warning covers the last ten seconds";
}

TEST(Bundle, SoundReaderRejectsBadHeaders) {
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},  // no chunks
      {'R', 'I', 'F', 'F', 0,   0,   0,   0,   'W', 'A',
       'V', 'E', 'd', 'a', 't', 'a', 255, 255, 255, 255},  // overlong
      {0xFF, 0xE2, 0x90, 0x00},                            // MPEG-2.5, not ours
      {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F},    // tag runs past the end
  };
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(readSoundHeader(bad[i]).has_value()) << "case " << i;
}

TEST(Bundle, FontsCarryTheirLicences) {
  for (const std::string& name : namesOf("font")) {
    SCOPED_TRACE(name);
    auto bytes = readFile(bundleDir() + "/" + name);
    ASSERT_TRUE(bytes.has_value() && bytes->size() > 1000) << "missing";
    // An outline font that FreeType reads: TrueType outlines, or OpenType's compact ones.
    const std::vector<uint8_t> head(bytes->begin(), bytes->begin() + 4);
    const bool outlines = head == std::vector<uint8_t>{0, 1, 0, 0} ||
                          head == std::vector<uint8_t>{'t', 'r', 'u', 'e'} ||
                          head == std::vector<uint8_t>{'O', 'T', 'T', 'O'};
    EXPECT_TRUE(outlines) << "not an outline font";
    auto licence = readFile(bundleDir() + "/" + name + ".copyright");
    EXPECT_TRUE(licence && !licence->empty()) << "the font's licence file is missing";
  }
}

// The log lines and the player's folders carry the name the bundle gives the application.
TEST(Bundle, TheInformationNamesTheApplication) {
  for (const std::string& name : namesOf("info")) {
    SCOPED_TRACE(name);
    EXPECT_EQ(name, ioskit::Bundle::kInfoFileName);
    const ioskit::PlistValue info = ioskit::Bundle(bundleDir()).infoDictionary();
    const ioskit::PlistValue* application = info.find(ioskit::Bundle::kNameKey);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->asString(), "pelvarin");
  }
}

// Every committed bundle file is one the game asks for (or a level, or a sheet's texture), so a renamed asset
// cannot leave a stale copy behind.
TEST(Bundle, NoStrayFiles) {
  std::set<std::string> expected;
  for (const Entry& e : manifest()) expected.insert(e.name);
  for (const std::string& sheet : namesOf("sheet")) {
    auto s = readSheet(bundleDir(), sheet, nullptr);
    if (s) expected.insert(s->texture);
  }
  const fs::path src = fs::path(sourceDir()) / "resources" / "bundle";
  ASSERT_TRUE(fs::is_directory(src));
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = fs::relative(entry.path(), src).generic_string();
    const bool level = rel.rfind("level", 0) == 0 && rel.size() > 4 && rel.substr(rel.size() - 4) == ".txt";
    EXPECT_TRUE(expected.count(rel) || level) << rel << " is not named in tests/resources/manifest.txt";
  }
}

TEST(Bundle, ImageReaderRejectsTruncatedFiles) {
  auto png = readFile(bundleDir() + "/gold-small.png");
  auto jpg = readFile(bundleDir() + "/bg0.jpg");
  ASSERT_TRUE(png && jpg);
  EXPECT_FALSE(readImageHeader(std::vector<uint8_t>(png->begin(), png->begin() + 20)).has_value());
  EXPECT_FALSE(readImageHeader(std::vector<uint8_t>(jpg->begin(), jpg->begin() + 30)).has_value());
  EXPECT_FALSE(readImageHeader({}).has_value());
}

TEST(Bundle, SheetReaderFollowsTheCacheRules) {
  const fs::path dir = fs::temp_directory_path() / ("sheet-check-" + std::to_string(::getpid()));
  fs::create_directories(dir / "ui");
  auto write = [&](const std::string& name, const std::string& body) {
    std::ofstream(dir / name) << "<?xml version=\"1.0\"?><plist version=\"1.0\">" << body << "</plist>";
  };
  // No texture name: the texture is the sheet's own name with .png, in the sheet's folder.
  write("ui/a.plist",
        "<dict><key>frames</key><dict><key>f</key><dict><key>frame</key><string>{{1,2},{3,4}}</string>"
        "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{3,4}</string></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict>");
  auto a = readSheet(dir.string(), "ui/a.plist", nullptr);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->frames.at("f").rect.x, 1);
  EXPECT_EQ(a->frames.at("f").rect.h, 4);
  EXPECT_EQ(a->texture, "ui/a.png");
  // Format 3 takes the rectangle's origin from textureRect and its size from spriteSize.
  write(
      "b.plist",
      "<dict><key>frames</key><dict><key>f</key><dict><key>textureRect</key><string>{{4,8},{99,99}}</string>"
      "<key>spriteSize</key><string>{10,12}</string><key>spriteSourceSize</key><string>{10,12}</string>"
      "<key>textureRotated</key><true/></dict></dict><key>metadata</key><dict><key>format</key>"
      "<integer>3</integer><key>textureFileName</key><string>t.png</string></dict></dict>");
  auto b = readSheet(dir.string(), "b.plist", nullptr);
  ASSERT_TRUE(b.has_value());
  const SheetFrame& f = b->frames.at("f");
  EXPECT_EQ(f.rect.x, 4);
  EXPECT_EQ(f.rect.y, 8);
  EXPECT_EQ(f.rect.w, 10);
  EXPECT_EQ(f.rect.h, 12);
  EXPECT_TRUE(f.rotated);
  EXPECT_EQ(b->texture, "t.png");
  // Malformed sheets fail with a reason rather than yielding half a sheet.
  const std::vector<std::string> bad = {
      "<dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict><key>frames</key><dict>"
      "<key>f</key><dict><key>frame</key><string>{{1,2},{3}}</string><key>sourceSize</key><string>{3,4}</"
      "string>"
      "</dict></dict></dict>",
      "<dict><key>frames</key><dict><key>f</key>",
      "<dict><key>metadata</key><dict><key>format</key><integer>7</integer></dict><key>frames</key><dict/></"
      "dict>",
      "<array></array>",
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    write("bad.plist", bad[i]);
    std::string error;
    EXPECT_FALSE(readSheet(dir.string(), "bad.plist", &error).has_value()) << "case " << i;
    EXPECT_FALSE(error.empty());
  }
  fs::remove_all(dir);
}
