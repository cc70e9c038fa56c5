/*
 * Decodes image files held in memory into pixel blocks for textures. initWithImageData first
 * strips an MRZ or gzip wrapper, then recognises the format from the leading bytes and hands the
 * bytes to one decoder per format, falling back to TGA when nothing matches. The decoders check
 * the declared size with acceptsSize before reserving memory. On success they leave pixelData_,
 * pixelDataLength_, width_, height_, renderPixelFormat_ and premultipliedAlpha_ describing a
 * single block. The size limits follow the GL's largest texture side as Configuration reports it,
 * with a fixed budget while that is unknown; setPixelBudget can override the budget per image.
 * libpng and libjpeg report errors by longjmp, so their decode steps sit in static helpers whose
 * state lives in records the caller frees after the jump.
 */
#include "mirelo/platform/Image.h"

// libjpeg's headers use FILE and size_t without including their own headers.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mirelo/foundation/ByteBuffer.h"
#include "mirelo/foundation/Compression.h"
#include "mirelo/foundation/Configuration.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/TextureDecoders.h"
#include "mirelo/platform/TgaReader.h"

namespace mirelo {

namespace {

// The length test comes first, so memcmp never reads past the buffer. With at = 1, a 3-byte magic
// needs at least 4 bytes and is compared against bytes 1 to 3.
bool startsWith(const unsigned char* bytes, size_t length, const char* magic, size_t magicLength,
                size_t at = 0) {
  return length >= at + magicLength && std::memcmp(bytes + at, magic, magicLength) == 0;
}

// Three outcomes let the caller tell "no wrapper, use the bytes as they are" apart from "a wrapper
// was found but is broken", which must fail the whole load rather than be decoded as raw image
// data.
enum class Unwrap { NOT_WRAPPED, UNWRAPPED, FAILED };

// Takes an "MRZ!" or gzip wrapper off. UNWRAPPED hands over a malloc'ed block; FAILED means a wrapper
// was recognised but yielded nothing.
Unwrap unwrapImageData(const unsigned char* bytes, size_t length, unsigned char** out, size_t* outLength) {
  *out = nullptr;
  *outLength = 0;
  if (isMrzBuffer(bytes, length)) {
    // A count of zero or less, or no block, means the MRZ payload did not inflate.
    const int32_t inflated = inflateMrzBuffer(bytes, length, out);
    // The inflater may have allocated before failing; freeing here keeps FAILED from ever handing
    // a block to the caller.
    if (inflated <= 0 || *out == nullptr) {
      std::free(*out);
      *out = nullptr;
      return Unwrap::FAILED;
    }
    *outLength = static_cast<size_t>(inflated);
    return Unwrap::UNWRAPPED;
  }
  if (isGzipBuffer(bytes, length)) {
    *outLength = inflateMemory(bytes, length, out);
    // Either a zero length or a null block counts as failure, so UNWRAPPED always means a
    // non-empty block that the caller must free.
    if (*outLength == 0 || *out == nullptr) {
      std::free(*out);
      *out = nullptr;
      *outLength = 0;
      return Unwrap::FAILED;
    }
    return Unwrap::UNWRAPPED;
  }
  return Unwrap::NOT_WRAPPED;
}

}  // namespace

// Defined here, declared extern by the PVR container code; only the PVR version 2 loader reads it.
bool gPvrImagesHavePremultipliedAlpha = false;

Image::Image() = default;

Image::~Image() {
  // releasePixels knows which of the two ownership modes is in force, so the destructor frees
  // exactly what the image holds.
  releasePixels();
}

void Image::releasePixels() {
  // When decoded levels own their blocks, pixelData_ is the same pointer as levels_[0].address, so
  // freeing every level also frees the pixel block. Otherwise the levels point into pixelData_,
  // and only that one block is freed.
  if (levelsOwnBlocks_) {
    for (int i = 0; i < levelCount_; ++i) {
      std::free(levels_[i].address);
    }
  } else {
    std::free(pixelData_);
  }
  pixelData_ = nullptr;
  pixelDataLength_ = 0;
  // All kMaxLevels entries are cleared, not just the first levelCount_, so no stale pointer
  // survives into the next load.
  for (auto& level : levels_) level = MipmapLevel{};
  levelCount_ = 0;
  levelsOwnBlocks_ = false;
}

// Applies process-wide to every later PVR version 2 load; it is not stored per image.
void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
  gPvrImagesHavePremultipliedAlpha = haveAlphaPremultiplied;
}

