// Decoding of the library-backed formats (PNG, JPEG, TIFF, WebP) and the TGA reader, on fixtures made
// at test time, compared with the pixels that went in or with the library's own reference decoding.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "mirelo/platform/Image.h"
#include "tests/support/AllocationProbe.h"

namespace mirelo {
namespace {

using testing::Bytes;

// A copy of what a load produced, taken before the image is released, so tests compare plain
// values. On failure only ok is set, and the other fields keep these defaults.
struct Decoded {
  bool ok = false;
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::NONE;
  ImageFormat fileFormat = ImageFormat::UNKNOWN;
  bool premultiplied = false;
  Bytes pixels;
};

// Each call loads into a new image and releases it before returning, so no image outlives the
// call.
Decoded decode(const Bytes& file) {
  Decoded out;
  Image* image = new Image();
  out.ok = image->initWithImageData(file.data(), static_cast<int64_t>(file.size()));
  if (out.ok) {
    out.width = image->getWidth();
    out.height = image->getHeight();
    out.format = image->getRenderPixelFormat();
    out.fileFormat = image->getFileFormat();
    out.premultiplied = image->hasPremultipliedAlpha();
    out.pixels.assign(image->getPixelData(), image->getPixelData() + image->getPixelDataLength());
  }
  image->release();
  return out;
}

// Scales each colour by alpha + 1 and shifts right by 8; taking the vector by value leaves the
// caller's copy untouched. With alpha 128, 255 becomes 255 × 129 >> 8 = 128. Alpha 255 leaves
// colours as they are, and alpha 0 clears them.
Bytes premultiplied(Bytes rgba) {
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3] + 1u;
    for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<unsigned char>((rgba[i + c] * a) >> 8);
  }
  return rgba;
}

double meanAbsDifference(const Bytes& a, const Bytes& b) {
  // A size mismatch or empty input returns a huge value, so any threshold check fails.
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
  return sum / static_cast<double>(a.size());
}

// ---- PNG ----

struct PngCase {
  const char* name;
  testing::PngLayout layout;
  PixelFormat format;
  bool premultiplied;
  Bytes expected;
};

