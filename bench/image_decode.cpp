// Decoding a 1024 x 1024 PNG (RGBA) and JPEG (RGB) through Image and through the bare library calls,
// to see what Image adds on top (detection, the memory reader, and for PNG the premultiplication).
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mirelo/platform/Image.h"

namespace {

constexpr int kSide = 1024;
using Bytes = std::vector<unsigned char>;

// Photo-like content: gradients, soft circles and a little noise, with an alpha that varies.
Bytes picture(int channels) {
  // One byte per channel for 1024 x 1024 pixels, for example 4,194,304 bytes for RGBA; the cast to
  // size_t comes before the products so they are not done in int.
  Bytes out(static_cast<size_t>(kSide) * kSide * channels);
  unsigned noise = 12345;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // A linear congruential step with a fixed seed, so every call makes the same picture, and
      // the PNG and the JPEG are built from the same content; only bits 16 to 18 are kept, giving
      // noise 0 to 7.
      noise = noise * 1103515245u + 12345u;
      const double d = std::hypot(x - 400.0, y - 600.0);
      const int n = static_cast<int>((noise >> 16) & 7);
      unsigned char* p = &out[(static_cast<size_t>(y) * kSide + x) * channels];
      p[0] = static_cast<unsigned char>((x / 4 + n) & 0xFF);
      // Green rises and falls with the distance from (400, 600), drawing rings around that point,
      // which the encoders cannot reduce to flat areas.
      p[1] = static_cast<unsigned char>((static_cast<int>(128 + 100 * std::sin(d / 40)) + n) & 0xFF);
      p[2] = static_cast<unsigned char>((y / 4 + x / 8) & 0xFF);
      // Three alpha levels: opaque within 300 pixels of the centre, half between 300 and 500,
      // transparent beyond, so premultiplication meets every kind of pixel.
      if (channels == 4) p[3] = static_cast<unsigned char>(d < 300 ? 255 : d < 500 ? 128 : 0);
    }
  }
  return out;
}

Bytes encodePng() {
  const Bytes rgba = picture(4);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // The first call, with no buffer, only asks libpng for the size needed; the second writes into a
  // buffer of that size, and the resize keeps just the bytes actually written.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  Bytes out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
  out.resize(size);
  return out;
}

Bytes encodeJpeg() {
  const Bytes rgb = picture(3);
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer itself and grows it as it writes; this function owns it
  // afterwards and frees it once it is copied.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kSide;
  info.image_height = kSide;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // One row at a time, at next_scanline times 1024 times 3 bytes into the RGB data; the cast
    // only fits the library's non-const row type.
    JSAMPROW row =
        const_cast<unsigned char*>(rgb.data()) + static_cast<size_t>(info.next_scanline) * kSide * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Each file is encoded once, on first use, so encoding stays outside every timed loop and all
// benchmarks decode the same bytes.
const Bytes& pngFile() {
  static const Bytes file = encodePng();
  return file;
}
const Bytes& jpegFile() {
  static const Bytes file = encodeJpeg();
  return file;
}

void decodeThroughImage(benchmark::State& state, const Bytes& file) {
  for (auto _ : state) {
    // A new Image each iteration, released at its end, so every decode starts from nothing.
    auto* image = new mirelo::Image();
    if (!image->initWithImageData(file.data(), static_cast<int64_t>(file.size())))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image->getPixelData());
    image->release();
  }
  // Throughput is counted in compressed input bytes, so the Image and bare-library figures compare
  // directly.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void BM_PngThroughImage(benchmark::State& state) {
  decodeThroughImage(state, pngFile());
}
void BM_JpegThroughImage(benchmark::State& state) {
  decodeThroughImage(state, jpegFile());
}

struct MemoryReader {
  const unsigned char* data;
  size_t size;
  size_t offset;
};

// libpng calls this for each read; png_error does not return but jumps back to the setjmp in the
// caller. Comparing against size minus offset cannot wrap, since offset never passes size.
void readMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (count > reader->size - reader->offset) png_error(png, "short");
  std::memcpy(out, reader->data + reader->offset, count);
  reader->offset += count;
}

// The same libpng calls and transforms Image makes for an RGBA file, without anything of its own.
void BM_PngBareLibrary(benchmark::State& state) {
  const Bytes& file = pngFile();
  for (auto _ : state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{file.data(), file.size(), 0};
    unsigned char* pixels = nullptr;
    png_bytep* rows = nullptr;
    // setjmp returns 0 on the direct path; a libpng error jumps back here with non-zero and takes
    // the else branch, and the cleanup below runs in both cases.
    if (setjmp(png_jmpbuf(png)) == 0) {
      png_set_read_fn(png, &reader, readMemory);
      png_read_info(png, info);
      // With interlace handling on, png_read_image runs every pass itself; png_read_update_info
      // then makes the row size reflect the transforms set.
      png_set_interlace_handling(png);
      png_read_update_info(png, info);
      const size_t rowBytes = png_get_rowbytes(png, info);
      const png_uint_32 height = png_get_image_height(png, info);
      pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
      rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
      // Every row pointer points into one contiguous block, for example 4096 bytes apart for 1024
      // RGBA pixels.
      for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + rowBytes * y;
      png_read_image(png, rows);
      png_read_end(png, nullptr);
      benchmark::DoNotOptimize(pixels);
    } else {
      state.SkipWithError("decode failed");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    std::free(pixels);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void BM_JpegBareLibrary(benchmark::State& state) {
  const Bytes& file = jpegFile();
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    // The output colour space must be set between reading the header and starting to decompress;
    // with RGB, each row is 1024 times 3 bytes.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t rowBytes = static_cast<size_t>(info.output_width) * info.output_components;
    auto* pixels = static_cast<unsigned char*>(std::malloc(rowBytes * info.output_height));
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = pixels + rowBytes * info.output_scanline;
      jpeg_read_scanlines(&info, &row, 1);
    }
    benchmark::DoNotOptimize(pixels);
    jpeg_destroy_decompress(&info);
    std::free(pixels);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

BENCHMARK(BM_PngThroughImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngBareLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegThroughImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegBareLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
