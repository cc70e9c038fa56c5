/*
 * Holds an image as tightly packed RGBA bytes, four per pixel, row after row from the top. Pixels
 * can be read and set one at a time, the rows flipped, the colours premultiplied by alpha, another
 * bitmap scaled and blended on top, and the whole read from or written to a PNG file through
 * libpng's simplified API.
 */
#include "ioskit/Bitmap.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ioskit/Log.h"

namespace ioskit {

Bitmap::Bitmap(int width, int height) {
  // A zero or negative side leaves the bitmap with no pixels.
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  // Sizes go to size_t before multiplying so large images do not overflow int; every byte starts
  // at zero, transparent black.
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

Bitmap::Pixel Bitmap::pixel(int x, int y) const {
  // Reads outside the bitmap give transparent black, and writes there are dropped.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Bitmap::setPixel(int x, int y, Pixel value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::memcpy(&pixels_[(static_cast<size_t>(y) * width_ + x) * 4], value.data(), 4);
}

void Bitmap::flipVertically() {
  size_t stride = static_cast<size_t>(width_) * 4;
  // Rows swap in pairs from the outside in; with height 5, rows 0 and 4 swap, then 1 and 3, and
  // row 2 stays.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels_.begin() + top * stride, pixels_.begin() + (top + 1) * stride,
                     pixels_.begin() + bottom * stride);
  }
}

void Bitmap::premultiply() {
  for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
    const unsigned a = pixels_[i + 3];
    // Rounds to nearest: colour 255 at alpha 128 gives (32640 + 127) / 255 = 128.
    for (size_t c = 0; c < 3; ++c) pixels_[i + c] = static_cast<uint8_t>((pixels_[i + c] * a + 127) / 255);
  }
}

void Bitmap::drawImage(const Bitmap& image, Rect destination) {
  if (empty() || image.empty() || destination.size.width <= 0 || destination.size.height <= 0) return;
  const double x0 = destination.origin.x, y0 = destination.origin.y;
  // The destination is clipped to the bitmap; floor and ceil include pixels the rectangle only
  // partly covers.
  const int left = std::max(0, static_cast<int>(std::floor(x0)));
  const int top = std::max(0, static_cast<int>(std::floor(y0)));
  const int right = std::min(width_, static_cast<int>(std::ceil(x0 + destination.size.width)));
  const int bottom = std::min(height_, static_cast<int>(std::ceil(y0 + destination.size.height)));
  // Source pixels per destination pixel: a 2-pixel image drawn 4 wide gives 0.5.
  const double sx = image.width_ / destination.size.width;
  const double sy = image.height_ / destination.size.height;
  for (int y = top; y < bottom; ++y) {
    // Texel centres, as a GPU samples them; edges clamp.
    const double v = std::clamp((y + 0.5 - y0) * sy - 0.5, 0.0, image.height_ - 1.0);
    // After the clamp v is never negative, so truncation is floor; v1 stops at the last row.
    const int v0 = static_cast<int>(v), v1 = std::min(v0 + 1, image.height_ - 1);
    const double fv = v - v0;
    for (int x = left; x < right; ++x) {
      // With sx 0.5 and x0 0, pixel 1 gives u 0.25 (three quarters of texel 0, one of texel 1),
      // and pixel 0 gives -0.25, clamped to 0.
      const double u = std::clamp((x + 0.5 - x0) * sx - 0.5, 0.0, image.width_ - 1.0);
      const int u0 = static_cast<int>(u), u1 = std::min(u0 + 1, image.width_ - 1);
      const double fu = u - u0;
      const uint8_t* p00 = &image.pixels_[(static_cast<size_t>(v0) * image.width_ + u0) * 4];
      const uint8_t* p10 = &image.pixels_[(static_cast<size_t>(v0) * image.width_ + u1) * 4];
      const uint8_t* p01 = &image.pixels_[(static_cast<size_t>(v1) * image.width_ + u0) * 4];
      const uint8_t* p11 = &image.pixels_[(static_cast<size_t>(v1) * image.width_ + u1) * 4];
      double source[4];
      for (int c = 0; c < 4; ++c) {
        source[c] = (p00[c] * (1 - fu) + p10[c] * fu) * (1 - fv) + (p01[c] * (1 - fu) + p11[c] * fu) * fv;
      }
      uint8_t* d = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
      // Source-over with a premultiplied source: the destination keeps the part the source alpha
      // leaves, so alpha 255 replaces it.
      const double keep = 1 - source[3] / 255;
      for (int c = 0; c < 4; ++c) {
        // Rounded and clamped, since the sum can pass 255 when the source is not premultiplied.
        d[c] = static_cast<uint8_t>(std::clamp(std::lround(source[c] + d[c] * keep), 0L, 255L));
      }
    }
  }
}

bool Bitmap::writePNG(const std::string& path) const {
  if (empty()) {
    log("Bitmap: nothing to write to %s", path.c_str());
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 lets libpng work out width times four bytes itself.
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels_.data(), 0, nullptr)) {
    log("Bitmap: cannot write %s: %s", path.c_str(), image.message);
    return false;
  }
  return true;
}

bool Bitmap::readPNG(const std::string& path, Bitmap& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    log("Bitmap: cannot read %s: %s", path.c_str(), image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  // Sides of zero or over 16384 are refused before any pixel memory is taken.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    log("Bitmap: %s has an unsupported size %ux%u", path.c_str(), image.width, image.height);
    png_image_free(&image);
    return false;
  }
  Bitmap result(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, result.data(), 0, nullptr)) {
    log("Bitmap: cannot decode %s: %s", path.c_str(), image.message);
    png_image_free(&image);
    return false;
  }
  // out changes only on success; every failure leaves it as it was.
  out = std::move(result);
  return true;
}

}  // namespace ioskit
