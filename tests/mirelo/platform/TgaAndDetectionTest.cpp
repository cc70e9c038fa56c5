// The TGA reader and format detection by content.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "mirelo/platform/Image.h"
#include "mirelo/platform/TgaReader.h"
#include "tests/support/AllocationProbe.h"

namespace mirelo {
namespace {

using testing::Bytes;

// Defaults describe an uncompressed 5 by 3 true-colour image of 24 bits, stored bottom row first,
// with no identification field and no colour map. Type 2 is true colour and type 3 is gray.
struct TgaLayout {
  uint8_t type = 2;
  uint8_t depth = 24;
  int16_t width = 5;
  int16_t height = 3;
  bool topLeft = false;
  bool rle = false;
  // Combined with the 0x20 top-left flag in header byte 17; a nonzero value tells the reader that
  // 16-bit pixels carry a meaningful alpha bit.
  uint8_t descriptorAlphaBits = 0;
  Bytes id;                  // identification field
  int colourMapEntries = 0;  // colour map entries of 24 bits, present before the pixels
};

// Writes pixels given top row first in file order (BGR(A), little-endian 16-bit, gray) as a TGA.
Bytes makeTga(const TgaLayout& s, const Bytes& filePixelsTopFirst) {
  // The TGA header is 18 bytes; fields not set below stay zero.
  Bytes out(18, 0);
  out[0] = static_cast<uint8_t>(s.id.size());
  out[1] = s.colourMapEntries > 0 ? 1 : 0;
  // The run-length variant of a type is the type plus 8, so true colour 2 becomes 10.
  out[2] = s.rle ? static_cast<uint8_t>(s.type + 8) : s.type;
  out[5] = static_cast<uint8_t>(s.colourMapEntries & 0xFF);
  out[6] = static_cast<uint8_t>(s.colourMapEntries >> 8);
  // Each colour map entry is declared as 24 bits, so the map takes three bytes per entry.
  out[7] = s.colourMapEntries > 0 ? 24 : 0;
  out[12] = static_cast<uint8_t>(s.width & 0xFF);
  out[13] = static_cast<uint8_t>((s.width >> 8) & 0xFF);
  out[14] = static_cast<uint8_t>(s.height & 0xFF);
  out[15] = static_cast<uint8_t>((s.height >> 8) & 0xFF);
  out[16] = s.depth;
  out[17] = static_cast<uint8_t>((s.topLeft ? 0x20 : 0) | s.descriptorAlphaBits);
  out.insert(out.end(), s.id.begin(), s.id.end());
  // Filler entries that the reader has to skip before it reaches the pixels.
  for (int i = 0; i < s.colourMapEntries * 3; ++i) out.push_back(static_cast<uint8_t>(0xC0 + i));
  const size_t bpp = s.depth / 8;
  const size_t rowBytes = static_cast<size_t>(s.width) * bpp;
  Bytes stored;
  for (int r = 0; r < s.height; ++r) {
    // A bottom-up file stores the last row first: with height 3, stored row 0 is picture row 2.
    const int row = s.topLeft ? r : s.height - 1 - r;
    stored.insert(stored.end(), filePixelsTopFirst.begin() + static_cast<long>(row * rowBytes),
                  filePixelsTopFirst.begin() + static_cast<long>((row + 1) * rowBytes));
  }
  if (!s.rle) {
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
  }
  // Runs of equal pixels become run packets, everything else raw packets; packets cross rows freely.
  const size_t count = stored.size() / bpp;
  size_t i = 0;
  auto same = [&](size_t a, size_t b) { return std::memcmp(&stored[a * bpp], &stored[b * bpp], bpp) == 0; };
  while (i < count) {
    size_t run = 1;
    while (i + run < count && run < 128 && same(i, i + run)) ++run;
    // A run packet is the high bit plus run minus one, followed by one pixel, so a run of 3
    // becomes 0x82 and one pixel.
    if (run > 1) {
      out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
      out.insert(out.end(), stored.begin() + static_cast<long>(i * bpp),
                 stored.begin() + static_cast<long>((i + 1) * bpp));
      i += run;
      continue;
    }
    // A raw packet grows until the next two pixels are equal, so that pair can start a run packet;
    // it is capped at 128 pixels like a run.
    size_t raw = 1;
    while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1))) ++raw;
    // The high bit stays clear for a raw packet, and all raw pixels follow.
    out.push_back(static_cast<uint8_t>(raw - 1));
    out.insert(out.end(), stored.begin() + static_cast<long>(i * bpp),
               stored.begin() + static_cast<long>((i + raw) * bpp));
    i += raw;
  }
  return out;
}

