#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Image files made in memory through the libraries themselves, so every fixture is built at test time.
namespace mirelo::testing {

using Bytes = std::vector<unsigned char>;

// A deterministic test card: smooth gradients plus some hard edges, so that row order, channel order
// and off-by-one errors all show.
Bytes testPattern(int width, int height, int channels, unsigned seed = 1);
// Gradients only, for lossy codecs.
Bytes smoothPattern(int width, int height, int channels);

struct PngLayout {
  int width = 8;
  int height = 6;
  int colourType = 0;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  // Samples in the file's own layout: one byte per sample for depth 8, big-endian pairs for 16, packed
  // indices or gray for depths below 8 (a row of samples per row, unpacked one sample per byte).
  Bytes samples;
  Bytes paletteRgb;          // 3 bytes an entry
  Bytes paletteAlpha;        // tRNS entries for a palette image
  int grayTransparent = -1;  // tRNS gray value for a gray image
};
Bytes encodePng(const PngLayout& layout);

Bytes encodeJpeg(const Bytes& pixels, int width, int height, int components, bool progressive,
                 int quality = 90);
// The reference decoding of a JPEG: libjpeg with its default settings, RGB or gray output.
Bytes decodeJpegReference(const Bytes& file, int* width, int* height, int* components);

Bytes encodeTiff(const Bytes& pixels, int width, int height, int channels, bool associatedAlpha,
                 bool floatSamples = false);

Bytes encodeWebp(const Bytes& rgba, int width, int height, bool lossless, bool keepAlpha);
// The reference decoding of a WebP: libwebp's one-call RGBA decoder.
Bytes decodeWebpReference(const Bytes& file, int* width, int* height);

// Bytes of a file on disk.
Bytes readFile(const std::string& path);

}  // namespace mirelo::testing
