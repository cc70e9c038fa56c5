/*
 * Builds image files in memory for tests by calling libpng, libjpeg, libtiff and libwebp directly.
 * It also has two deterministic pixel generators that supply their input, and JPEG and WebP
 * reference decoders to compare results against. Pixels are packed row-major byte vectors with
 * channels interleaved, so a sample sits at (y * width + x) * channels + c. Each encoder returns
 * the whole file as one byte vector. The PNG, JPEG and WebP encoders write to memory sinks, while
 * TIFF goes through a temporary file that is read back and deleted.
 */
#include "ImageFixtures.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace mirelo::testing {

Bytes testPattern(int width, int height, int channels, unsigned seed) {
  Bytes out(static_cast<size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        // Each boolean factor keeps exactly one term per channel: red ramps with x, green with y,
        // blue mixes x, y and the seed, and any further channel is a hash-like mix. With width 8
        // and x = 7, red is 7 * 255 / 7 = 255. With x = 3, y = 2 and seed 1, blue is 5 * 37 + 11 =
        // 196.
        unsigned v = (x * 255 / std::max(width - 1, 1)) * (c == 0) +
                     (y * 255 / std::max(height - 1, 1)) * (c == 1) + ((x + y) * 37 + seed * 11) * (c == 2) +
                     ((x * 7 + y * 13 + seed) * 29) * (c >= 3);
        // For gray and gray-alpha, channel 0 becomes a mix of x, y and the seed, so single-channel
        // images still vary along both axes and with the seed.
        if (channels <= 2 && c == 0) v = (x * 29 + y * 71 + seed * 5) & 0xFF;
        // Only the low byte is kept, so the larger mixes wrap around instead of saturating.
        out[(static_cast<size_t>(y) * width + x) * channels + c] = static_cast<unsigned char>(v & 0xFF);
      }
    }
  }
  return out;
}

Bytes smoothPattern(int width, int height, int channels) {
  Bytes out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Index 2 is the diagonal ramp used for gray, and index 3 is opaque alpha. With an 8 x 6
      // image, x = 7 and y = 5 give 12 * 255 / 12 = 255.
      const int values[4] = {x * 255 / std::max(width - 1, 1), y * 255 / std::max(height - 1, 1),
                             (x + y) * 255 / std::max(width + height - 2, 1), 255};
      for (int c = 0; c < channels; ++c)
        out.push_back(static_cast<unsigned char>(channels == 1 ? values[2] : values[c]));
    }
  }
  return out;
}

// ---- PNG ----

namespace {
// libpng calls this with each chunk of encoded output, and it appends the chunk to the vector
// registered at png_set_write_fn. Nothing is buffered, so the flush callback has nothing to do.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void pngFlush(png_structp) {}
}  // namespace