// Judged by the format the pixels will be uploaded in, so a compressed file that was decoded to
// RGBA reports false.
bool Image::isCompressed() const {
  return isCompressedPixelFormat(renderPixelFormat_);
}

namespace {

// The longest side under a GL whose largest texture side is glLimit (0 while the GL is not known): kMaxSide,
// or the GL's limit where that is smaller.
int32_t sideWithin(int glLimit) {
  // For example, a GL limit of 8192 gives 8192, while 0 (GL unknown) or 32768 both give kMaxSide,
  // 16384.
  return glLimit > 0 && glLimit < Image::kMaxSide ? glLimit : Image::kMaxSide;
}

}  // namespace

int32_t Image::maxSide() {
  return sideWithin(Configuration::getInstance()->getMaxTextureSize());
}

// With a GL limit of 8192 the budget is 8192 x 8192 = 67,108,864 pixels. With no GL it is
// kPixelBudgetWithoutGL, 16,777,216.
int64_t Image::defaultPixelBudget() {
  // Read on the launch's read-ahead thread too; the configuration keeps the limit in an atomic.
  const int glLimit = Configuration::getInstance()->getMaxTextureSize();
  // A limit of zero or less means the GL has not been queried yet.
  if (glLimit <= 0) return kPixelBudgetWithoutGL;
  const int64_t side = sideWithin(glLimit);
  return side * side;
}

// Zero or negative sides are refused too, which covers missing size fields and signed values read
// from headers.
bool Image::acceptsSize(const char* kind, int64_t width, int64_t height) const {
  const int64_t side = maxSide();
  const int64_t budget = getPixelBudget();
  // The product is computed only after both sides are known to be at most 16384, so it stays
  // within 2^28 and cannot overflow. For example, 5000 x 4000 passes the side test, but at
  // 20,000,000 pixels it fails the 16,777,216 budget used while there is no GL.
  if (width > 0 && height > 0 && width <= side && height <= side && width * height <= budget) {
    return true;
  }
  logMessage("Image: %s image of %lld x %lld pixels refused (at most %lld per side and %lld pixels)", kind,
             static_cast<long long>(width), static_cast<long long>(height), static_cast<long long>(side),
             static_cast<long long>(budget));
  return false;
}

// ---------------------------------------------------------------------------------------------------------
// Entry points

bool Image::initWithImageFile(const std::string& name) {
  // The path is recorded before decoding, so it is kept even when the load fails.
  sourcePath_ = FileUtils::getInstance()->resolvePath(name);
  return initWithFileBytes(sourcePath_);
}

bool Image::initWithResolvedFile(const std::string& path) {
  sourcePath_ = path;
  return initWithFileBytes(path);
}

bool Image::initWithFileBytes(const std::string& path) {
  // An empty path fails quietly, without the log line an unreadable file gets.
  if (path.empty()) return false;
  ByteBuffer data = FileUtils::getInstance()->readBinaryFile(path);
  if (data.isNull()) {
    logMessage("Image: cannot read \"%s\"", path.c_str());
    return false;
  }
  // The file's buffer stays alive for the whole decode, and every decoder copies what it keeps.
  return initWithImageData(data.getBytes(), data.getSize());
}