struct Loaded {
  bool ok = false;
  PixelFormat format = PixelFormat::NONE;
  ImageFormat fileFormat = ImageFormat::UNKNOWN;
  int width = 0;
  int height = 0;
  Bytes pixels;
};

// Copies everything the tests compare out of the Image before releasing it, so callers never hold
// the Image.
Loaded load(const Bytes& file) {
  Loaded out;
  Image* image = new Image();
  out.ok = image->initWithImageData(file.data(), static_cast<int64_t>(file.size()));
  if (out.ok) {
    out.format = image->getRenderPixelFormat();
    out.fileFormat = image->getFileFormat();
    out.width = image->getWidth();
    out.height = image->getHeight();
    // The pixel data is copied because it is read only after image is released.
    out.pixels.assign(image->getPixelData(), image->getPixelData() + image->getPixelDataLength());
  }
  image->release();
  return out;
}

// Pixels with runs in them, so that RLE files hold both packet kinds.
Bytes filePixels(int width, int height, int bytesPerPixel) {
  // The testPattern result is changed in place so that an RLE file contains both run and raw
  // packets.
  Bytes p = testing::testPattern(width, height, bytesPerPixel, 3);
  // Makes pixels 1 and 2 equal to pixel 0, which gives a run of three at the start of the top row.
  for (int i = 0; i < 3 * bytesPerPixel && i < static_cast<int>(p.size()); ++i) p[i] = p[i % bytesPerPixel];
  // Copies the first pixel of row 1 across that row, which gives a run one row long; this needs a
  // height of at least 2.
  for (int x = 1; x < width; ++x) {
    std::memcpy(&p[static_cast<size_t>(width + x) * bytesPerPixel],
                &p[static_cast<size_t>(width) * bytesPerPixel], bytesPerPixel);
  }
  return p;
}

// What the image should hold for file pixels: RGB(A) instead of BGR(A), RGB5A1 instead of A1R5G5B5.
Bytes expectedPixels(const Bytes& file, int depth, bool alphaBitMeaningful) {
  Bytes out = file;
  const size_t bpp = depth / 8;
  for (size_t i = 0; i < out.size(); i += bpp) {
    // Three- and four-byte pixels turn from BGR(A) into RGB(A) by swapping bytes 0 and 2.
    if (bpp >= 3) std::swap(out[i], out[i + 2]);
    if (bpp == 2) {
      const unsigned v = file[i] | (file[i + 1] << 8);
      // Without alpha bits in the descriptor the stored top bit is ignored and alpha becomes 1.
      const unsigned a = alphaBitMeaningful ? v >> 15 : 1;
      // For example 0xFC00 with a meaningful alpha bit has alpha 1, red 31 and green and blue 0,
      // so it converts to 31 << 11 | 1, which is 0xF801.
      const unsigned converted = (((v >> 10) & 31) << 11) | (((v >> 5) & 31) << 6) | ((v & 31) << 1) | a;
      out[i] = static_cast<uint8_t>(converted & 0xFF);
      out[i + 1] = static_cast<uint8_t>(converted >> 8);
    }
  }
  return out;
}

struct TgaCase {
  const char* name;
  TgaLayout layout;
  PixelFormat format;
};

class TgaDecoding : public ::testing::TestWithParam<TgaCase> {};

TEST_P(TgaDecoding, DeliversTheTopRowFirstInTheImageLayout) {
  const TgaCase& c = GetParam();
  // Bytes per pixel follow from the depth, so depths 8, 16, 24 and 32 give 1, 2, 3 and 4.
  const Bytes pixels = filePixels(c.layout.width, c.layout.height, c.layout.depth / 8);
  const Loaded d = load(makeTga(c.layout, pixels));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.fileFormat, ImageFormat::TGA);
  EXPECT_EQ(d.format, c.format);
  EXPECT_EQ(d.width, c.layout.width);
  EXPECT_EQ(d.height, c.layout.height);
  // The image is expected to hold rows top first whatever the file's orientation, so both
  // orientations compare against the same bytes.
  EXPECT_EQ(d.pixels, expectedPixels(pixels, c.layout.depth, c.layout.descriptorAlphaBits != 0));
}

