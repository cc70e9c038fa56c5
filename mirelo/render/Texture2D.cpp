/*
 * Creates GL textures from raw pixel blocks, mipmap chains, decoded images and rasterized text.
 * Every path ends in initFromMipmaps, which sends compressed data the GPU cannot take to
 * uploadDecodedLevels for CPU decoding, and all else to uploadLevels. uploadLevels checks level
 * lengths, sets the unpack alignment, replaces any previous GL name, sets filters and uploads each
 * level. Only after all levels succeed does it record size, format and program state. The
 * pixel-format table and the default format are file-level state shared by every texture.
 * Conversions between uncompressed formats run through per-pair function pointers, and large
 * images are converted strip by strip into storage first created empty and then filled through
 * updateWithData.
 */
#include "mirelo/render/Texture2D.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "mirelo/foundation/ByteBuffer.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/platform/Device.h"
#include "mirelo/platform/Image.h"
#include "mirelo/platform/TextureDecoders.h"
#include "mirelo/render/GLFunctions.h"
#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/RenderHooks.h"
#include "mirelo/text/SystemFontDefinition.h"

namespace mirelo {
namespace {

// All bits set. Fills the format and type fields of compressed entries, which compressedTexImage2D
// never reads.
constexpr GLenum kNoGLEnum = static_cast<GLenum>(-1);

// Compressed internal formats that gl2ext.h may not name on every system.
constexpr GLenum kGLBGRA = 0x80E1;
constexpr GLenum kGLPVRTC4 = 0x8C00;
constexpr GLenum kGLPVRTC2 = 0x8C01;
constexpr GLenum kGLPVRTC4A = 0x8C02;
constexpr GLenum kGLPVRTC2A = 0x8C03;
constexpr GLenum kGLETC1 = 0x8D64;
constexpr GLenum kGLDXT1 = 0x83F1;  // RGBA: DXT1 blocks may carry 1-bit alpha
constexpr GLenum kGLDXT3 = 0x83F2;
constexpr GLenum kGLDXT5 = 0x83F3;
constexpr GLenum kGLATCRGB = 0x8C92;
constexpr GLenum kGLATCExplicitAlpha = 0x8C93;
constexpr GLenum kGLATCInterpolatedAlpha = 0x87EE;

// Plain entries carry internal format, format and type for texImage2D, and their bit counts feed
// the length check in uploadLevels. Packed entries are flagged compressed and carry only the
// internal format for compressedTexImage2D. The last field records whether the format has alpha.
PixelFormatInfoMap buildTable() {
  PixelFormatInfoMap table;
  auto plain = [&](PixelFormat f, GLenum internal, GLenum format, GLenum type, int bits, bool alpha) {
    table[f] = PixelFormatInfo{internal, format, type, bits, false, alpha};
  };
  auto packed = [&](PixelFormat f, GLenum internal, int bits, bool alpha) {
    table[f] = PixelFormatInfo{internal, kNoGLEnum, kNoGLEnum, bits, true, alpha};
  };
  // The same enum serves as internal format and as format, as GLES requires for these uploads.
  plain(PixelFormat::BGRA8888, kGLBGRA, kGLBGRA, GL_UNSIGNED_BYTE, 32, true);
  plain(PixelFormat::RGBA8888, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, true);
  plain(PixelFormat::RGBA4444, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, true);
  plain(PixelFormat::RGB5A1, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, true);
  plain(PixelFormat::RGB565, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false);
  plain(PixelFormat::RGB888, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false);
  plain(PixelFormat::A8, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false);
  plain(PixelFormat::I8, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false);
  plain(PixelFormat::AI88, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, true);
  packed(PixelFormat::PVRTC2, kGLPVRTC2, 2, false);
  packed(PixelFormat::PVRTC2A, kGLPVRTC2A, 2, true);
  packed(PixelFormat::PVRTC4, kGLPVRTC4, 4, false);
  packed(PixelFormat::PVRTC4A, kGLPVRTC4A, 4, true);
  // Compressed data that images keep for the GPU when it takes the family.
  packed(PixelFormat::ETC, kGLETC1, 4, false);
  packed(PixelFormat::S3TC_DXT1, kGLDXT1, 4, false);
  packed(PixelFormat::S3TC_DXT3, kGLDXT3, 8, true);
  packed(PixelFormat::S3TC_DXT5, kGLDXT5, 8, true);
  packed(PixelFormat::ATC_RGB, kGLATCRGB, 4, false);
  packed(PixelFormat::ATC_EXPLICIT_ALPHA, kGLATCExplicitAlpha, 8, true);
  packed(PixelFormat::ATC_INTERPOLATED_ALPHA, kGLATCInterpolatedAlpha, 8, true);
  return table;
}

// Built before main so the image decoders can read it from anywhere.
const PixelFormatInfoMap gPixelFormatTable = buildTable();
// AUTO keeps an image's own render format in initFromImageWithFormat, and keeps RGBA8888 in
// initFromText.
PixelFormat gDefaultPixelFormat = PixelFormat::AUTO;

// The largest unpack alignment (8, 4, 2, 1) that divides the row; rows are then read tightly packed.
GLint alignmentForRow(int64_t rowBytes) {
  // Example: 10 RGB888 pixels make a 30-byte row, giving 2; 3 RGBA8888 pixels make 12 bytes,
  // giving 4.
  if (rowBytes % 8 == 0) return 8;
  if (rowBytes % 4 == 0) return 4;
  if (rowBytes % 2 == 0) return 2;
  return 1;
}

// ---- conversions. Each writes one output pixel per whole input pixel. ----

inline uint8_t luminance(uint8_t r, uint8_t g, uint8_t b) {
  // The weights sum to 1000 and the added 500 rounds to nearest; white gives (255000 + 500) / 1000
  // = 255, so the result always fits a byte.
  return static_cast<uint8_t>((299u * r + 587u * g + 114u * b + 500u) / 1000u);
}
inline uint16_t to565(uint8_t r, uint8_t g, uint8_t b) {
  // Keeps the top 5, 6 and 5 bits; r=255, g=128, b=0 gives (31<<11)|(32<<5) = 0xFC00.
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
inline uint16_t to4444(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Keeps the top four bits of each channel.
  return static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}
inline uint16_t to5551(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Alpha keeps one bit, which is set when a is 128 or more.
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
}

// Reads one source pixel as R, G, B, A.
struct Rgba {
  uint8_t r, g, b, a;
};
template <PixelFormat Source>
inline Rgba readPixel(const unsigned char* p) {
  // Grey sources repeat the grey value in all three colour channels. Sources without alpha read as
  // opaque 255.
  if constexpr (Source == PixelFormat::I8) return {p[0], p[0], p[0], 255};
  if constexpr (Source == PixelFormat::AI88) return {p[0], p[0], p[0], p[1]};
  if constexpr (Source == PixelFormat::RGB888) return {p[0], p[1], p[2], 255};
  if constexpr (Source == PixelFormat::RGBA8888) return {p[0], p[1], p[2], p[3]};
  // Other formats read as zeros, but converterFor never instantiates a reader for them.
  return {0, 0, 0, 0};
}

inline void store16(unsigned char* out, uint16_t value) {
  // memcpy stores the value in native byte order, which is how GL reads packed 16-bit pixel types,
  // and it needs no alignment of out.
  std::memcpy(out, &value, sizeof value);
}

// Writes one pixel of the target format; false when the pair has no converter. Grey sources keep their
// grey value exactly (no luminance round trip), as the table of conversions asks.
inline bool writePixel(PixelFormat target, PixelFormat source, Rgba c, unsigned char* out) {
  const bool grey = source == PixelFormat::I8 || source == PixelFormat::AI88;
  switch (target) {
    case PixelFormat::RGBA8888:
      // A same-format pair reports no converter, so callers upload the data unchanged.
      if (source == PixelFormat::RGBA8888) return false;
      out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
      return true;
    case PixelFormat::RGB888:
      if (source == PixelFormat::RGB888) return false;
      out[0] = c.r, out[1] = c.g, out[2] = c.b;
      return true;
    case PixelFormat::RGB565:
      store16(out, to565(c.r, c.g, c.b));
      return true;
    case PixelFormat::A8:
      // I8 and RGB888 carry no alpha channel, so they have no A8 converter.
      if (source == PixelFormat::I8 || source == PixelFormat::RGB888) return false;
      out[0] = c.a;
      return true;
    case PixelFormat::I8:
      if (source == PixelFormat::I8) return false;
      out[0] = grey ? c.r : luminance(c.r, c.g, c.b);
      return true;
    case PixelFormat::AI88:
      if (source == PixelFormat::AI88) return false;
      out[0] = grey ? c.r : luminance(c.r, c.g, c.b);
      out[1] = c.a;
      return true;
    case PixelFormat::RGBA4444:
      store16(out, to4444(c.r, c.g, c.b, c.a));
      return true;
    case PixelFormat::RGB5A1:
      store16(out, to5551(c.r, c.g, c.b, c.a));
      return true;
    default:
      return false;
  }
}

// Bytes per pixel of the uncompressed formats. Any other format gives 0, and no converter is ever
// built for such a format.
constexpr int bytesPerPixelOf(PixelFormat format) {
  switch (format) {
    case PixelFormat::I8:
    case PixelFormat::A8:
      return 1;
    case PixelFormat::AI88:
    case PixelFormat::RGB565:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
      return 2;
    case PixelFormat::RGB888:
      return 3;
    case PixelFormat::RGBA8888:
      return 4;
    default:
      return 0;
  }
}

// Converts a run of whole pixels. One loop per pair of formats, so that the per-pixel choice of reader and
// writer is made once by the compiler rather than for every pixel: large images pass through here at
// start-up.
using ConvertRun = void (*)(const unsigned char* in, size_t pixels, unsigned char* out);

template <PixelFormat Source, PixelFormat Target>
void convertRun(const unsigned char* in, size_t pixels, unsigned char* out) {
  // The strides are compile-time constants, so each loop body is fully fixed by the pair of
  // formats.
  constexpr size_t inSize = bytesPerPixelOf(Source);
  constexpr size_t outSize = bytesPerPixelOf(Target);
  // writePixel's result is not checked here, because only pairs that converterFor accepted reach
  // this loop.
  for (size_t i = 0; i < pixels; ++i)
    writePixel(Target, Source, readPixel<Source>(in + i * inSize), out + i * outSize);
}

template <PixelFormat Source>
ConvertRun convertRunTo(PixelFormat target) {
  switch (target) {
    case PixelFormat::RGBA8888:
      return convertRun<Source, PixelFormat::RGBA8888>;
    case PixelFormat::RGB888:
      return convertRun<Source, PixelFormat::RGB888>;
    case PixelFormat::RGB565:
      return convertRun<Source, PixelFormat::RGB565>;
    case PixelFormat::A8:
      return convertRun<Source, PixelFormat::A8>;
    case PixelFormat::I8:
      return convertRun<Source, PixelFormat::I8>;
    case PixelFormat::AI88:
      return convertRun<Source, PixelFormat::AI88>;
    case PixelFormat::RGBA4444:
      return convertRun<Source, PixelFormat::RGBA4444>;
    case PixelFormat::RGB5A1:
      return convertRun<Source, PixelFormat::RGB5A1>;
    default:
      return nullptr;
  }
}

// The converter of a pair, or null when the pair has none (the same format, AUTO, or a table gap).
ConvertRun converterFor(PixelFormat source, PixelFormat target) {
  // Writing one dummy pixel asks writePixel whether the pair converts, so the list of valid pairs
  // lives in one place. Four bytes is the largest output pixel.
  unsigned char probe[4];
  if (!writePixel(target, source, Rgba{0, 0, 0, 0}, probe)) return nullptr;
  // Only these four formats have readers. Any other source yields null even when the target
  // accepts it.
  switch (source) {
    case PixelFormat::I8:
      return convertRunTo<PixelFormat::I8>(target);
    case PixelFormat::AI88:
      return convertRunTo<PixelFormat::AI88>(target);
    case PixelFormat::RGB888:
      return convertRunTo<PixelFormat::RGB888>(target);
    case PixelFormat::RGBA8888:
      return convertRunTo<PixelFormat::RGBA8888>(target);
    default:
      return nullptr;
  }
}

// Rows converted for an upload pass through a scratch block of about this size.
size_t gConversionStripBytes = 64 * 1024;

// Decodes one compressed level on the CPU into *out; false when the data does not hold the level or no
// decoder knows the format. The result is RGBA8888, or RGB888 for ETC.
bool decodeLevel(PixelFormat format, const MipmapInfo& level, uint32_t w, uint32_t h,
                 std::vector<uint8_t>* out, PixelFormat* outFormat) {
  // A null or empty level is refused before any decoder sees it.
  if (!level.address || level.len <= 0) return false;
  const auto* blocks = level.address;
  const auto length = static_cast<size_t>(level.len);
  // The product is taken in size_t, so large sides do not wrap a 32-bit multiply.
  const size_t pixels = static_cast<size_t>(w) * h;
  switch (format) {
    case PixelFormat::ETC:
      // ETC decodes to 3 bytes per pixel with a row stride of w * 3. The decoder reports success
      // with 0.
      out->assign(pixels * 3, 0);
      *outFormat = PixelFormat::RGB888;
      return decodeEtc1Image(blocks, length, out->data(), w, h, 3, w * 3) == 0;
    case PixelFormat::PVRTC4:
    case PixelFormat::PVRTC4A:
    case PixelFormat::PVRTC2:
    case PixelFormat::PVRTC2A:
      out->assign(pixels * 4, 0);
      *outFormat = PixelFormat::RGBA8888;
      return decodePvrtcImage(blocks, length, w, h, out->data(),
                              format == PixelFormat::PVRTC2 || format == PixelFormat::PVRTC2A);
    case PixelFormat::S3TC_DXT1:
    case PixelFormat::S3TC_DXT3:
    case PixelFormat::S3TC_DXT5: {
      // DXT1, DXT3 and DXT5 map to kinds 1, 3 and 5. Those kinds size the check and select the
      // decoder.
      const int kind = format == PixelFormat::S3TC_DXT1 ? 1 : format == PixelFormat::S3TC_DXT3 ? 3 : 5;
      // Short data is refused before decoding, so the decoder never reads past the level.
      if (length < s3tcDataSize(w, h, kind)) return false;
      out->assign(pixels * 4, 0);
      *outFormat = PixelFormat::RGBA8888;
      return decodeS3tcImage(blocks, length, out->data(), w, h, kind);
    }
    case PixelFormat::ATC_RGB:
    case PixelFormat::ATC_EXPLICIT_ALPHA:
    case PixelFormat::ATC_INTERPOLATED_ALPHA: {
      // The three ATC formats map to kinds 1, 3 and 5 in the same way.
      const int kind = format == PixelFormat::ATC_RGB ? 1 : format == PixelFormat::ATC_EXPLICIT_ALPHA ? 3 : 5;
      if (length < atcDataSize(w, h, kind)) return false;
      out->assign(pixels * 4, 0);
      *outFormat = PixelFormat::RGBA8888;
      return decodeAtcImage(blocks, length, out->data(), w, h, kind);
    }
    default:
      return false;
  }
}

}  // namespace

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
  // Releases the program retained by getGLProgram or setGLProgram, and deletes the GL name through
  // the state cache so its bindings stay in step.
  if (program_) program_->release();
  if (name_ != 0) GLStateCache::deleteTexture(name_);
}

std::string Texture2D::getDescription() const {
  char buffer[160];
  // snprintf truncates to the 160-byte buffer, and the result is always terminated.
  std::snprintf(buffer, sizeof buffer,
                "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", name_,
                static_cast<long>(pixelsWide_), static_cast<long>(pixelsHigh_), maxS_, maxT_);
  return buffer;
}

const PixelFormatInfoMap& Texture2D::getPixelFormatTable() {
  return gPixelFormatTable;
}

void Texture2D::setDefaultPixelFormat(PixelFormat format) {
  gDefaultPixelFormat = format;
}

PixelFormat Texture2D::getDefaultPixelFormat() {
  return gDefaultPixelFormat;
}

// Each compressed family asks the render hooks whether the GL supports it. Uncompressed formats
// give false, but initFromMipmaps only asks about compressed ones.
bool Texture2D::gpuTakesCompressedFormat(PixelFormat format) {
  const RenderHooks& hooks = renderHooks();
  switch (format) {
    case PixelFormat::PVRTC4:
    case PixelFormat::PVRTC4A:
    case PixelFormat::PVRTC2:
    case PixelFormat::PVRTC2A:
      return hooks.supportsPVRTC();
    case PixelFormat::ETC:
      return hooks.supportsETC();
    case PixelFormat::S3TC_DXT1:
    case PixelFormat::S3TC_DXT3:
    case PixelFormat::S3TC_DXT5:
      return hooks.supportsS3TC();
    case PixelFormat::ATC_RGB:
    case PixelFormat::ATC_EXPLICIT_ALPHA:
    case PixelFormat::ATC_INTERPOLATED_ALPHA:
      return hooks.supportsATITC();
    default:
      return false;
  }
}

uint32_t Texture2D::getBitsPerPixel() const {
  auto it = gPixelFormatTable.find(pixelFormat_);
  // Formats missing from the table, such as AUTO, report 0 bits.
  return it == gPixelFormatTable.end() ? 0u : static_cast<uint32_t>(it->second.bitsPerPixel);
}

Size Texture2D::getContentSize() const {
  // contentSize_ is held in pixels and divided by the scale to give points. For example, 200 x 100
  // at scale 2 gives 100 x 50. A zero or negative scale is treated as 1.
  float scale = renderHooks().contentScaleFactor();
  if (scale <= 0.0f) scale = 1.0f;
  return Size(contentSize_.width / scale, contentSize_.height / scale);
}

GLProgram* Texture2D::getGLProgram() const {
  // The default program is looked up at most once per upload. Clearing the flag means a failed
  // lookup is not retried until uploadLevels sets it again.
  if (!program_ && usesDefaultProgram_) {
    program_ = GLProgramCache::getInstance()->getProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    if (program_) program_->retain();
    usesDefaultProgram_ = false;
  }
  return program_;
}

void Texture2D::setGLProgram(GLProgram* program) {
  // Any explicit set, even to null, turns off the lazy default lookup.
  usesDefaultProgram_ = false;
  if (program == program_) return;
  // Retains the new program before releasing the old one, so the reference counts stay balanced.
  if (program) program->retain();
  if (program_) program_->release();
  program_ = program;
}

bool Texture2D::initFromMipmaps(const MipmapInfo* mipmaps, int levels, PixelFormat format, int pixelsWide,
                                int pixelsHigh) {
  // Checks run in order: levels present, format known, size positive. Only then does the upload
  // path get chosen.
  if (!mipmaps || levels < 1) return false;
  auto it = gPixelFormatTable.find(format);
  if (it == gPixelFormatTable.end()) return false;
  if (pixelsWide <= 0 || pixelsHigh <= 0) {
    logMessage("Texture2D: refused a texture of %d x %d pixels", pixelsWide, pixelsHigh);
    return false;
  }
  const PixelFormatInfo& info = it->second;
  // Compressed data the GL cannot take is decoded on the CPU. Everything else goes straight to the
  // GL.
  if (info.compressed && !gpuTakesCompressedFormat(format)) {
    return uploadDecodedLevels(mipmaps, levels, format, pixelsWide, pixelsHigh);
  }
  return uploadLevels(mipmaps, levels, format, info, pixelsWide, pixelsHigh);
}

bool Texture2D::uploadDecodedLevels(const MipmapInfo* mipmaps, int levels, PixelFormat format, int pixelsWide,
                                    int pixelsHigh) {
  // The GL lacks the family: decode every level on the CPU, as the image readers do for such files.
  if (pixelsWide > kMaxDecodedSide || pixelsHigh > kMaxDecodedSide) {
    logMessage("Texture2D: %d x %d is too large to decode compressed format %d", pixelsWide, pixelsHigh,
               static_cast<int>(format));
    return false;
  }
  // The decoded buffers must outlive the call to uploadLevels below, because the plain levels
  // point into them.
  std::vector<std::vector<uint8_t>> decoded(static_cast<size_t>(levels));
  std::vector<MipmapInfo> plain(static_cast<size_t>(levels));
  // Each decodeLevel call sets the decoded format. All levels share it because they share the
  // source format.
  PixelFormat plainFormat = PixelFormat::NONE;
  uint32_t w = static_cast<uint32_t>(pixelsWide), h = static_cast<uint32_t>(pixelsHigh);
  for (int i = 0; i < levels; ++i) {
    if (!decodeLevel(format, mipmaps[i], w, h, &decoded[i], &plainFormat)) {
      logMessage("Texture2D: cannot decode level %d of compressed format %d (%u x %u)", i,
                 static_cast<int>(format), w, h);
      return false;
    }
    plain[i].address = decoded[i].data();
    plain[i].len = static_cast<int32_t>(decoded[i].size());
    // Level sizes halve and stop at 1. For example, 5 x 3 becomes 2 x 1, then 1 x 1.
    w = w / 2 > 0 ? w / 2 : 1;
    h = h / 2 > 0 ? h / 2 : 1;
  }
  // Uploads at the original size in the decoded format. at() finds it because both RGBA8888 and
  // RGB888 are in the table.
  return uploadLevels(plain.data(), levels, plainFormat, gPixelFormatTable.at(plainFormat), pixelsWide,
                      pixelsHigh);
}

bool Texture2D::uploadLevels(const MipmapInfo* mipmaps, int levels, PixelFormat format,
                             const PixelFormatInfo& info, int pixelsWide, int pixelsHigh) {
  // Uncompressed levels must cover every row GL will read, or the upload reads past the caller's block.
  {
    // Computed in 64 bits, so width times bits cannot overflow.
    int64_t w = pixelsWide, h = pixelsHigh;
    for (int i = 0; i < levels; ++i) {
      // Compressed levels and null addresses are skipped. A null address asks GL for storage
      // without pixels, which uploadConverted relies on.
      if (!info.compressed && mipmaps[i].address) {
        // Example: a 10 x 3 RGB888 level needs 10 * 24 / 8 * 3 = 90 bytes.
        int64_t needed = w * info.bitsPerPixel / 8 * h;
        if (mipmaps[i].len < 0 || mipmaps[i].len < needed) {
          logMessage("Texture2D: level %d holds %d bytes, %ld x %ld pixels need %lld", i, mipmaps[i].len,
                     static_cast<long>(w), static_cast<long>(h), static_cast<long long>(needed));
          return false;
        }
      }
      w = w / 2 > 0 ? w / 2 : 1;
      h = h / 2 > 0 ? h / 2 : 1;
    }
  }

  // Set for every upload: GL keeps the last value, and another upload may have left a larger one.
  GLint alignment = 1;
  // Several levels keep alignment 1, because an alignment that fits level 0 may not fit a smaller
  // level. For example, 12 RGB888 pixels make 36 bytes (alignment 4), but level 1 has 6 pixels,
  // which make 18 bytes.
  if (levels == 1 && !info.compressed) {
    alignment = alignmentForRow(static_cast<int64_t>(pixelsWide) * info.bitsPerPixel / 8);
  }
  gl().pixelStorei(GL_UNPACK_ALIGNMENT, alignment);

  // Re-initialising replaces the texture: the old name is deleted and a fresh one is generated and
  // bound.
  if (name_ != 0) {
    GLStateCache::deleteTexture(name_);
    name_ = 0;
  }
  gl().genTextures(1, &name_);
  GLStateCache::bindTexture(name_);

  // A mipmap minifying filter is used only when there are several levels; on a single-level
  // texture it would leave the texture incomplete in GLES 2.
  if (levels == 1) {
    gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, antialiased_ ? GL_LINEAR : GL_NEAREST);
  } else {
    gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                       antialiased_ ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
  }
  gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, antialiased_ ? GL_LINEAR : GL_NEAREST);
  // Clamping to edge keeps non-power-of-two sizes usable under GLES 2.
  gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  int w = pixelsWide, h = pixelsHigh;
  for (int i = 0; i < levels; ++i) {
    // Errors left over from earlier calls would otherwise be blamed on this upload.
    drainGLErrors();
    if (info.compressed) {
      // Compressed levels pass their byte length as the image size GL expects.
      gl().compressedTexImage2D(GL_TEXTURE_2D, i, info.internalFormat, w, h, 0, mipmaps[i].len,
                                mipmaps[i].address);
    } else {
      gl().texImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info.internalFormat), w, h, 0, info.format,
                      info.type, mipmaps[i].address);
    }
    GLenum error = gl().getError();
    // The first failing level stops the upload. The size, format and program fields below are then
    // left as they were.
    if (error != GL_NO_ERROR) {
      logMessage("Texture2D: GL error 0x%04X uploading level %d (%d x %d, format %d)", error, i, w, h,
                 static_cast<int>(format));
      return false;
    }
    w = w / 2 > 0 ? w / 2 : 1;
    h = h / 2 > 0 ? h / 2 : 1;
  }

  // These fields are set only after every level has uploaded. maxS_ and maxT_ of 1 mean the whole
  // texture is used. Callers set premultiplied alpha afterwards.
  contentSize_ = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
  pixelsWide_ = pixelsWide;
  pixelsHigh_ = pixelsHigh;
  pixelFormat_ = format;
  maxS_ = 1.0f;
  maxT_ = 1.0f;
  hasPremultipliedAlpha_ = false;
  hasMipmaps_ = levels > 1;
  // Releases any program held before. Setting the flag afterwards makes the next getGLProgram
  // fetch the default.
  setGLProgram(nullptr);
  usesDefaultProgram_ = true;
  return true;
}