// The checks run in a fixed order, and each requires strictly more bytes than it compares. TGA has
// no signature at all, so it is never returned here and is left to the fallback in
// initWithImageData.
ImageFormat Image::detectFormat(const unsigned char* bytes, size_t n) {
  static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes == nullptr) return ImageFormat::UNKNOWN;
  // The PNG signature is the standard 8 bytes, so at least 9 bytes are needed.
  if (n > 8 && std::memcmp(bytes, kPngSignature, 8) == 0) return ImageFormat::PNG;
  // The JPEG start-of-image marker is FF D8.
  if (n > 4 && bytes[0] == 0xFF && bytes[1] == 0xD8) return ImageFormat::JPG;
  // The TIFF byte-order marks are "II" (little-endian) or "MM" (big-endian), each followed by the
  // number 42 in that order.
  if (n > 4 && (std::memcmp(bytes, "II\x2A\x00", 4) == 0 || std::memcmp(bytes, "MM\x00\x2A", 4) == 0)) {
    return ImageFormat::TIFF;
  }
  // RIFF at offset 0 and WEBP at offset 8, with the 4-byte chunk size between them left unchecked.
  if (n > 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WEBP", 4) == 0) {
    return ImageFormat::WEBP;
  }
  // Version 2 carries its tag at offset 44 of a 52-byte header, and version 3 starts with its own;
  // n > 51 ensures the whole 52-byte header is present for either.
  if (n > 51 && (std::memcmp(bytes + 44, "PVR!", 4) == 0 || std::memcmp(bytes, "PVR\x03", 4) == 0)) {
    return ImageFormat::PVR;
  }
  if (isPkmHeader(bytes, n)) return ImageFormat::ETC;
  if (startsWith(bytes, n, "DDS", 3)) return ImageFormat::S3TC;
  // The KTX identifier has one byte before "KTX", hence the offset of 1.
  if (startsWith(bytes, n, "KTX", 3, 1)) return ImageFormat::ATITC;
  return ImageFormat::UNKNOWN;
}

bool Image::initWithImageData(const unsigned char* bytes, int64_t length) {
  if (bytes == nullptr || length < 1) return false;
  unsigned char* unwrapped = nullptr;
  size_t unwrappedLength = 0;
  const Unwrap unwrap = unwrapImageData(bytes, static_cast<size_t>(length), &unwrapped, &unwrappedLength);
  // A broken wrapper is reported once here; no decoder sees the bytes.
  if (unwrap == Unwrap::FAILED) {
    logMessage("Image: the compressed container does not unpack");
    return false;
  }
  // From here on, data and size refer either to the inflated copy or to the caller's bytes, and
  // the decoders cannot tell which.
  const unsigned char* data = unwrap == Unwrap::UNWRAPPED ? unwrapped : bytes;
  const size_t size = unwrap == Unwrap::UNWRAPPED ? unwrappedLength : static_cast<size_t>(length);

  fileFormat_ = detectFormat(data, size);
  bool ok = false;
  switch (fileFormat_) {
    case ImageFormat::PNG:
      ok = initWithPngData(data, size);
      break;
    case ImageFormat::JPG:
      ok = initWithJpgData(data, size);
      break;
    case ImageFormat::TIFF:
      ok = initWithTiffData(data, size);
      break;
    case ImageFormat::WEBP:
      ok = initWithWebpData(data, size);
      break;
    case ImageFormat::PVR:
      ok = initWithPVRData(data, size);
      break;
    case ImageFormat::ETC:
      ok = initWithETCData(data, size);
      break;
    case ImageFormat::S3TC:
      ok = initWithS3TCData(data, size);
      break;
    case ImageFormat::ATITC:
      ok = initWithATITCData(data, size);
      break;
    default:
      // Unknown content is tried as TGA, so only a failed TGA load logs the data as unrecognised.
      ok = initWithTGAData(data, size);
      if (!ok) logMessage("Image: unrecognised image data (%zu bytes)", size);
      break;
  }
  // Freed after the decoder returns. The PNG, JPEG, TIFF, WebP and container decoders copy or
  // decode into blocks of their own, so nothing they keep points into the inflated bytes. free of
  // nullptr is a no-op when nothing was unwrapped.
  std::free(unwrapped);
  return ok;
}

