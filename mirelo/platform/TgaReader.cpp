/*
 * Decodes a TGA file held in memory into a heap TgaImage whose calloc'ed pixels run top row first.
 * loadTgaImage reads the 18-byte header, rejects unsupported types, depths and sizes, and skips
 * the identity field and colour map. It then checks that the remaining bytes can cover the image
 * before allocating, and copies raw pixels or expands run-length packets through storePixel.
 * Bottom-up files are then reversed row by row. Once the TgaImage exists, every exit goes through
 * finish, so callers get an image with a status and release it with freeTgaImage.
 */
#include "mirelo/platform/TgaReader.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace mirelo {
namespace {

constexpr size_t kHeaderSize = 18;
// The same cap on each side as every other image reader, checked before any allocation.
constexpr int kMaxSide = 16384;

// The result is signed, so a stored side above 32767 reads as negative and fails the size check.
int16_t readLe16(const unsigned char* p) {
  return static_cast<int16_t>(p[0] | (p[1] << 8));
}

// Puts one file pixel into the output in the layout the image keeps.
void storePixel(const unsigned char* in, unsigned char* out, int bytesPerPixel, bool alphaBitMeaningful) {
  switch (bytesPerPixel) {
    case 1:
      out[0] = in[0];
      break;
    case 2: {
      // Files store little-endian A1R5G5B5; textures take R5G5B5A1.
      const unsigned v = static_cast<unsigned>(in[0] | (in[1] << 8));
      // Example: v = 0xFC00 (alpha 1, red 31) gives r = 31, g = b = 0, out16 = 0xF801, stored low
      // byte first as 0x01, 0xF8.
      const unsigned r = (v >> 10) & 31;
      const unsigned g = (v >> 5) & 31;
      const unsigned b = v & 31;
      const unsigned a = alphaBitMeaningful ? (v >> 15) & 1 : 1;
      const unsigned out16 = (r << 11) | (g << 6) | (b << 1) | a;
      out[0] = static_cast<unsigned char>(out16 & 0xFF);
      out[1] = static_cast<unsigned char>(out16 >> 8);
      break;
    }
    // The file keeps BGR order; the output swaps it to RGB, and the four-byte case below to RGBA.
    case 3:
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      break;
    default:
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
      break;
  }
}

// On failure the pixels are freed and nulled so that freeTgaImage cannot free them twice; the
// image itself is still returned.
TgaImage* finish(TgaImage* image, int32_t status) {
  image->status = status;
  if (status != TGA_OK) {
    std::free(image->pixels);
    image->pixels = nullptr;
  }
  return image;
}

}  // namespace