// Builds a 9 × 7 PNG layout of the given colour type and depth, together with the pixels and
// format the decoder should produce for it.
PngCase pngCase(const char* name, int colourType, int depth, bool interlaced, bool transparency) {
  const int w = 9;
  const int h = 7;
  PngCase c{name, {}, PixelFormat::NONE, false, {}};
  testing::PngLayout& s = c.layout;
  s.width = w;
  s.height = h;
  s.colourType = colourType;
  s.bitDepth = depth;
  s.interlaced = interlaced;
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: {
      // Sample values cover every level the depth allows, capped at 256; 16-bit samples are built
      // separately below.
      const int levels = 1 << std::min(depth, 8);
      for (int i = 0; i < w * h; ++i) {
        const int v = (i * 7 + i / w * 3) % levels;
        if (depth == 16) {
          // A 16-bit sample is stored big-endian as a high byte followed by 255 - high, and only
          // the high byte is expected back.
          const int high = (i * 13) & 0xFF;
          s.samples.push_back(static_cast<unsigned char>(high));
          s.samples.push_back(static_cast<unsigned char>(255 - high));
          c.expected.push_back(static_cast<unsigned char>(high));
        } else {
          s.samples.push_back(static_cast<unsigned char>(v));
          // Lower depths are scaled to 8 bits by 255 / (levels - 1), giving steps of 85 at depth 2
          // and 17 at depth 4.
          c.expected.push_back(static_cast<unsigned char>(v * (255 / (levels - 1))));
        }
      }
      c.format = PixelFormat::I8;
      if (transparency) {
        // Given in the file's own scale: at depth 4, every sample equal to 3 becomes alpha 0 and
        // every other sample alpha 255.
        s.grayTransparent = 3;  // in the file's own scale
        Bytes ga;
        for (int i = 0; i < w * h; ++i) {
          ga.push_back(c.expected[i]);
          ga.push_back(s.samples[i] == 3 ? 0 : 255);
        }
        c.expected = ga;
        c.format = PixelFormat::AI88;
      }
      break;
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      s.samples = testing::testPattern(w, h, 2);
      c.expected = s.samples;
      c.format = PixelFormat::AI88;
      break;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA: {
      const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
      c.expected = testing::testPattern(w, h, channels);
      if (depth == 16) {
        for (unsigned char v : c.expected) {
          s.samples.push_back(v);
          // For 16 bits, each value becomes the high byte with v ^ 0x5A as the low byte. Expecting
          // v back shows that the low byte is dropped rather than rounded in.
          s.samples.push_back(static_cast<unsigned char>(v ^ 0x5A));
        }
      } else {
        s.samples = c.expected;
      }
      c.format = channels == 3 ? PixelFormat::RGB888 : PixelFormat::RGBA8888;
      if (channels == 4) {
        // Four-channel images come back premultiplied, so the expected pixels go through the same
        // rounding.
        c.expected = premultiplied(c.expected);
        c.premultiplied = true;
      }
      break;
    }
    case PNG_COLOR_TYPE_PALETTE: {
      // One palette entry per possible index, 256 at depth 8 and 16 at depth 4; the colour bytes
      // wrap at 256 through the cast.
      const int entries = 1 << depth;
      for (int i = 0; i < entries; ++i) {
        s.paletteRgb.push_back(static_cast<unsigned char>(i * 40 + 3));
        s.paletteRgb.push_back(static_cast<unsigned char>(255 - i * 30));
        s.paletteRgb.push_back(static_cast<unsigned char>(i * 91));
        // Alpha rises evenly from 0 for the first entry to 255 for the last.
        if (transparency) s.paletteAlpha.push_back(static_cast<unsigned char>(i * 255 / (entries - 1)));
      }
      for (int i = 0; i < w * h; ++i) {
        // Indices step by 5 along a row and shift by one per row, so neighbouring pixels use
        // different entries.
        const int index = (i * 5 + i / w) % entries;
        s.samples.push_back(static_cast<unsigned char>(index));
        for (int k = 0; k < 3; ++k) c.expected.push_back(s.paletteRgb[index * 3 + k]);
        if (transparency) c.expected.push_back(s.paletteAlpha[index]);
      }
      // A palette with alpha expands to premultiplied RGBA8888; a palette without alpha expands to
      // RGB888.
      c.format = transparency ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
      if (transparency) {
        c.expected = premultiplied(c.expected);
        c.premultiplied = true;
      }
      break;
    }
  }
  return c;
}

class PngDecoding : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngDecoding, MatchesThePixelsWritten) {
  const PngCase& c = GetParam();
  const Bytes file = testing::encodePng(c.layout);
  ASSERT_FALSE(file.empty());
  const Decoded d = decode(file);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.fileFormat, ImageFormat::PNG);
  EXPECT_EQ(d.width, c.layout.width);
  EXPECT_EQ(d.height, c.layout.height);
  EXPECT_EQ(d.format, c.format);
  EXPECT_EQ(d.premultiplied, c.premultiplied);
  EXPECT_EQ(d.pixels, c.expected);
}