bool Image::initWithRawData(const unsigned char* bytes, int64_t length, int32_t width, int32_t height,
                            int32_t /*bitsPerComponent*/, bool premultiplied) {
  // acceptsSize also refuses zero or negative sides, so needed below is positive and at most 16384
  // x 16384 x 4 bytes.
  if (bytes == nullptr || !acceptsSize("raw", width, height)) return false;
  // The data is always read as 4 bytes per pixel; bitsPerComponent is not consulted.
  const int64_t needed = static_cast<int64_t>(width) * height * 4;
  if (length < needed) {
    logMessage("Image: raw data of %lld bytes is short of the %lld a %dx%d RGBA image needs",
               static_cast<long long>(length), static_cast<long long>(needed), width, height);
    return false;
  }
  // The copy is made before releasePixels, so a failed allocation leaves the previous pixels in
  // place.
  auto* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(needed)));
  if (pixels == nullptr) return false;
  std::memcpy(pixels, bytes, static_cast<size_t>(needed));
  releasePixels();
  pixelData_ = pixels;
  pixelDataLength_ = needed;
  width_ = width;
  height_ = height;
  renderPixelFormat_ = PixelFormat::RGBA8888;
  premultipliedAlpha_ = premultiplied;
  fileFormat_ = ImageFormat::RAW_DATA;
  return true;
}

// Scales each colour by (alpha + 1) / 256 instead of dividing by 255. For example, colour 200 at
// alpha 128 gives 200 x 129 >> 8 = 100; alpha 255 leaves 200 unchanged (200 x 256 >> 8), and alpha
// 0 gives 0. It expects 4-byte RGBA pixels, width_ x height_ of them.
void Image::premultiplyAlpha() {
  unsigned char* p = pixelData_;
  const int64_t count = static_cast<int64_t>(width_) * height_;
  for (int64_t i = 0; i < count; ++i, p += 4) {
    const unsigned a = p[3] + 1u;
    p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
    p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
    p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
  }
  premultipliedAlpha_ = true;
}

// ---------------------------------------------------------------------------------------------------------
// PNG. libpng reports errors by longjmp, so the frames between setjmp and png_error hold nothing with a
// destructor; what must outlive a jump lives in the PngDecoding record owned by the caller.

struct PngDecoding {
  // The input bytes and the read position; the read callback advances offset and never lets it
  // exceed size.
  const unsigned char* data;
  size_t size;
  size_t offset;
  // The row pointer table is kept here rather than in decode's frame, so the caller can free it
  // even after a longjmp.
  png_bytep* rows;

  static void read(png_structp png, png_bytep out, png_size_t count) {
    auto* self = static_cast<PngDecoding*>(png_get_io_ptr(png));
    // Written as count > size - offset because offset never exceeds size, so the subtraction
    // cannot wrap the way offset + count could.
    if (count > self->size - self->offset) {
      // png_error does not return: it reaches the error handler below, which jumps back to
      // decode's setjmp.
      png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, self->data + self->offset, count);
    self->offset += count;
  }