bool Texture2D::initFromData(const void* data, size_t dataLen, PixelFormat format, int pixelsWide,
                             int pixelsHigh, const Size& /*contentSize*/) {
  // MipmapInfo holds the length as int32_t, so a larger block is refused rather than truncated.
  if (dataLen > static_cast<size_t>(INT32_MAX)) {
    logMessage("Texture2D: %zu bytes is more than one level can hold", dataLen);
    return false;
  }
  MipmapInfo level;
  level.address = static_cast<const unsigned char*>(data);
  level.len = static_cast<int32_t>(dataLen);
  return initFromMipmaps(&level, 1, format, pixelsWide, pixelsHigh);
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
  // Only a texture that was uploaded can be updated, and only in an uncompressed format.
  if (name_ == 0) return false;
  auto it = gPixelFormatTable.find(pixelFormat_);
  if (it == gPixelFormatTable.end() || it->second.compressed || !data) return false;
  // Compares against the remaining space instead of adding offset and size, so the sum cannot
  // overflow. Example: 64 wide at offset 60 leaves 4, so a width of 8 is refused.
  if (offsetX < 0 || offsetY < 0 || width <= 0 || height <= 0 || width > pixelsWide_ - offsetX ||
      height > pixelsHigh_ - offsetY) {
    logMessage("Texture2D: update of %d x %d at (%d, %d) does not fit a %d x %d texture", width, height,
               offsetX, offsetY, pixelsWide_, pixelsHigh_);
    return false;
  }
  const PixelFormatInfo& info = it->second;
  // The previous upload may have left an alignment that does not fit these rows.
  gl().pixelStorei(GL_UNPACK_ALIGNMENT, alignmentForRow(static_cast<int64_t>(width) * info.bitsPerPixel / 8));
  GLStateCache::bindTexture(name_);
  drainGLErrors();
  gl().texSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info.format, info.type, data);
  GLenum error = gl().getError();
  if (error != GL_NO_ERROR) {
    logMessage("Texture2D: GL error 0x%04X updating texture %u", error, name_);
    return false;
  }
  return true;
}