TgaLayout tga(uint8_t type, uint8_t depth, bool topLeft, bool rle) {
  TgaLayout s;
  s.type = type;
  s.depth = depth;
  s.topLeft = topLeft;
  s.rle = rle;
  // Only 32-bit layouts declare eight alpha bits, as TGA does for RGBA files.
  s.descriptorAlphaBits = depth == 32 ? 8 : 0;
  return s;
}

TgaLayout withIdAndColourMap(TgaLayout s) {
  s.id = {'h', 'e', 'l', 'l', 'o', '!', '!'};
  s.colourMapEntries = 3;
  return s;
}

TgaLayout withAlphaBit(TgaLayout s) {
  s.descriptorAlphaBits = 1;
  return s;
}

// The lambda turns each case's name into the test name, so a failure shows which layout broke.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TgaDecoding,
    ::testing::Values(
        TgaCase{"Rgb24BottomUp", tga(2, 24, false, false), PixelFormat::RGB888},
        TgaCase{"Rgb24TopDown", tga(2, 24, true, false), PixelFormat::RGB888},
        TgaCase{"Rgba32BottomUp", tga(2, 32, false, false), PixelFormat::RGBA8888},
        TgaCase{"Rgba32RleTopDown", tga(2, 32, true, true), PixelFormat::RGBA8888},
        TgaCase{"Rgb24RleBottomUp", tga(2, 24, false, true), PixelFormat::RGB888},
        TgaCase{"Rgb16", tga(2, 16, false, false), PixelFormat::RGB5A1},
        TgaCase{"Rgb16RleWithAlphaBit", withAlphaBit(tga(2, 16, true, true)), PixelFormat::RGB5A1},
        TgaCase{"GrayBottomUp", tga(3, 8, false, false), PixelFormat::I8},
        TgaCase{"GrayTopDown", tga(3, 8, true, false), PixelFormat::I8},
        TgaCase{"WithIdFieldAndColourMap", withIdAndColourMap(tga(2, 24, false, false)), PixelFormat::RGB888},
        TgaCase{"RleWithIdFieldAndColourMap", withIdAndColourMap(tga(2, 32, false, true)),
                PixelFormat::RGBA8888}),
    [](const ::testing::TestParamInfo<TgaCase>& info) { return std::string(info.param.name); });

TEST(TgaDecoding, SixteenBitPixelsAreConvertedFromA1R5G5B5) {
  TgaLayout s = tga(2, 16, true, false);
  s.width = 3;
  s.height = 1;
  s.descriptorAlphaBits = 1;
  // Pure red with alpha set, pure green with alpha clear, pure blue with alpha set.
  const Bytes file = makeTga(s, {0x00, 0xFC, 0xE0, 0x03, 0x1F, 0x80});
  const Loaded d = load(file);
  ASSERT_TRUE(d.ok);
  const Bytes expected = {0x01, 0xF8, 0xC0, 0x07, 0x3F, 0x00};  // RGB5A1 values, little-endian
  EXPECT_EQ(d.pixels, expected);
}

TEST(TgaDecoding, RunsThatOverrunTheImageAreClamped) {
  TgaLayout s = tga(2, 24, true, false);
  s.width = 2;
  s.height = 2;
  // Only the 18-byte header is kept and the type becomes 10, which is run-length true colour, so
  // the pixel bytes can be written by hand below.
  Bytes file = makeTga(s, Bytes(12, 0));
  file.resize(18);
  file[2] = 10;
  // One run packet of 128 pixels for an image of 4, then a stray byte.
  file.insert(file.end(), {0xFF, 1, 2, 3, 0x55});
  const Loaded d = load(file);
  ASSERT_TRUE(d.ok);
  // Four pixels come from the first one stored as 1, 2, 3 in BGR, now in RGB order; the rest of
  // the 128-pixel run and the stray 0x55 are dropped.
  EXPECT_EQ(d.pixels, (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1}));
}