// Each case runs under its own name through the naming lambda, and the three interlaced cases take
// the interlace path for three colour types.
INSTANTIATE_TEST_SUITE_P(
    ColourTypesAndDepths, PngDecoding,
    ::testing::Values(pngCase("Gray8", PNG_COLOR_TYPE_GRAY, 8, false, false),
                      pngCase("Gray2", PNG_COLOR_TYPE_GRAY, 2, false, false),
                      pngCase("Gray4WithTransparentValue", PNG_COLOR_TYPE_GRAY, 4, false, true),
                      pngCase("Gray16", PNG_COLOR_TYPE_GRAY, 16, false, false),
                      pngCase("GrayAlpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false),
                      pngCase("Rgb", PNG_COLOR_TYPE_RGB, 8, false, false),
                      pngCase("Rgb16", PNG_COLOR_TYPE_RGB, 16, false, false),
                      pngCase("Rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false),
                      pngCase("Rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false),
                      pngCase("Palette", PNG_COLOR_TYPE_PALETTE, 8, false, false),
                      pngCase("Palette4WithTransparency", PNG_COLOR_TYPE_PALETTE, 4, false, true),
                      pngCase("InterlacedRgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false),
                      pngCase("InterlacedGray1", PNG_COLOR_TYPE_GRAY, 1, true, false),
                      pngCase("InterlacedPaletteWithTransparency", PNG_COLOR_TYPE_PALETTE, 8, true, true)),
    [](const ::testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

TEST(PngDecoding, PremultipliesWithTheRoundingOfAlphaPlusOne) {
  testing::PngLayout s;
  s.width = 4;
  s.height = 1;
  s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  // Four pixels chosen to show the rounding: alpha 255 keeps 255, alpha 0 clears the colour, 255
  // at alpha 128 gives 128, and 200 at alpha 1 gives 200 × 2 >> 8 = 1.
  s.samples = {255, 255, 255, 255, 255, 100, 0, 0, 255, 255, 255, 128, 200, 200, 200, 1};
  const Decoded d = decode(testing::encodePng(s));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, (Bytes{255, 255, 255, 255, 0, 0, 0, 0, 128, 128, 128, 128, 1, 1, 1, 1}));
}

TEST(PngDecoding, TruncatedOrCorruptDataFails) {
  testing::PngLayout s = pngCase("", PNG_COLOR_TYPE_RGB, 8, false, false).layout;
  const Bytes file = testing::encodePng(s);
  // Cuts at 9 bytes (just past the 8-byte signature), at 33 (signature and IHDR), at half the
  // file, and 13 bytes before the end.
  for (size_t keep : {size_t{9}, size_t{33}, file.size() / 2, file.size() - 13}) {
    const Bytes cut(file.begin(), file.begin() + static_cast<long>(keep));
    EXPECT_FALSE(decode(cut).ok) << "kept " << keep;
  }
  Bytes corrupt = file;
  corrupt[40] ^= 0xFF;  // inside the IDAT stream, past the header chunk
  EXPECT_FALSE(decode(corrupt).ok);
}

// ---- JPEG ----

struct JpegCase {
  const char* name;
  int components;
  bool progressive;
};

class JpegDecoding : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegDecoding, MatchesTheReferenceDecoding) {
  const JpegCase& c = GetParam();
  const int w = 37;
  const int h = 21;
  const Bytes source = testing::smoothPattern(w, h, c.components);
  const Bytes file = testing::encodeJpeg(source, w, h, c.components, c.progressive);
  int rw = 0;
  int rh = 0;
  int rc = 0;
  const Bytes reference = testing::decodeJpegReference(file, &rw, &rh, &rc);
  // Compared byte for byte with the library's own decoding, since JPEG is lossy and the source
  // cannot be matched exactly.
  const Decoded d = decode(file);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.fileFormat, ImageFormat::JPG);
  EXPECT_EQ(d.width, w);
  EXPECT_EQ(d.height, h);
  EXPECT_EQ(d.format, c.components == 1 ? PixelFormat::I8 : PixelFormat::RGB888);
  EXPECT_FALSE(d.premultiplied);
  EXPECT_EQ(d.pixels, reference);
  // And the reference itself is the picture that went in, give or take the compression.
  EXPECT_LT(meanAbsDifference(d.pixels, source), 3.0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegDecoding,
                         ::testing::Values(JpegCase{"Baseline", 3, false}, JpegCase{"Progressive", 3, true},
                                           JpegCase{"Gray", 1, false}),
                         [](const ::testing::TestParamInfo<JpegCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(JpegDecoding, BrokenDataFailsWithoutAMessageFromTheLibrary) {
  const Bytes source = testing::testPattern(16, 16, 3);
  const Bytes file = testing::encodeJpeg(source, 16, 16, 3, false);
  // Twenty bytes hold the start of the stream but no image data.
  const Bytes headerOnly(file.begin(), file.begin() + 20);
  // Cut inside the scan data of a larger picture: libjpeg would fill the missing rows with gray.
  const Bytes large = testing::encodeJpeg(testing::testPattern(96, 96, 3), 96, 96, 3, false);
  // A quarter of the larger file is cut from the end, inside its scan data.
  const Bytes truncated(large.begin(), large.end() - static_cast<long>(large.size() / 4));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(decode(headerOnly).ok);
  EXPECT_FALSE(decode(truncated).ok);
  // Five bytes: a start-of-image marker, then a frame header that breaks off at once.
  EXPECT_FALSE(decode(Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00}).ok);
  // Nothing reaches stderr for any of the three failures.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// ---- TIFF ----

Bytes opaque(const Bytes& rgb) {
  // Appends an opaque alpha byte after every three colour bytes.
  Bytes rgba;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgba.insert(rgba.end(), rgb.begin() + static_cast<long>(i), rgb.begin() + static_cast<long>(i) + 3);
    rgba.push_back(255);
  }
  return rgba;
}

TEST(TiffDecoding, RgbAndRgbaBecomeRgba8888) {
  const int w = 11;
  const int h = 5;
  const Bytes rgb = testing::testPattern(w, h, 3);
  const Bytes rgbaOpaque = opaque(rgb);
  // With associated alpha the file already holds premultiplied colour, which comes back as it is.
  const Bytes rgba = premultiplied(testing::testPattern(w, h, 4));
  struct Case {
    Bytes file;
    Bytes expected;
  } cases[] = {{testing::encodeTiff(rgb, w, h, 3, false), rgbaOpaque},
               {testing::encodeTiff(rgba, w, h, 4, true), rgba}};
  // Both files decode to RGBA8888 marked premultiplied. Opaque RGB is unchanged by premultiplying,
  // and associated alpha is already in that form.
  for (const Case& c : cases) {
    const Decoded d = decode(c.file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.fileFormat, ImageFormat::TIFF);
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.height, h);
    EXPECT_EQ(d.format, PixelFormat::RGBA8888);
    EXPECT_TRUE(d.premultiplied);
    EXPECT_EQ(d.pixels, c.expected);
  }
}

// A file written by libtiff's own copying tool: the pattern in uncompressed 16 x 16 tiles over 20 x 18
// pixels, so that the right and bottom tiles reach past the image (fixtures/make-tiled-tiff.sh).
TEST(TiffDecoding, UncompressedTilesWithPartialEdgeTiles) {
  // readFile returns an empty vector when the fixture cannot be read, and the next assertion
  // reports that.
  const Bytes file = testing::readFile(std::string(MIRELO_SOURCE_DIR) +
                                       "/tests/mirelo/platform/fixtures/tiled-uncompressed.tif");
  ASSERT_FALSE(file.empty());
  const Decoded d = decode(file);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, 20);
  EXPECT_EQ(d.height, 18);
  // Only the image's 20 × 18 pixels come back; the parts of the edge tiles lying past the image
  // are dropped.
  EXPECT_EQ(d.pixels, opaque(testing::testPattern(20, 18, 3)));
}

TEST(TiffDecoding, AFailedRgbaReadFailsTheLoad) {
  const int w = 8;
  const int h = 8;
  const Bytes rgb = testing::testPattern(w, h, 3);
  Bytes file = testing::encodeTiff(rgb, w, h, 3, false);
  // Compressed strips start right after the 8-byte file header; wiping them breaks every strip.
  for (size_t i = 8; i < 40; ++i) file[i] = 0;
  // Floating-point samples open fine but have no RGBA conversion.
  const Bytes floats = testing::encodeTiff(rgb, w, h, 3, false, true);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(decode(file).ok);
  EXPECT_FALSE(decode(floats).ok);
  // A search for "TIFF" in the captured stderr checks that no message from the library was
  // printed.
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find("TIFF"), std::string::npos);
}

// ---- WebP ----

struct WebpCase {
  const char* name;
  bool lossless;
  bool alpha;
};

class WebpDecoding : public ::testing::TestWithParam<WebpCase> {};

TEST_P(WebpDecoding, MatchesTheReferenceDecoding) {
  const WebpCase& c = GetParam();
  const int w = 19;
  const int h = 13;
  Bytes source = testing::testPattern(w, h, 4);
  // Without alpha the source is made opaque, so lossless output can match it exactly.
  if (!c.alpha) {
    for (size_t i = 3; i < source.size(); i += 4) source[i] = 255;
  }
  const Bytes file = testing::encodeWebp(source, w, h, c.lossless, c.alpha);
  int rw = 0;
  int rh = 0;
  const Bytes reference = testing::decodeWebpReference(file, &rw, &rh);
  const Decoded d = decode(file);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.fileFormat, ImageFormat::WEBP);
  EXPECT_EQ(d.width, w);
  EXPECT_EQ(d.height, h);
  EXPECT_EQ(d.format, PixelFormat::RGBA8888);
  EXPECT_FALSE(d.premultiplied);
  EXPECT_EQ(d.pixels, reference);
  // Every kind must match the reference decoding. Only lossless without alpha must also reproduce
  // the source itself.
  if (c.lossless && !c.alpha) EXPECT_EQ(d.pixels, source);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WebpDecoding,
                         ::testing::Values(WebpCase{"Lossy", false, false}, WebpCase{"Lossless", true, false},
                                           WebpCase{"LossyWithAlpha", false, true},
                                           WebpCase{"LosslessWithAlpha", true, true}),
                         [](const ::testing::TestParamInfo<WebpCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(WebpDecoding, TruncatedDataFails) {
  const Bytes file = testing::encodeWebp(testing::testPattern(32, 32, 4), 32, 32, true, true);
  // Half the file, so the image data is incomplete.
  const Bytes cut(file.begin(), file.begin() + static_cast<long>(file.size() / 2));
  EXPECT_FALSE(decode(cut).ok);
}

// A PNG with one more chunk right after its header (the 8-byte signature and the 25-byte IHDR chunk).
// The chunk's length field is declaredLength; its CRC is right only when the two agree.
Bytes withChunkAfterHeader(const Bytes& png, const char* type, const Bytes& data, uint32_t declaredLength) {
  // Lays out a PNG chunk: the big-endian length, the type, the data, then a CRC-32 over the type
  // and the data.
  Bytes chunk;
  for (int shift = 24; shift >= 0; shift -= 8)
    chunk.push_back(static_cast<unsigned char>(declaredLength >> shift));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  // The CRC starts after the length field and covers the 4 type bytes and the real data. A
  // declared length other than data.size() makes the reader take a different span, so the CRC no
  // longer fits.
  const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, static_cast<uInt>(4 + data.size()));
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<unsigned char>(crc >> shift));
  // The first 33 bytes are the signature and the IHDR chunk, so the new chunk goes in before every
  // other chunk.
  Bytes out(png.begin(), png.begin() + 33);
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), png.begin() + 33, png.end());
  return out;
}

