#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mirelo/foundation/Ref.h"
#include "mirelo/platform/ImageTypes.h"

namespace mirelo {

// One mipmap level: a block of bytes and its length.
struct MipmapLevel {
  unsigned char* address = nullptr;
  int32_t length = 0;
};

// An image decoded from the bytes of a file: PNG, JPEG, TIFF, WebP and TGA into pixels, and the texture
// containers PVR, PKM, DDS and KTX with their mipmap levels. The format is recognised from the content,
// never from a file name. Compressed texture data stays compressed only when Configuration reports the
// device takes it (ETC1 is always decoded). Every failure is a false result with a log line; a failed
// image is discarded.
class Image : public Ref {
 public:
  // Images are capped on each side and in pixels; anything larger is refused before memory is reserved
  // for it, since a file of a few dozen bytes can declare a gigabyte of pixels. No side may exceed
  // kMaxSide (so that a level of RGBA8888 pixels stays within its 32-bit length), nor, once the GL is
  // known, its largest texture side. Unless the caller sets a budget, the pixels follow what a
  // texture can hold: the largest side squared once the GL is known. Before that (the launch's read-ahead
  // while the GL comes up, tests and tools that decode without one) the budget is 4096 x 4096 (64 MiB as
  // RGBA8888); a larger picture refused then is decoded again when its texture is made.
  static constexpr int32_t kMaxSide = 16384;
  static constexpr int64_t kPixelBudgetWithoutGL = int64_t{4096} * 4096;
  static constexpr int kMaxLevels = 16;

  Image();
  ~Image() override;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Resolves a resource name, reads the whole file and decodes it.
  bool initWithImageFile(const std::string& name);
  // The same for a path that is already resolved.
  bool initWithResolvedFile(const std::string& path);
  // Decodes a file's bytes (unwrapping "MRZ!" and gzip first). The bytes stay the caller's.
  bool initWithImageData(const unsigned char* bytes, int64_t length);
  // Copies width x height RGBA8888 pixels; length must cover them.
  bool initWithRawData(const unsigned char* bytes, int64_t length, int32_t width, int32_t height,
                       int32_t bitsPerComponent, bool premultiplied = false);

  // The decoders, one per format; initWithImageData picks one from the content.
  bool initWithPngData(const unsigned char* bytes, size_t length);
  bool initWithJpgData(const unsigned char* bytes, size_t length);
  bool initWithTiffData(const unsigned char* bytes, size_t length);
  bool initWithWebpData(const unsigned char* bytes, size_t length);
  bool initWithTGAData(const unsigned char* bytes, size_t length);
  bool initWithPVRData(const unsigned char* bytes, size_t length);
  bool initWithETCData(const unsigned char* bytes, size_t length);
  bool initWithS3TCData(const unsigned char* bytes, size_t length);
  bool initWithATITCData(const unsigned char* bytes, size_t length);

  // Recognises the file format from its first bytes.
  static ImageFormat detectFormat(const unsigned char* bytes, size_t length);

  bool isCompressed() const;

  static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

  // The most pixels (of the largest level) this image will decode; set before an init call. 0 (the
  // initial value), or less, follows defaultPixelBudget() at the time of the decode.
  void setPixelBudget(int64_t pixels) { pixelBudget_ = pixels; }
  int64_t getPixelBudget() const { return pixelBudget_ > 0 ? pixelBudget_ : defaultPixelBudget(); }
  // maxSide() squared once the GL is known, else kPixelBudgetWithoutGL.
  static int64_t defaultPixelBudget();
  // The longest side this image will decode: kMaxSide, or the GL's largest texture when that is smaller.
  static int32_t maxSide();

  unsigned char* getPixelData() const { return pixelData_; }
  int64_t getPixelDataLength() const { return pixelDataLength_; }
  int32_t getWidth() const { return width_; }
  int32_t getHeight() const { return height_; }
  bool getLevelsOwnBlocks() const { return levelsOwnBlocks_; }
  ImageFormat getFileFormat() const { return fileFormat_; }
  PixelFormat getRenderPixelFormat() const { return renderPixelFormat_; }
  const MipmapLevel* getLevels() const { return levels_; }
  int32_t getLevelCount() const { return levelCount_; }
  bool hasPremultipliedAlpha() const { return premultipliedAlpha_; }
  const std::string& getSourcePath() const { return sourcePath_; }

 private:
  bool initWithFileBytes(const std::string& path);
  bool initWithPVRv2Data(const unsigned char* bytes, size_t length);
  bool initWithPVRv3Data(const unsigned char* bytes, size_t length);
  bool failContainer(const char* kind, const char* reason);
  // Whether a width x height image of the given kind is within the side limit and the pixel budget; a
  // refusal is logged.
  bool acceptsSize(const char* kind, int64_t width, int64_t height) const;
  // Frees pixels and levels and returns the image to its empty state (the source path stays).
  void releasePixels();
  void premultiplyAlpha();

  friend struct PngDecoding;
  friend struct JpegDecoding;

  unsigned char* pixelData_ = nullptr;
  int64_t pixelDataLength_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool levelsOwnBlocks_ = false;
  ImageFormat fileFormat_ = ImageFormat::UNKNOWN;
  PixelFormat renderPixelFormat_ = PixelFormat::NONE;
  MipmapLevel levels_[kMaxLevels];
  int32_t levelCount_ = 0;
  bool premultipliedAlpha_ = true;
  std::string sourcePath_;
  int64_t pixelBudget_ = 0;
};

}  // namespace mirelo
