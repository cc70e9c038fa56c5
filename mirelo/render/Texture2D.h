#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "mirelo/foundation/Ref.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/platform/ImageTypes.h"

namespace mirelo {

class GLProgram;
class Image;
struct SystemFontDefinition;

// How one engine pixel format reaches GL. Compressed formats have no GL format or type (both 0xFFFFFFFF).
struct PixelFormatInfo {
  GLenum internalFormat = 0;
  GLenum format = 0;
  GLenum type = 0;
  int32_t bitsPerPixel = 0;
  bool compressed = false;
  bool alpha = false;
};

using PixelFormatInfoMap = std::map<PixelFormat, PixelFormatInfo>;

// One mipmap level handed to the upload: its bytes and their length.
struct MipmapInfo {
  const unsigned char* address = nullptr;
  int32_t len = 0;
};

// One OpenGL ES 2D texture, made from raw pixel levels, a decoded image or rasterised text. Main thread,
// GL context current. Failures are false results; nothing is thrown.
class Texture2D : public Ref {
 public:
  Texture2D();
  ~Texture2D() override;
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  virtual std::string getDescription() const;

  // Uploads the levels (level i is half the size of level i - 1, at least 1). Uncompressed levels must
  // hold every pixel of their size. Compressed formats go up as they are when the GL takes their family,
  // and are decoded on the CPU (to RGBA8888, ETC to RGB888) when it does not.
  bool initFromMipmaps(const MipmapInfo* mipmaps, int levels, PixelFormat format, int pixelsWide,
                       int pixelsHigh);
  // One level; the content size is that of the pixels (the argument is kept for callers' convenience).
  bool initFromData(const void* data, size_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                    const Size& contentSize);
  // Replaces a rectangle of level 0 with pixels of the texture's format.
  bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

  bool initFromImage(Image* image);
  bool initFromImageWithFormat(Image* image, PixelFormat format);

  // Text drawn by the platform's font rasteriser, scaled to pixels by the content scale factor.
  bool initFromText(const char* text, const SystemFontDefinition& definition);
  // The rasteriser's alignment byte: vertical in the high nibble (top 1, centre 3, bottom 2), horizontal
  // in the low one (left 1, centre 3, right 2); -1 for a vertical alignment it does not know.
  static int textAlignmentCode(const SystemFontDefinition& definition);

  void setAntiAliasTexParameters();
  void setAliasTexParameters();

  GLuint getName() const { return name_; }
  int getPixelsWide() const { return pixelsWide_; }
  int getPixelsHigh() const { return pixelsHigh_; }
  PixelFormat getPixelFormat() const { return pixelFormat_; }
  float getMaxS() const { return maxS_; }
  float getMaxT() const { return maxT_; }
  const Size& getContentSizeInPixels() const { return contentSize_; }
  // In points: the pixel size divided by the director's content scale factor.
  Size getContentSize() const;
  bool hasPremultipliedAlpha() const { return hasPremultipliedAlpha_; }
  bool hasMipmaps() const { return hasMipmaps_; }
  bool isAntialiased() const { return antialiased_; }
  // The program set, or after an upload the cached "ShaderPositionTexture" program, which is built only when
  // it is first asked for here: most textures are only ever drawn by their nodes' own programs.
  GLProgram* getGLProgram() const;
  void setGLProgram(GLProgram* program);
  uint32_t getBitsPerPixel() const;

  static void setDefaultPixelFormat(PixelFormat format);
  static PixelFormat getDefaultPixelFormat();
  static const PixelFormatInfoMap& getPixelFormatTable();
  // Whether this GL takes a compressed format as it is (its family is supported); false for the rest.
  static bool gpuTakesCompressedFormat(PixelFormat format);

  // Converts whole pixels between the uncompressed formats. Returns the format of *outData: the wanted one
  // when a converter exists (then *outData is a new block, freed with free()), else the source format with
  // *outData == data and *outDataLen == dataLen.
  static PixelFormat convertDataToFormat(const unsigned char* data, size_t dataLen, PixelFormat originFormat,
                                         PixelFormat format, unsigned char** outData, size_t* outDataLen);
  // Images converted on upload pass through a scratch block of about this many bytes (at least one row).
  static void setConversionStripBytes(size_t bytes);

 private:
  // Compressed levels are decoded on the CPU up to this side; larger ones are refused.
  static constexpr int kMaxDecodedSide = 8192;
  bool uploadDecodedLevels(const MipmapInfo* mipmaps, int levels, PixelFormat format, int pixelsWide,
                           int pixelsHigh);
  bool uploadLevels(const MipmapInfo* mipmaps, int levels, PixelFormat format, const PixelFormatInfo& info,
                    int pixelsWide, int pixelsHigh);
  bool uploadConverted(const unsigned char* pixels, PixelFormat source, PixelFormat target, int width,
                       int height);

  PixelFormat pixelFormat_ = PixelFormat::AUTO;
  int pixelsWide_ = 0;
  int pixelsHigh_ = 0;
  GLuint name_ = 0;
  float maxS_ = 0.0f;
  float maxT_ = 0.0f;
  Size contentSize_;
  bool hasPremultipliedAlpha_ = false;
  bool hasMipmaps_ = false;
  mutable GLProgram* program_ = nullptr;  // retained
  // The program is the cached default one, still to be fetched by getGLProgram when program_ is null.
  mutable bool usesDefaultProgram_ = false;
  bool antialiased_ = true;
};

}  // namespace mirelo