// A chunk may not claim more bytes than the whole file holds: a 125-byte file whose text chunk declared
// 1.5 GB made libpng reserve (and clear) that much before the read failed. Chunks the engine has no use for
// are skipped without being read into memory, and well-formed ones do not disturb the picture.
TEST(PngDecoding, ChunksAreNeverReservedBeyondTheFilesSize) {
  testing::PngLayout layout;
  // The default layout sides with one sample a pixel.
  layout.samples = testing::testPattern(layout.width, layout.height, 1);
  const Bytes png = testing::encodePng(layout);
  const Decoded plain = decode(png);
  ASSERT_TRUE(plain.ok);

  const Bytes text = {'k', 'e', 'y', 0, 'v', 'a', 'l', 'u', 'e'};
  // Text, colour-profile and other ancillary types, plus one unknown private type. Each declares
  // 0x60000015 bytes, though the whole file is far smaller.
  for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf", "pCAL", "sCAL", "tIME", "prVt"}) {
    SCOPED_TRACE(type);
    ::support::AllocationProbe probe;
    EXPECT_FALSE(decode(withChunkAfterHeader(png, type, text, 0x60000015)).ok);
    // No single allocation reaches 1 MiB, so the declared length was never reserved.
    EXPECT_LT(probe.largest(), size_t{1} << 20);
  }
  for (const char* type : {"tEXt", "iCCP", "prVt"}) {
    SCOPED_TRACE(type);
    // With the true length the chunk is well formed, and the pixels equal those of the plain file.
    const Decoded d = decode(withChunkAfterHeader(png, type, text, static_cast<uint32_t>(text.size())));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, plain.pixels);
  }
}