TEST(TgaDecoding, BadFilesFail) {
  const Bytes pixels = filePixels(5, 3, 3);
  const Bytes good = makeTga(tga(2, 24, false, false), pixels);
  const Bytes goodRle = makeTga(tga(2, 24, false, true), pixels);
  auto withHeader = [&](size_t at, std::initializer_list<uint8_t> values) {
    Bytes b = good;
    std::copy(values.begin(), values.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  // The header declares a 255-byte identification field, but only 100 bytes follow it.
  Bytes idPastEnd = good;
  idPastEnd[0] = 255;
  idPastEnd.resize(18 + 100);
  // The gray case writes 15 header bytes from offset 2: type 3, width 5, height 3 and depth 16.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"zero width", withHeader(12, {0, 0})},
      {"negative height", withHeader(14, {0xFF, 0xFF})},
      {"huge", withHeader(12, {0xFF, 0x7F, 0xFF, 0x7F})},
      {"colour-mapped", withHeader(2, {1})},
      {"unknown type", withHeader(2, {7})},
      {"true colour of depth 8", withHeader(16, {8})},
      {"depth 15", withHeader(16, {15})},
      {"gray of depth 16", withHeader(2, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 3, 0, 16})},
      {"short raw data", Bytes(good.begin(), good.end() - 1)},
      {"short RLE data", Bytes(goodRle.begin(), goodRle.end() - 1)},
      {"identification field past the end", idPastEnd},
      {"header only", Bytes(good.begin(), good.begin() + 17)},
  };
  // Each failure is reported with its case name.
  for (const auto& [name, file] : cases) EXPECT_FALSE(load(file).ok) << name;
}

// loadTgaImage returns an image object even on failure; its status field gives the reason, and
// pixels are null whenever the status is not TGA_OK.
TEST(TgaDecoding, TheReaderReportsWhyItStopped) {
  const Bytes pixels = filePixels(2, 2, 3);
  TgaLayout s = tga(2, 24, false, false);
  s.width = 2;
  s.height = 2;
  Bytes file = makeTga(s, pixels);
  struct Case {
    Bytes bytes;
    int32_t status;
  } cases[] = {{Bytes(file.begin(), file.begin() + 2), TGA_ERROR_MEMORY},
               {Bytes(file.begin(), file.end() - 3), TGA_ERROR_READING_FILE},
               {file, TGA_OK}};
  cases[0].bytes.resize(2);
  Bytes mapped = file;
  // Type 1 is colour-mapped, and the test expects it to be reported as indexed colour.
  mapped[2] = 1;
  Bytes other = file;
  // 32 matches no type the reader accepts, so the test expects the status for unsupported files.
  other[2] = 32;
  for (auto& [bytes, status] : cases) {
    TgaImage* image = loadTgaImage(bytes.data(), bytes.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->status, status);
    EXPECT_EQ(image->pixels == nullptr, status != TGA_OK);
    freeTgaImage(image);
  }
  TgaImage* image = loadTgaImage(mapped.data(), mapped.size());
  EXPECT_EQ(image->status, TGA_ERROR_INDEXED_COLOR);
  freeTgaImage(image);
  image = loadTgaImage(other.data(), other.size());
  EXPECT_EQ(image->status, TGA_ERROR_UNSUPPORTED);
  freeTgaImage(image);
}

// ---- Detection ----

Bytes bytesOf(std::initializer_list<int> values, size_t padTo = 0) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  if (out.size() < padTo) out.resize(padTo, 0);
  return out;
}

// The text must fit in total bytes from offset onward, since nothing checks its length.
Bytes at(size_t offset, const char* text, size_t total) {
  Bytes out(total, 0);
  std::memcpy(out.data() + offset, text, std::strlen(text));
  return out;
}

// The fields after the six-byte tag are big-endian 16-bit values: format, encoded width, encoded
// height 8, width and height 8.
Bytes pkmHeader(int format, int encodedWidth, int width) {
  Bytes h = {'P', 'K',
             'M', ' ',
             '1', '0',
             0,   static_cast<uint8_t>(format),
             0,   static_cast<uint8_t>(encodedWidth),
             0,   8,
             0,   static_cast<uint8_t>(width),
             0,   8};
  return h;
}

// A run-length file needs only 4 bytes for 128 pixels, so its declared size is checked against the
// image's pixel budget before the pixels are reserved.
TEST(TgaDecoding, TheSizeIsCheckedAgainstThePixelBudgetBeforeReserving) {
  TgaLayout layout;
  layout.width = 64;
  layout.height = 64;
  layout.rle = true;
  const Bytes file = makeTga(layout, Bytes(64 * 64 * 3, 0x5A));
  // The budget counts pixels. A budget of exactly 64 * 64 accepts the image, and one pixel less
  // must refuse it.
  for (const int64_t budget : {64 * 64, 64 * 64 - 1}) {
    Image* image = new Image();
    image->setPixelBudget(budget);
    ::support::AllocationProbe probe;
    EXPECT_EQ(image->initWithImageData(file.data(), static_cast<int64_t>(file.size())), budget == 64 * 64);
    // On refusal no allocation may reach the full 64 * 64 * 3 byte buffer, which shows the check
    // ran before the pixels were reserved.
    if (budget < 64 * 64) EXPECT_LT(probe.largest(), size_t{64 * 64 * 3});
    image->release();
  }
}

