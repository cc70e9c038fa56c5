#include "ioskit/text/FontCatalog.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <cmath>

#include <filesystem>
#include <fstream>
#include <string>

#include "ioskit/text/Font.h"

namespace fs = std::filesystem;

namespace {

const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/";

// A bundle of its own: a copy of Liberation Sans under a name the system does not know, another under a
// face name the system does know (so that the bundled copy must win), and a file that is no font.
class FontCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fontcatalog-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    bundle_ = pattern;
    fs::create_directories(bundle_ / "fonts");
    fs::copy_file(kLiberation + "LiberationSans-Regular.ttf", bundle_ / "fonts" / "Gloucester Condensed.ttf");
    fs::copy_file(kLiberation + "LiberationMono-Regular.ttf", bundle_ / "Marker Felt.TTF");
    std::ofstream(bundle_ / "fonts" / "Broken.ttf") << "not a font at all";
    FontCatalog().setBundledFontFolder(bundle_.string());
  }
  void TearDown() override {
    FontCatalog().setBundledFontFolder("");
    fs::remove_all(bundle_);
  }
  static ioskit::FontCatalog& FontCatalog() { return ioskit::FontCatalog::shared(); }

  fs::path bundle_;
};

TEST_F(FontCatalogTest, FindsBundledFilesFirstThenInstalledFaces) {
  struct Case {
    const char* name;
    std::string expectedPath;
  };
  const Case cases[] = {
      // By file name without extension, in any folder of the bundle, without regard to case.
      {"Gloucester Condensed", (bundle_ / "fonts" / "Gloucester Condensed.ttf").string()},
      {"marker felt", (bundle_ / "Marker Felt.TTF").string()},
      // By the face's own names: the bundled copy wins over the installed original.
      {"LiberationSans", (bundle_ / "fonts" / "Gloucester Condensed.ttf").string()},
      {"Liberation Mono", (bundle_ / "Marker Felt.TTF").string()},
      // Installed faces by PostScript name, full name and family.
      {"LiberationSerif-Bold", kLiberation + "LiberationSerif-Bold.ttf"},
      {"Liberation Serif Italic", kLiberation + "LiberationSerif-Italic.ttf"},
      {"Liberation Serif", kLiberation + "LiberationSerif-Regular.ttf"},
      // Common names find their metric-compatible twins.
      {"Arial", kLiberation + "LiberationSans-Regular.ttf"},
      {"Times New Roman", kLiberation + "LiberationSerif-Regular.ttf"},
  };
  for (const Case& c : cases) {
    auto found = FontCatalog().find(c.name);
    ASSERT_TRUE(found.has_value()) << c.name;
    EXPECT_EQ(found->path, c.expectedPath) << c.name;
    EXPECT_EQ(found->index, 0) << c.name;
  }
}

TEST_F(FontCatalogTest, UnknownNamesFindNothing) {
  // fontconfig would hand out its default face for anything; a name no face answers to must not.
  for (const char* name : {"NoSuchFontAnywhere", "Broken", "", "Gloucester"}) {
    EXPECT_FALSE(FontCatalog().find(name).has_value()) << name;
  }
}

TEST_F(FontCatalogTest, ChangingTheFolderScansAgain) {
  ASSERT_TRUE(FontCatalog().find("Gloucester Condensed").has_value());
  fs::path other = bundle_ / "other";
  fs::create_directories(other);
  FontCatalog().setBundledFontFolder(other.string());
  EXPECT_FALSE(FontCatalog().find("Gloucester Condensed").has_value());
  // An installed face is still found, now from the system.
  auto found = FontCatalog().find("LiberationSans");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->path, kLiberation + "LiberationSans-Regular.ttf");
}

TEST_F(FontCatalogTest, FontsLoadAtTheirSizeAndRefuseBadSizesAndFiles) {
  auto font = ioskit::Font::fontWithName("Gloucester Condensed", 20);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->fontName(), "LiberationSans");
  EXPECT_DOUBLE_EQ(font->pointSize(), 20);
  // Liberation Sans: 2048 units an em, ascender 1854, descender -434, line gap 67.
  EXPECT_NEAR(font->ascender(), 1854 * 20 / 2048.0, 1e-9);
  EXPECT_NEAR(font->descender(), -434 * 20 / 2048.0, 1e-9);
  EXPECT_NEAR(font->lineHeight(), (1854 + 434 + 67) * 20 / 2048.0, 1e-9);

  for (double size : {0.0, -3.0, 1e9, std::nan("")}) {
    EXPECT_EQ(ioskit::Font::fontWithName("Gloucester Condensed", size), nullptr) << size;
  }
  EXPECT_EQ(ioskit::Font::fontWithFile((bundle_ / "fonts" / "Broken.ttf").string(), 0, 12), nullptr);
  EXPECT_EQ(ioskit::Font::fontWithFile((bundle_ / "missing.ttf").string(), 0, 12), nullptr);
  EXPECT_NE(ioskit::Font::systemFontOfSize(12), nullptr);
}

}  // namespace