// ---- Sizes ----

TEST(ImageSizes, ImagesBeyondTheSideLimitAreRefusedInEveryFormat) {
  // One pixel past the side limit, in an image one pixel high.
  const int wide = Image::kMaxSide + 1;
  const Bytes gray(static_cast<size_t>(wide), 128);
  testing::PngLayout png;
  png.width = wide;
  png.height = 1;
  png.samples = gray;
  // WebP cannot describe an image this wide at all (its own limit is 16383).
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"png", testing::encodePng(png)},
      {"jpeg", testing::encodeJpeg(gray, wide, 1, 1, false)},
      {"tiff", testing::encodeTiff(gray, wide, 1, 1, false)},
  };
  for (const auto& [name, file] : files) {
    ASSERT_FALSE(file.empty()) << name;
    EXPECT_FALSE(decode(file).ok) << name;
  }
  // At the limit the same files load.
  png.width = Image::kMaxSide;
  png.samples.resize(static_cast<size_t>(Image::kMaxSide));
  // The same PNG at exactly kMaxSide wide loads.
  EXPECT_TRUE(decode(testing::encodePng(png)).ok);
}

// Every library-backed reader checks the declared size against the image's pixel budget before decoding.
TEST(ImageSizes, EveryReaderKeepsToThePixelBudget) {
  const int w = 24;
  const int h = 16;
  const Bytes rgb = testing::testPattern(w, h, 3);
  testing::PngLayout png;
  png.width = w;
  png.height = h;
  png.colourType = PNG_COLOR_TYPE_RGB;
  png.samples = rgb;
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"png", testing::encodePng(png)},
      {"jpeg", testing::encodeJpeg(rgb, w, h, 3, false)},
      {"tiff", testing::encodeTiff(rgb, w, h, 3, false)},
      {"webp", testing::encodeWebp(opaque(rgb), w, h, true, false)},
  };
  const Bytes rgba = opaque(rgb);
  // 24 × 16 = 384 pixels: a budget of 384 loads every file and 383 refuses every one.
  for (const int64_t budget : {w * h, w * h - 1}) {
    SCOPED_TRACE(budget);
    for (const auto& [name, file] : files) {
      Image* image = new Image();
      image->setPixelBudget(budget);
      EXPECT_EQ(image->initWithImageData(file.data(), static_cast<int64_t>(file.size())), budget == w * h)
          << name;
      image->release();
    }
    Image* raw = new Image();
    raw->setPixelBudget(budget);
    // The raw path applies the budget too, to the same 384 pixels as RGBA.
    EXPECT_EQ(raw->initWithRawData(rgba.data(), static_cast<int64_t>(rgba.size()), w, h, 8), budget == w * h);
    raw->release();
  }
}