  // The message is dropped; initWithPngData logs a single generic line on any failure.
  static void error(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
  static void warning(png_structp /*png*/, png_const_charp /*message*/) {}

  static bool decode(png_structp png, png_infop info, PngDecoding* io, Image* image) {
    // Any libpng error after this point returns false here. Pixels already allocated stay in the
    // image for the caller's releasePixels to free.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, io, &PngDecoding::read);
    // Sides above the limit make png_read_info fail before libpng reserves anything for the image.
    const auto side = static_cast<png_uint_32>(Image::maxSide());
    png_set_user_limits(png, side, side);
    // These chunks are read whole into memory of the size their header declares, whatever the file holds
    // (libpng only warns when that exceeds its chunk limit); none of them matters for the pixels, so they are
    // skipped unread. Every chunk that remains is either streamed (IDAT) or of a small fixed size.
    static const png_byte kUnusedChunks[] = "iCCP\0sPLT\0tEXt\0zTXt\0iTXt\0pCAL\0sCAL\0eXIf";
    // 8 is the number of names in kUnusedChunks, each being four letters and a NUL.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, 8);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!image->acceptsSize("PNG", width, height)) return false;
    const int colourType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // These transforms leave only 8-bit gray, gray and alpha, RGB or RGBA. Palette and tRNS become
    // RGB and alpha, and low-depth gray is widened to 8 bits.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) {
      png_set_expand_gray_1_2_4_to_8(png);
      depth = 8;
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    // 16-bit channels are cut to 8, so every format chosen below has one byte per channel.
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);
    // Adam7 images arrive in passes; libpng merges them into whole rows only when asked.
    png_set_interlace_handling(png);
    // Applies the transforms to info, so the colour type and row size read next describe the
    // output, not the file.
    png_read_update_info(png, info);

    // Only these four colour types can remain after the transforms above; anything else is
    // refused.
    switch (png_get_color_type(png, info)) {
      case PNG_COLOR_TYPE_GRAY:
        image->renderPixelFormat_ = PixelFormat::I8;
        break;
      case PNG_COLOR_TYPE_RGB:
        image->renderPixelFormat_ = PixelFormat::RGB888;
        break;
      case PNG_COLOR_TYPE_GRAY_ALPHA:
        image->renderPixelFormat_ = PixelFormat::AI88;
        break;
      case PNG_COLOR_TYPE_RGB_ALPHA:
        image->renderPixelFormat_ = PixelFormat::RGBA8888;
        break;
      default:
        return false;
    }
    // If libpng's row size differs from the width times the chosen format's bytes per pixel, the
    // rows would not fit the block, so the image is refused. For example, 100 RGBA pixels must
    // give 400 bytes.
    const size_t rowBytes = png_get_rowbytes(png, info);
    const size_t expectedRowBytes =
        static_cast<size_t>(width) * (pixelFormatBitsPerPixel(image->renderPixelFormat_) / 8);
    if (rowBytes != expectedRowBytes) return false;

    image->width_ = static_cast<int32_t>(width);
    image->height_ = static_cast<int32_t>(height);
    image->pixelDataLength_ = static_cast<int64_t>(rowBytes) * height;
    image->pixelData_ =
        static_cast<unsigned char*>(std::malloc(static_cast<size_t>(image->pixelDataLength_)));
    // Both blocks are allocated before the check, and the null test covers both. A block that did
    // succeed is freed by the caller either way.
    io->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (image->pixelData_ == nullptr || io->rows == nullptr) return false;
    for (png_uint_32 y = 0; y < height; ++y) io->rows[y] = image->pixelData_ + rowBytes * y;
    // Interlaced images are fully merged into these rows, because interlace handling was requested
    // above.
    png_read_image(png, io->rows);
    png_read_end(png, nullptr);

    // Only RGBA is premultiplied; gray with alpha (AI88) is left straight.
    if (image->renderPixelFormat_ == PixelFormat::RGBA8888) {
      image->premultiplyAlpha();
    } else {
      image->premultipliedAlpha_ = false;
    }
    return true;
  }
};

bool Image::initWithPngData(const unsigned char* bytes, size_t length) {
  // The signature is checked again here because this decoder is public and may be called without
  // detectFormat.
  if (bytes == nullptr || length < 8 || png_sig_cmp(bytes, 0, 8) != 0) return false;
  releasePixels();
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngDecoding::error, &PngDecoding::warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // The record lives in this frame, which outlives the longjmp inside decode, so the row table can
  // be freed below.
  PngDecoding io{bytes, length, 0, nullptr};
  const bool ok = PngDecoding::decode(png, info, &io, this);
  // Destroying the read structs happens whether or not decode jumped out.
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(io.rows);
  if (!ok) {
    logMessage("Image: PNG data does not decode");
    releasePixels();
  }
  return ok;
}

// ---------------------------------------------------------------------------------------------------------
// JPEG. The error exit jumps back into decode; as for PNG, nothing with a destructor lives in between.

