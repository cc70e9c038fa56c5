#include "ioskit/Bitmap.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "ioskit/Log.h"

namespace ioskit {

Bitmap::Bitmap(int width, int height) {
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

Bitmap::Pixel Bitmap::pixel(int x, int y) const {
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
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels_.begin() + top * stride, pixels_.begin() + (top + 1) * stride,
                     pixels_.begin() + bottom * stride);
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
  out = std::move(result);
  return true;
}

}  // namespace ioskit