// Each signature has a shortest buffer that detection accepts, and the cases one byte short must
// give UNKNOWN. The PKM cases show that an encoded width of 8 is accepted for width 8, while 7 and
// 12 are refused.
TEST(FormatDetection, RecognisesEachSignatureAtItsLength) {
  const Bytes pngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes png9 = pngSignature;
  png9.push_back(0);
  Bytes pvr3At52 = at(0, "PVR\x03", 52);
  struct Case {
    const char* name;
    Bytes bytes;
    ImageFormat expected;
  } cases[] = {
      {"png", png9, ImageFormat::PNG},
      {"png signature alone is too short", pngSignature, ImageFormat::UNKNOWN},
      {"jpeg in five bytes", bytesOf({0xFF, 0xD8, 0xFF, 0xE0, 0}), ImageFormat::JPG},
      {"jpeg in four bytes is too short", bytesOf({0xFF, 0xD8, 0xFF, 0xE0}), ImageFormat::UNKNOWN},
      {"tiff little-endian", bytesOf({'I', 'I', 0x2A, 0, 8}), ImageFormat::TIFF},
      {"tiff big-endian", bytesOf({'M', 'M', 0, 0x2A, 0}), ImageFormat::TIFF},
      {"webp", at(8, "WEBP", 13), ImageFormat::WEBP},
      {"riff without webp", at(8, "WAVE", 13), ImageFormat::UNKNOWN},
      {"pvr v2 tag", at(44, "PVR!", 52), ImageFormat::PVR},
      {"pvr v3 version", pvr3At52, ImageFormat::PVR},
      {"pvr v3 in 51 bytes", Bytes(pvr3At52.begin(), pvr3At52.end() - 1), ImageFormat::UNKNOWN},
      {"pkm", pkmHeader(0, 8, 8), ImageFormat::ETC},
      {"pkm with mipmaps", pkmHeader(1, 8, 8), ImageFormat::UNKNOWN},
      {"pkm with encoded width 4 over", pkmHeader(0, 12, 8), ImageFormat::UNKNOWN},
      {"pkm with encoded width below", pkmHeader(0, 7, 8), ImageFormat::UNKNOWN},
      {"dds", bytesOf({'D', 'D', 'S'}), ImageFormat::S3TC},
      {"ktx", bytesOf({0xAB, 'K', 'T', 'X'}), ImageFormat::ATITC},
      {"ktx in three bytes", bytesOf({0xAB, 'K', 'T'}), ImageFormat::UNKNOWN},
      {"garbage", bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9}), ImageFormat::UNKNOWN},
  };
  // RIFF files need the leading tag as well.
  std::memcpy(cases[6].bytes.data(), "RIFF", 4);
  // Cases 6 and 7 are the WEBP and WAVE entries, built with at() and so zero in their first four
  // bytes until now.
  std::memcpy(cases[7].bytes.data(), "RIFF", 4);
  for (const Case& c : cases) {
    EXPECT_EQ(Image::detectFormat(c.bytes.data(), c.bytes.size()), c.expected) << c.name;
  }
}

TEST(FormatDetection, UnrecognisedContentIsTriedAsTgaAndGarbageFails) {
  Image* image = new Image();
  const Bytes pngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Detection calls a bare PNG signature unknown, so it is tried as TGA and fails there too.
  EXPECT_FALSE(image->initWithImageData(pngSignature.data(), 8));
  const Bytes garbage(300, 0x5A);
  EXPECT_FALSE(image->initWithImageData(garbage.data(), static_cast<int64_t>(garbage.size())));
  // A null pointer or a length of zero fails before any decoding.
  EXPECT_FALSE(image->initWithImageData(nullptr, 10));
  EXPECT_FALSE(image->initWithImageData(garbage.data(), 0));
  image->release();
}

}  // namespace
}  // namespace mirelo