struct JpegDecoding {
  // base must be the first member: libjpeg hands back a pointer to it, and the callbacks cast that
  // pointer to the whole record.
  struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    bool dataEndedEarly;
  };

  // libjpeg expects error_exit never to return; the jump goes to decode's setjmp.
  static void errorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(errors->jump, 1);
  }
  // Silences libjpeg's own message printing.
  static void outputMessage(j_common_ptr /*info*/) {}
  // libjpeg fills the rows of a truncated file with gray and only warns; a picture with its lower part
  // missing is a failed load here.
  static void emitMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    // A negative level marks a warning. Only the premature-end warning is recorded, and the
    // scanline loop checks it after every row.
    if (level < 0 && errors->base.msg_code == JWRN_JPEG_EOF) errors->dataEndedEarly = true;
  }

  static bool decode(jpeg_decompress_struct* info, ErrorManager* errors, const unsigned char* bytes,
                     size_t length, Image* image) {
    // On any libjpeg error, decode returns false from here, and the caller destroys the
    // decompressor and frees the pixels.
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, bytes, static_cast<unsigned long>(length));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
    if (!image->acceptsSize("JPEG", info->image_width, info->image_height)) return false;
    if (info->jpeg_color_space == JCS_GRAYSCALE) {
      image->renderPixelFormat_ = PixelFormat::I8;
    } else {
      // Any colour space other than grayscale is asked to come out as RGB, so the rows always hold
      // 1 or 3 bytes per pixel.
      info->out_color_space = JCS_RGB;
      image->renderPixelFormat_ = PixelFormat::RGB888;
    }
    jpeg_start_decompress(info);
    image->width_ = static_cast<int32_t>(info->output_width);
    image->height_ = static_cast<int32_t>(info->output_height);
    image->premultipliedAlpha_ = false;
    // output_components is 1 for grayscale and 3 for RGB, matching I8 and RGB888.
    const size_t rowBytes = static_cast<size_t>(info->output_width) * info->output_components;
    image->pixelDataLength_ = static_cast<int64_t>(rowBytes) * info->output_height;
    image->pixelData_ =
        static_cast<unsigned char*>(std::malloc(static_cast<size_t>(image->pixelDataLength_)));
    if (image->pixelData_ == nullptr) return false;
    // Rows are read one at a time, straight into their place in the block, so no intermediate
    // buffer is needed.
    while (info->output_scanline < info->output_height) {
      JSAMPROW row = image->pixelData_ + rowBytes * info->output_scanline;
      jpeg_read_scanlines(info, &row, 1);
      if (errors->dataEndedEarly) return false;
    }
    return true;
  }
};

bool Image::initWithJpgData(const unsigned char* bytes, size_t length) {
  if (bytes == nullptr || length == 0) return false;
  releasePixels();
  jpeg_decompress_struct info;
  JpegDecoding::ErrorManager errors;
  // Zeroing the struct lets jpeg_destroy_decompress run on it even if decode fails early.
  std::memset(&info, 0, sizeof(info));
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = &JpegDecoding::errorExit;
  errors.base.output_message = &JpegDecoding::outputMessage;
  errors.base.emit_message = &JpegDecoding::emitMessage;
  // Cleared before decode, because emitMessage only ever sets it.
  errors.dataEndedEarly = false;
  const bool ok = JpegDecoding::decode(&info, &errors, bytes, length, this);
  // Called on both paths; it releases libjpeg's own memory, while the pixel block is left to
  // releasePixels.
  jpeg_destroy_decompress(&info);
  if (!ok) {
    logMessage("Image: JPEG data does not decode");
    releasePixels();
  }
  return ok;
}

// ---------------------------------------------------------------------------------------------------------
// TIFF, read from memory through libtiff's client procedures.

namespace {

struct TiffStream {
  const unsigned char* data;
  toff_t size;
  toff_t position;
};

// All or nothing: a read that would pass the end returns 0 without copying, which libtiff treats
// as a failed read.
tmsize_t tiffRead(thandle_t handle, void* out, tmsize_t count) {
  auto* stream = static_cast<TiffStream*>(handle);
  if (count <= 0 || static_cast<toff_t>(count) > stream->size - stream->position) return 0;
  std::memcpy(out, stream->data + stream->position, static_cast<size_t>(count));
  stream->position += static_cast<toff_t>(count);
  return count;
}

// The stream is read-only, so a write reports that no bytes were written.
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) {
  return 0;
}