Bytes encodePng(const PngLayout& layout) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back to here, and any partial output is then dropped in
  // favour of an empty vector.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, pngWrite, pngFlush);
  png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // Complete RGB triples become palette entries, and a trailing partial triple is ignored, so 7
  // bytes give 2 entries.
  for (size_t i = 0; i + 2 < layout.paletteRgb.size(); i += 3) {
    palette.push_back({layout.paletteRgb[i], layout.paletteRgb[i + 1], layout.paletteRgb[i + 2]});
  }
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!layout.paletteAlpha.empty()) {
    png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()),
                 nullptr);
  }
  // A value of -1 means no gray transparency.
  if (layout.grayTransparent >= 0) {
    png_color_16 colour{};
    colour.gray = static_cast<png_uint_16>(layout.grayTransparent);
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_write_info(png, info);
  // Packing lets depths below 8 be supplied at one sample per byte, with libpng packing them into
  // bits. This is why rowBytes counts one byte per sample for those depths.
  if (layout.bitDepth < 8) png_set_packing(png);
  // Adam7 needs 7 passes and a plain image needs 1. Every pass is fed the whole image, row by row.
  const int passes = png_set_interlace_handling(png);
  int channels = 1;
  if (layout.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  if (layout.colourType == PNG_COLOR_TYPE_RGB) channels = 3;
  if (layout.colourType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  // Width 8, RGB and depth 16 give 8 * 3 * 2 = 48 bytes per row.
  const size_t rowBytes = static_cast<size_t>(layout.width) * channels * (layout.bitDepth == 16 ? 2 : 1);
  Bytes samples = layout.samples;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < layout.height; ++y) png_write_row(png, samples.data() + rowBytes * y);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// ---- JPEG ----

Bytes encodeJpeg(const Bytes& pixels, int width, int height, int components, bool progressive, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer and sets its size at jpeg_finish_compress. It is copied
  // out and then released with free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE limits the quantisation tables to baseline values.
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Rows are taken at next_scanline * width * components, so pixels must hold height full rows.
    JSAMPROW row = const_cast<unsigned char*>(pixels.data()) +
                   static_cast<size_t>(info.next_scanline) * width * components;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Bytes decodeJpegReference(const Bytes& file, int* width, int* height, int* components) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), file.size());
  jpeg_read_header(&info, TRUE);
  // Any non-gray source, such as YCbCr, is asked for RGB output, so components comes back as 1 or
  // 3.
  if (info.jpeg_color_space != JCS_GRAYSCALE) info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  *width = static_cast<int>(info.output_width);
  *height = static_cast<int>(info.output_height);
  *components = info.output_components;
  const size_t rowBytes = static_cast<size_t>(*width) * *components;
  Bytes out(rowBytes * *height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.data() + rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

// ---- TIFF ----

Bytes readFile(const std::string& path) {
  // A file that cannot be opened yields an empty vector.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes encodeTiff(const Bytes& pixels, int width, int height, int channels, bool associatedAlpha,
                 bool floatSamples) {
  // mkstemp creates the file and fills in the XXXXXX in place. The descriptor is closed so that
  // libtiff can reopen the file by path.
  char path[] = "/tmp/mirelo-tiff-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  TIFF* tiff = TIFFOpen(path, "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, channels >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  // Two rows per strip means any image taller than 2 rows is written in several strips.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  // This overrides the 8 bits per sample set above. Each byte becomes v / 255, so 51 becomes 0.2.
  if (floatSamples) {
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
  }
  // With 2 or 4 channels, the last one is declared as alpha, premultiplied or not.
  if (channels == 4 || channels == 2) {
    uint16_t extra = associatedAlpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  // Width 4, 4 channels and float samples give 4 * 4 * 4 = 64 bytes per row.
  const size_t rowBytes = static_cast<size_t>(width) * channels * (floatSamples ? 4 : 1);
  Bytes row(rowBytes);
  for (int y = 0; y < height; ++y) {
    for (size_t i = 0; i < static_cast<size_t>(width) * channels; ++i) {
      const unsigned char v = pixels[static_cast<size_t>(y) * width * channels + i];
      if (floatSamples) {
        const float f = v / 255.0f;
        std::memcpy(row.data() + i * 4, &f, 4);
      } else {
        row[i] = v;
      }
    }
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  TIFFClose(tiff);
  Bytes out = readFile(path);
  std::remove(path);
  return out;
}

// ---- WebP ----

Bytes encodeWebp(const Bytes& rgba, int width, int height, bool lossless, bool keepAlpha) {
  uint8_t* output = nullptr;
  size_t size = 0;
  // rgba must hold width * height * 4 bytes. The lossy modes use quality 80.
  if (keepAlpha) {
    size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &output)
                    : WebPEncodeRGBA(rgba.data(), width, height, width * 4, 80, &output);
  } else {
    Bytes rgb;
    // Without alpha, every fourth byte is dropped to make a packed RGB buffer with a stride of
    // width * 3.
    for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), rgba.begin() + i, rgba.begin() + i + 3);
    size = lossless ? WebPEncodeLosslessRGB(rgb.data(), width, height, width * 3, &output)
                    : WebPEncodeRGB(rgb.data(), width, height, width * 3, 80, &output);
  }
  Bytes out(output, output + size);
  WebPFree(output);
  return out;
}

Bytes decodeWebpReference(const Bytes& file, int* width, int* height) {
  // libwebp allocates the output and sets width and height. The result is always RGBA, at 4 bytes
  // per pixel.
  uint8_t* pixels = WebPDecodeRGBA(file.data(), file.size(), width, height);
  if (pixels == nullptr) return {};
  Bytes out(pixels, pixels + static_cast<size_t>(*width) * *height * 4);
  WebPFree(pixels);
  return out;
}

}  // namespace mirelo::testing