void Texture2D::setAntiAliasTexParameters() {
  // Returns early when nothing changes. Otherwise the flag is set even with no texture yet, so the
  // next upload picks the right filters.
  if (antialiased_) return;
  antialiased_ = true;
  if (name_ == 0) return;
  GLStateCache::bindTexture(name_);
  // A mipmapped texture keeps a mipmap minifying filter.
  gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                     hasMipmaps_ ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void Texture2D::setAliasTexParameters() {
  if (!antialiased_) return;
  antialiased_ = false;
  if (name_ == 0) return;
  GLStateCache::bindTexture(name_);
  gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                     hasMipmaps_ ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
  gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

bool Texture2D::initFromImage(Image* image) {
  return initFromImageWithFormat(image, gDefaultPixelFormat);
}

bool Texture2D::initFromImageWithFormat(Image* image, PixelFormat format) {
  if (!image) return false;
  // Checked before any decoding or conversion work.
  const int maxSize = renderHooks().maxTextureSize();
  if (image->getWidth() > maxSize || image->getHeight() > maxSize) {
    logMessage("Texture2D: image of %d x %d exceeds the maximum texture size %d", image->getWidth(),
               image->getHeight(), maxSize);
    return false;
  }
  const PixelFormat renderFormat = image->getRenderPixelFormat();
  // AUTO and NONE both keep the image's own format.
  if (format == PixelFormat::AUTO || format == PixelFormat::NONE) format = renderFormat;

  // Mipmapped images upload in their render format, and the requested format is not applied. The
  // level count is capped at Image::kMaxLevels.
  if (image->getLevelCount() > 1) {
    MipmapInfo levels[Image::kMaxLevels];
    const int count = image->getLevelCount() < Image::kMaxLevels ? image->getLevelCount() : Image::kMaxLevels;
    for (int i = 0; i < count; ++i) {
      levels[i].address = image->getLevels()[i].address;
      levels[i].len = image->getLevels()[i].length;
    }
    return initFromMipmaps(levels, count, renderFormat, image->getWidth(), image->getHeight());
  }
  // A single compressed level is uploaded as it is, with no conversion.
  auto info = gPixelFormatTable.find(renderFormat);
  if (info != gPixelFormatTable.end() && info->second.compressed) {
    return initFromData(image->getPixelData(), static_cast<size_t>(image->getPixelDataLength()), renderFormat,
                        image->getWidth(), image->getHeight(), Size());
  }

  const unsigned char* pixels = image->getPixelData();
  const int width = image->getWidth(), height = image->getHeight();
  // A converter exists only when there is pixel data and the pair converts. Same-format pairs take
  // the path below.
  const ConvertRun run = pixels ? converterFor(renderFormat, format) : nullptr;
  // Asks for enough whole rows. bytesPerPixelOf is non-zero here because a converter exists only
  // for the four readable sources. Example: 100 x 50 RGBA8888 needs 20000 bytes, and 20000 / 4 /
  // 100 = 50 ≥ 50.
  if (run && width > 0 && height > 0 &&
      image->getPixelDataLength() / bytesPerPixelOf(renderFormat) / width >= height) {
    // Converted a strip of rows at a time straight into the texture: a whole converted copy beside the
    // decoded image would double the image's memory at its peak, and fresh memory is slow to touch.
    const bool ok = uploadConverted(pixels, renderFormat, format, width, height);
    hasPremultipliedAlpha_ = image->hasPremultipliedAlpha();
    return ok;
  }

  // Fallback path. convertDataToFormat hands back the image's own pointer when it does not
  // convert, so memory is freed only when a new buffer came back.
  unsigned char* converted = nullptr;
  size_t convertedLength = 0;
  const PixelFormat uploaded =
      convertDataToFormat(image->getPixelData(), static_cast<size_t>(image->getPixelDataLength()),
                          renderFormat, format, &converted, &convertedLength);
  const bool ok =
      initFromData(converted, convertedLength, uploaded, image->getWidth(), image->getHeight(), Size());
  if (converted != image->getPixelData()) std::free(converted);
  hasPremultipliedAlpha_ = image->hasPremultipliedAlpha();
  return ok;
}

bool Texture2D::uploadConverted(const unsigned char* pixels, PixelFormat source, PixelFormat target,
                                int width, int height) {
  const ConvertRun run = converterFor(source, target);
  if (!run) return false;
  const size_t inRow = static_cast<size_t>(width) * bytesPerPixelOf(source);
  const size_t outRow = static_cast<size_t>(width) * bytesPerPixelOf(target);
  // The storage first, with no pixels; the strips fill it.
  MipmapInfo level;
  level.address = nullptr;
  level.len = 0;
  // Creates empty storage in the target format. It also sets pixelFormat_, which is what
  // updateWithData uses for format and type.
  if (!initFromMipmaps(&level, 1, target, width, height)) return false;
  // Example: a 64 KiB block and 1024 RGBA8888 pixels per row give 16 rows. A row wider than the
  // block, or a block size of 0, gives 1 row.
  const int stripRows = static_cast<int>(std::max<size_t>(1, gConversionStripBytes / outRow));
  std::unique_ptr<unsigned char[]> strip(
      new (std::nothrow) unsigned char[outRow * static_cast<size_t>(std::min(stripRows, height))]);
  if (!strip) {
    logMessage("Texture2D: no memory to convert a strip of %d rows", stripRows);
    return false;
  }
  for (int y = 0; y < height; y += stripRows) {
    const int rows = std::min(stripRows, height - y);
    // Converts rows * width pixels, starting at the source row y.
    run(pixels + static_cast<size_t>(y) * inRow, static_cast<size_t>(width) * rows, strip.get());
    // updateWithData sets the alignment for the strip and checks GL errors, so a failing strip
    // stops the loop.
    if (!updateWithData(strip.get(), 0, y, width, rows)) return false;
  }
  return true;
}

void Texture2D::setConversionStripBytes(size_t bytes) {
  // Affects only uploads made after this call.
  gConversionStripBytes = bytes;
}

int Texture2D::textAlignmentCode(const SystemFontDefinition& definition) {
  // The vertical and horizontal codes are ORed into one value. An unknown vertical alignment gives
  // -1, and any horizontal alignment other than Left or Center gets the third code.
  int vertical = 0;
  switch (definition.vertAlignment) {
    case TextVAlignment::Top:
      vertical = 0x10;
      break;
    case TextVAlignment::Center:
      vertical = 0x30;
      break;
    case TextVAlignment::Bottom:
      vertical = 0x20;
      break;
    default:
      return -1;
  }
  const int horizontal = definition.alignment == TextHAlignment::Left     ? 0x1
                         : definition.alignment == TextHAlignment::Center ? 0x3
                                                                          : 0x2;
  return vertical | horizontal;
}

bool Texture2D::initFromText(const char* text, const SystemFontDefinition& definition) {
  // Null or empty text makes no texture.
  if (!text || !*text) return false;
  const int alignment = textAlignmentCode(definition);
  if (alignment < 0) return false;

  const float scale = renderHooks().contentScaleFactor();
  SystemFontDefinition scaled = definition;
  // The font size is scaled into pixels and truncated. For example, 12 at scale 1.5 gives 18, and
  // 11 gives 16.5, which becomes 16.
  scaled.fontSize = static_cast<int32_t>(static_cast<float>(definition.fontSize) * scale);
  scaled.dimensions = Size(definition.dimensions.width * scale, definition.dimensions.height * scale);
  scaled.strokeSize = definition.strokeSize * scale;
  // Rasterization is done with the shadow turned off.
  scaled.shadowEnabled = false;

  int width = 0, height = 0;
  bool premultiplied = false;
  // The rasterizer reports width, height and premultiplication through its reference arguments.
  ByteBuffer pixels = Device::rasterizeText(text, scaled, alignment, width, height, premultiplied);
  if (pixels.isNull() || width <= 0 || height <= 0) return false;

  const auto length = static_cast<size_t>(pixels.getSize());
  unsigned char* converted = pixels.getBytes();
  size_t convertedLength = length;
  PixelFormat format = PixelFormat::RGBA8888;
  // Text is converted only when the default is a specific format other than RGBA8888.
  if (gDefaultPixelFormat != PixelFormat::AUTO && gDefaultPixelFormat != PixelFormat::RGBA8888) {
    format = convertDataToFormat(pixels.getBytes(), length, PixelFormat::RGBA8888, gDefaultPixelFormat,
                                 &converted, &convertedLength);
  }
  const bool ok = initFromData(converted, convertedLength, format, width, height, Size());
  hasPremultipliedAlpha_ = premultiplied;
  // Freed only when a converted buffer replaced the rasterized bytes.
  if (converted != pixels.getBytes()) std::free(converted);
  return ok;
}

PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, size_t dataLen,
                                           PixelFormat originFormat, PixelFormat format,
                                           unsigned char** outData, size_t* outDataLen) {
  *outData = const_cast<unsigned char*>(data);
  *outDataLen = dataLen;
  // When nothing is to be done, outData aliases the input and the original format comes back.
  // Callers compare pointers before freeing.
  if (format == originFormat || format == PixelFormat::AUTO || !data) return originFormat;

  const ConvertRun run = converterFor(originFormat, format);
  if (!run) return originFormat;
  // Any trailing partial pixel is dropped. For example, 10 RGB888 bytes give 3 pixels, which
  // become 12 RGBA8888 bytes.
  const size_t pixels = dataLen / static_cast<size_t>(bytesPerPixelOf(originFormat));
  const size_t length = pixels * static_cast<size_t>(bytesPerPixelOf(format));
  // Allocates at least one byte, because malloc(0) may return null and would look like failure.
  auto* out = static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
  if (!out) {
    logMessage("Texture2D: no memory to convert %zu pixels", pixels);
    // If allocation fails, the data goes on in its original format, just as when the pair has no
    // converter.
    return originFormat;
  }
  run(data, pixels, out);
  *outData = out;
  *outDataLen = length;
  return format;
}

}  // namespace mirelo