// SEEK_SET keeps a base of 0; any unknown whence fails with the all-ones offset libtiff treats as
// an error.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* stream = static_cast<TiffStream*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) {
    base = stream->position;
  } else if (whence == SEEK_END) {
    base = stream->size;
  } else if (whence != SEEK_SET) {
    return static_cast<toff_t>(-1);
  }
  // Offsets are unsigned; a "negative" one wraps and is refused by the bound check like any other.
  const toff_t target = base + offset;
  // A wrapped sum is smaller than base. For example, position 10 with offset (toff_t)-20 yields a
  // value below 10 and is refused.
  if (target < base || target >= stream->size) return static_cast<toff_t>(-1);
  stream->position = target;
  return target;
}

// Nothing to close: the stream lives in the caller's frame and the bytes belong to the caller.
int tiffClose(thandle_t) {
  return 0;
}
toff_t tiffSize(thandle_t handle) {
  return static_cast<TiffStream*>(handle)->size;
}
// The bytes are already in memory: handing them over as the file's mapping lets libtiff read strips and
// tiles in place. Without a mapping libtiff 4.5 refuses uncompressed tiles of a valid file ("Invalid tile
// byte count"). libtiff only reads through a mapping opened for reading.
int tiffMap(thandle_t handle, void** base, toff_t* size) {
  auto* stream = static_cast<TiffStream*>(handle);
  *base = const_cast<unsigned char*>(stream->data);
  *size = stream->size;
  // Returning 1 reports a successful mapping; unmapping then has nothing to release.
  return 1;
}
void tiffUnmap(thandle_t, void*, toff_t) {}
// Returning 1 marks the message as handled, so libtiff prints nothing; failures are logged once by
// initWithTiffData.
int tiffSilence(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

}  // namespace

bool Image::initWithTiffData(const unsigned char* bytes, size_t length) {
  if (bytes == nullptr || length == 0) return false;
  releasePixels();
  // The stream lives on this frame and must outlive the TIFF handle, which is closed before
  // returning.
  TiffStream stream{bytes, static_cast<toff_t>(length), 0};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return false;
  TIFFOpenOptionsSetErrorHandlerExtR(options, &tiffSilence, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, &tiffSilence, nullptr);
  // Strips and tiles of a hostile file may claim any size; no single allocation may exceed the largest
  // image the budget allows, at up to 8 bytes a pixel (16-bit RGBA). The budget is never below one pixel.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(getPixelBudget() * 8));
  // The name serves only as a label in libtiff's messages; all reading goes through the callbacks
  // on stream.
  TIFF* tiff = TIFFClientOpenExt("file.tif", "r", &stream, &tiffRead, &tiffWrite, &tiffSeek, &tiffClose,
                                 &tiffSize, &tiffMap, &tiffUnmap, options);
  // The options are needed only while opening, so they are freed before checking the result.
  TIFFOpenOptionsFree(options);
  if (tiff == nullptr) {
    logMessage("Image: TIFF data does not open");
    return false;
  }
  uint32_t width = 0;
  uint32_t height = 0;
  // A missing tag leaves a side at 0, which acceptsSize then refuses.
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  bool ok = false;
  if (acceptsSize("TIFF", width, height)) {
    const size_t pixels = static_cast<size_t>(width) * height;
    auto* raster = static_cast<uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(pixels * 4)));
    if (raster != nullptr) {
      // Stop at the first damaged strip or tile: a picture with holes in it is a failed load, not a
      // success. The raster is used only when the whole read succeeded.
      if (TIFFReadRGBAImageOriented(tiff, width, height, raster, ORIENTATION_TOPLEFT, 1) == 1) {
        // The raster comes from libtiff's allocator and must go back through _TIFFfree, so the
        // pixels are copied into a malloc block that releasePixels can free. libtiff packs red in
        // each word's low byte, so on a little-endian machine the bytes read R, G, B, A.
        pixelData_ = static_cast<unsigned char*>(std::malloc(pixels * 4));
        if (pixelData_ != nullptr) {
          std::memcpy(pixelData_, raster, pixels * 4);
          pixelDataLength_ = static_cast<int64_t>(pixels * 4);
          width_ = static_cast<int32_t>(width);
          height_ = static_cast<int32_t>(height);
          renderPixelFormat_ = PixelFormat::RGBA8888;
          premultipliedAlpha_ = true;
          ok = true;
        }
      }
      _TIFFfree(raster);
    }
  }
  TIFFClose(tiff);
  if (!ok) logMessage("Image: TIFF data does not decode");
  return ok;
}