// A lossless WebP header declaring 14088 x 16359 pixels, then a few bytes: the 921 MB picture it asks for
// is refused before any of it is reserved.
TEST(ImageSizes, ATinyFileDeclaringAHugePictureReservesNothing) {
  // VP8L stores width - 1 in the low 14 bits and height - 1 in the next 14 bits: 14087 | 16358 <<
  // 14.
  const uint32_t sides = (14088 - 1) | ((16359 - 1) << 14);
  // The signature byte comes first, followed by the four bytes holding the packed sides.
  Bytes vp8l = {0x2F};
  for (int i = 0; i < 4; ++i) vp8l.push_back(static_cast<unsigned char>(sides >> (8 * i)));
  // Nine bytes, far too few for any picture of that size.
  vp8l.insert(vp8l.end(), {0x88, 0x88, 0x88, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
  Bytes file = {'R',
                'I',
                'F',
                'F',
                0,
                0,
                0,
                0,
                'W',
                'E',
                'B',
                'P',
                'V',
                'P',
                '8',
                'L',
                static_cast<unsigned char>(vp8l.size()),
                0,
                0,
                0};
  file.insert(file.end(), vp8l.begin(), vp8l.end());
  // The RIFF size counts everything after the first 8 bytes: 20 header bytes plus 14 VP8L bytes
  // make 34, and 34 - 8 = 26, which fits in one byte.
  file[4] = static_cast<unsigned char>(file.size() - 8);
  ::support::AllocationProbe probe;
  EXPECT_FALSE(decode(file).ok);
  EXPECT_LT(probe.largest(), size_t{1} << 20);
}

// ---- Raw data ----

TEST(RawData, CopiesExactlyTheRgbaPixelsAndChecksTheLength) {
  const Bytes pixels = testing::testPattern(3, 2, 4);
  Image* image = new Image();
  // 3 × 2 RGBA needs 24 bytes: 23 is one short, and the next two calls pass a zero side and a
  // negative side.
  EXPECT_FALSE(image->initWithRawData(pixels.data(), 23, 3, 2, 8, true));  // one byte short
  EXPECT_FALSE(image->initWithRawData(pixels.data(), 24, 0, 2, 8, true));
  EXPECT_FALSE(image->initWithRawData(pixels.data(), 24, 3, -2, 8, true));
  // 65536 × 65536 pixels is refused even with a length large enough for any pixel count.
  EXPECT_FALSE(image->initWithRawData(pixels.data(), INT64_MAX, 65536, 65536, 8, true));
  ASSERT_TRUE(image->initWithRawData(pixels.data(), 24, 3, 2, 8, true));
  EXPECT_EQ(image->getRenderPixelFormat(), PixelFormat::RGBA8888);
  EXPECT_TRUE(image->hasPremultipliedAlpha());
  EXPECT_EQ(image->getPixelDataLength(), 24);
  // The image holds its own copy rather than the caller's pointer.
  EXPECT_NE(image->getPixelData(), pixels.data());
  EXPECT_EQ(Bytes(image->getPixelData(), image->getPixelData() + 24), pixels);
  image->release();
}

// ---- Wrapped data ----

Bytes gzipped(const Bytes& data) {
  z_stream stream{};
  // windowBits 31 is 15 plus 16, which makes zlib write a gzip header and trailer.
  deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  // Sized by deflateBound plus 64 spare bytes, so one Z_FINISH call can write the whole stream;
  // the buffer is then cut to total_out.
  Bytes out(deflateBound(&stream, data.size()) + 64);
  stream.next_in = const_cast<unsigned char*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

Bytes mrz(const Bytes& data) {
  // compress2 writes a zlib stream. It is placed after a 16-byte header: 'MRZ!', four bytes
  // holding 0, 0, 0, 2, four zero bytes, and the uncompressed length big-endian.
  uLongf size = compressBound(data.size());
  Bytes body(size);
  compress2(body.data(), &size, data.data(), data.size(), 9);
  body.resize(size);
  const uint32_t n = static_cast<uint32_t>(data.size());
  Bytes out = {'M',
               'R',
               'Z',
               '!',
               0,
               0,
               0,
               2,
               0,
               0,
               0,
               0,
               static_cast<unsigned char>(n >> 24),
               static_cast<unsigned char>(n >> 16),
               static_cast<unsigned char>(n >> 8),
               static_cast<unsigned char>(n)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(WrappedData, MrzAndGzipAreUnwrappedBeforeDetection) {
  const PngCase c = pngCase("", PNG_COLOR_TYPE_RGB, 8, false, false);
  const Bytes png = testing::encodePng(c.layout);
  // Both wrappers around the same PNG decode as PNG, with the same pixels.
  for (const Bytes& file : {mrz(png), gzipped(png)}) {
    const Decoded d = decode(file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.fileFormat, ImageFormat::PNG);
    EXPECT_EQ(d.pixels, c.expected);
  }
  // A wrapper that yields nothing fails the load rather than being read as an image of its own.
  Bytes broken = mrz(png);
  // Half an MRZ file, and a gzip stream cut to 20 bytes, each yield no complete data and fail.
  broken.resize(broken.size() / 2);
  EXPECT_FALSE(decode(broken).ok);
  Bytes brokenGzip = gzipped(png);
  brokenGzip.resize(20);
  EXPECT_FALSE(decode(brokenGzip).ok);
}

// ---- Files ----

TEST(ImageFiles, LoadsFromAPathAndRemembersIt) {
  testing::PngLayout s = pngCase("", PNG_COLOR_TYPE_RGB, 8, false, false).layout;
  const Bytes file = testing::encodePng(s);
  // mkstemp replaces the six X's with a unique suffix and opens the file.
  char path[] = "/tmp/mirelo-image-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
  close(fd);
  Image* image = new Image();
  EXPECT_TRUE(image->initWithResolvedFile(path));
  // The source path is the exact path that was loaded.
  EXPECT_EQ(image->getSourcePath(), path);
  EXPECT_EQ(image->getWidth(), s.width);
  image->release();
  // The temporary file is removed after the image is released.
  std::remove(path);

  // A resource name that does not resolve fails quietly with an empty path.
  Image* missing = new Image();
  EXPECT_FALSE(missing->initWithImageFile("no-such-image-anywhere.png"));
  EXPECT_EQ(missing->getSourcePath(), "");
  // An absolute path to a missing file fails as well.
  EXPECT_FALSE(missing->initWithImageFile("/tmp/mirelo-no-such-image.png"));
  missing->release();
}

}  // namespace
}  // namespace mirelo
