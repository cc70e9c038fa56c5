#pragma once

#include <string>

#include "mirelo/foundation/Clonable.h"
#include "mirelo/foundation/Rect.h"
#include "mirelo/foundation/Ref.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"

namespace mirelo {

class Texture2D;

// One image inside a texture: its rectangle, whether it is stored turned 90 degrees clockwise, and how
// much transparent border was trimmed from it. Every measure is kept in texture pixels, as sprite sheets
// give them, and in points (pixels divided by the director's content scale factor when the frame is made).
class SpriteFrame : public Ref, public Clonable {
 public:
  // A frame on a texture (null allowed); the measures are in pixels. Null when the frame cannot be made.
  static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                             const Vec2& offsetInPixels, const Size& originalSizeInPixels);

  bool initFromTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                       const Size& originalSizeInPixels);
  // The same, naming a texture file that is loaded through the texture cache when the texture is asked for.
  bool initFromTextureFile(const std::string& fileName, const Rect& rectInPixels, bool rotated,
                           const Vec2& offsetInPixels, const Size& originalSizeInPixels);

  // The texture when set; else the texture cache's texture for the file name (not kept); else null.
  Texture2D* getTexture() const;
  void setTexture(Texture2D* texture);
  const std::string& getTextureFileName() const { return textureFileName_; }

  const Vec2& getOffset() const { return offset_; }
  const Size& getOriginalSize() const { return originalSize_; }
  const Rect& getRectInPixels() const { return rectInPixels_; }
  bool isRotated() const { return rotated_; }
  const Rect& getRect() const { return rect_; }
  const Vec2& getOffsetInPixels() const { return offsetInPixels_; }
  const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }

  SpriteFrame* clone() const override;

  SpriteFrame(const SpriteFrame&) = delete;
  SpriteFrame& operator=(const SpriteFrame&) = delete;

 protected:
  SpriteFrame() = default;
  ~SpriteFrame() override;

  void storeMeasures(const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                     const Size& originalSizeInPixels);

  Vec2 offset_;
  Size originalSize_;
  Rect rectInPixels_;
  bool rotated_ = false;
  Rect rect_;
  Vec2 offsetInPixels_;
  Size originalSizeInPixels_;
  Texture2D* texture_ = nullptr;  // retained
  std::string textureFileName_;
};

}  // namespace mirelo