// ---------------------------------------------------------------------------------------------------------
// WebP

bool Image::initWithWebpData(const unsigned char* bytes, size_t length) {
  if (bytes == nullptr || length == 0) return false;
  releasePixels();
  WebPDecoderConfig config;
  // WebPGetFeatures reads only the header, so the size can be checked before the full-size block
  // is reserved.
  if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(bytes, length, &config.input) != VP8_STATUS_OK) {
    logMessage("Image: WebP data does not decode");
    return false;
  }
  const int width = config.input.width;
  const int height = config.input.height;
  if (!acceptsSize("WebP", width, height)) return false;
  const size_t stride = static_cast<size_t>(width) * 4;
  const size_t size = stride * height;
  pixelData_ = static_cast<unsigned char*>(std::malloc(size));
  if (pixelData_ == nullptr) return false;
  // The decoder writes non-premultiplied RGBA straight into pixelData_, which matches
  // premultipliedAlpha_ = false below.
  config.output.colorspace = MODE_RGBA;
  // With external memory, libwebp writes into the block supplied here instead of allocating its
  // own. WebPFreeDecBuffer then leaves that block alone, so pixelData_ is still ours to free or
  // keep.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = pixelData_;
  config.output.u.RGBA.stride = static_cast<int>(stride);
  config.output.u.RGBA.size = size;
  if (WebPDecode(bytes, length, &config) != VP8_STATUS_OK) {
    WebPFreeDecBuffer(&config.output);
    releasePixels();
    logMessage("Image: WebP data does not decode");
    return false;
  }
  WebPFreeDecBuffer(&config.output);
  width_ = width;
  height_ = height;
  pixelDataLength_ = static_cast<int64_t>(size);
  renderPixelFormat_ = PixelFormat::RGBA8888;
  premultipliedAlpha_ = false;
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// TGA

bool Image::initWithTGAData(const unsigned char* bytes, size_t length) {
  // The size check is passed to the TGA loader as a callback, so the refusal can happen before the
  // loader allocates pixels.
  TgaImage* tga = loadTgaImage(
      bytes, length, [this](int32_t width, int32_t height) { return acceptsSize("TGA", width, height); });
  if (tga == nullptr) return false;
  bool ok = false;
  if (tga->status == TGA_OK) {
    PixelFormat format = PixelFormat::NONE;
    // Types 2 and 10 are uncompressed and run-length truecolour, and type 3 is uncompressed
    // grayscale. Any other type or depth leaves format at NONE and fails the load.
    if (tga->imageType == 2 || tga->imageType == 10) {
      if (tga->pixelDepth == 32) format = PixelFormat::RGBA8888;
      if (tga->pixelDepth == 24) format = PixelFormat::RGB888;
      if (tga->pixelDepth == 16) format = PixelFormat::RGB5A1;
    } else if (tga->imageType == 3 && tga->pixelDepth == 8) {
      format = PixelFormat::I8;
    }
    if (format != PixelFormat::NONE) {
      // The previous pixels are released only now, once a usable TGA is in hand.
      releasePixels();
      pixelData_ = tga->pixels;
      // The pointer is cleared before freeTgaImage, so the image holds the only reference to the
      // pixels.
      tga->pixels = nullptr;
      width_ = tga->width;
      height_ = tga->height;
      // Bytes per pixel come from the depth: 32 gives 4, 24 gives 3, 16 gives 2 and 8 gives 1.
      pixelDataLength_ = static_cast<int64_t>(width_) * height_ * (tga->pixelDepth / 8);
      renderPixelFormat_ = format;
      fileFormat_ = ImageFormat::TGA;
      premultipliedAlpha_ = false;
      ok = true;
    }
  }
  freeTgaImage(tga);
  return ok;
}

}  // namespace mirelo