TgaImage* loadTgaImage(const unsigned char* bytes, size_t length,
                       const std::function<bool(int32_t width, int32_t height)>& acceptsSize) {
  auto* image = new (std::nothrow) TgaImage();
  if (image == nullptr) return nullptr;
  if (bytes == nullptr || length < 3) return finish(image, TGA_ERROR_MEMORY);
  image->imageType = bytes[2];
  if (length < kHeaderSize) return finish(image, TGA_ERROR_MEMORY);
  image->width = readLe16(bytes + 12);
  image->height = readLe16(bytes + 14);
  image->pixelDepth = bytes[16];
  // Bit 5 set: the first stored row is the top one. Bottom-up files are turned round below.
  image->flipped = (bytes[17] & 0x20) == 0;

  if (image->imageType == 1) return finish(image, TGA_ERROR_INDEXED_COLOR);
  if (image->imageType != 2 && image->imageType != 3 && image->imageType != 10) {
    return finish(image, TGA_ERROR_UNSUPPORTED);
  }
  if (image->width <= 0 || image->height <= 0 || image->width > kMaxSide || image->height > kMaxSide)
    return finish(image, TGA_ERROR_UNSUPPORTED);
  const int depth = image->pixelDepth;
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return finish(image, TGA_ERROR_UNSUPPORTED);
  if (acceptsSize && !acceptsSize(image->width, image->height)) return finish(image, TGA_ERROR_UNSUPPORTED);
  const int bytesPerPixel = depth / 8;
  // The low four descriptor bits count attribute bits; when they are zero, 16-bit pixels are
  // stored with alpha 1.
  const bool alphaBitMeaningful = (bytes[17] & 0x0F) != 0;

  // The identity field and the colour map (present even in true-colour files) come before the pixels.
  size_t offset = kHeaderSize + bytes[0];
  if (bytes[1] == 1) {
    // Cast back to unsigned so that a count above 32767 is not read as negative.
    const size_t entries = static_cast<uint16_t>(readLe16(bytes + 5));
    // Entry bits round up to whole bytes: 24 gives 3, 15 gives 2.
    const size_t entryBytes = (static_cast<size_t>(bytes[7]) + 7) / 8;
    offset += entries * entryBytes;
  }
  if (offset > length) return finish(image, TGA_ERROR_READING_FILE);

  const size_t pixelCount = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
  const size_t total = pixelCount * bytesPerPixel;
  // Refuse before allocating when the file cannot hold the image: raw pixels need all their bytes, and
  // a run-length packet of 1 + bytesPerPixel bytes covers at most 128 pixels.
  const size_t available = length - offset;
  // Example: 10 bytes left at 24 bits give 10 / 4 = 2 packets, or 256 pixels, for type 10, and
  // only 10 / 3 = 3 pixels for raw data.
  const size_t reachable =
      image->imageType == 10 ? available / (1 + bytesPerPixel) * 128 : available / bytesPerPixel;
  if (reachable < pixelCount) return finish(image, TGA_ERROR_READING_FILE);
  image->pixels = static_cast<unsigned char*>(std::calloc(total, 1));
  if (image->pixels == nullptr) return finish(image, TGA_ERROR_MEMORY);

  const unsigned char* in = bytes + offset;
  if (image->imageType != 10) {
    if (available < total) return finish(image, TGA_ERROR_READING_FILE);
    for (size_t i = 0; i < pixelCount; ++i) {
      storePixel(in + i * bytesPerPixel, image->pixels + i * bytesPerPixel, bytesPerPixel,
                 alphaBitMeaningful);
    }
  } else {
    size_t done = 0;
    size_t pos = 0;
    while (done < pixelCount) {
      // Each packet needs its header byte within the data.
      if (pos >= available) return finish(image, TGA_ERROR_READING_FILE);
      const unsigned packet = in[pos++];
      size_t run = (packet & 0x7F) + 1;
      // A run may not spill past the last pixel.
      if (run > pixelCount - done) run = pixelCount - done;
      if (packet & 0x80) {
        // A repeat packet holds one pixel value, written run times.
        if (available - pos < static_cast<size_t>(bytesPerPixel))
          return finish(image, TGA_ERROR_READING_FILE);
        for (size_t i = 0; i < run; ++i) {
          storePixel(in + pos, image->pixels + (done + i) * bytesPerPixel, bytesPerPixel, alphaBitMeaningful);
        }
        pos += bytesPerPixel;
      } else {
        // Dividing the bytes left, rather than multiplying run, keeps the comparison free of
        // overflow.
        if ((available - pos) / bytesPerPixel < run) return finish(image, TGA_ERROR_READING_FILE);
        for (size_t i = 0; i < run; ++i) {
          storePixel(in + pos, image->pixels + (done + i) * bytesPerPixel, bytesPerPixel, alphaBitMeaningful);
          pos += bytesPerPixel;
        }
      }
      done += run;
    }
  }

  if (image->flipped) {
    const size_t rowBytes = static_cast<size_t>(image->width) * bytesPerPixel;
    auto* row = static_cast<unsigned char*>(std::malloc(rowBytes));
    if (row == nullptr) return finish(image, TGA_ERROR_MEMORY);
    // Swaps row y with row height - 1 - y; with height 5, rows 0 and 4, then 1 and 3, are swapped,
    // and row 2 stays.
    for (int y = 0; y < image->height / 2; ++y) {
      unsigned char* top = image->pixels + static_cast<size_t>(y) * rowBytes;
      unsigned char* bottom = image->pixels + static_cast<size_t>(image->height - 1 - y) * rowBytes;
      std::memcpy(row, top, rowBytes);
      std::memcpy(top, bottom, rowBytes);
      std::memcpy(bottom, row, rowBytes);
    }
    std::free(row);
    // Cleared so that the result reports its top-first order.
    image->flipped = false;
  }
  return finish(image, TGA_OK);
}

// Accepts null, and frees the pixels of failed images too.
void freeTgaImage(TgaImage* image) {
  if (image == nullptr) return;
  std::free(image->pixels);
  delete image;
}

}  // namespace mirelo
