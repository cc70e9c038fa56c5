#pragma once

#include <set>
#include <string>

#include "mirelo/foundation/Map.h"
#include "mirelo/foundation/Ref.h"
#include "mirelo/foundation/Value.h"
#include "mirelo/scene/SpriteFrame.h"

namespace mirelo {

class Texture2D;

// Every sprite frame by name, filled from sprite sheets: property lists that list the frames of one texture
// in one of four formats (0 to 3). The first sheet that defines a name wins. One instance per process.
//
// Values are read through the Value conversions, as sheet writers rely on: a missing key reads as 0 or
// false, a value of another kind as it converts (text as the number it begins with), a malformed geometry
// string as a zero rectangle, point or size, and an entry that is not a dictionary as a frame of zeros. Such
// an entry, or one with a negative size or a rectangle that leaves the texture, is added all the same, with
// a log line naming its first fault. Only a measure that is not a finite number keeps a frame out; the rest
// of the sheet still loads. Metadata that is not a dictionary reads as format 0; a sheet whose frames are not
// a dictionary, or whose format is unknown, adds nothing.
class SpriteFrameCache : public Ref {
 public:
  static SpriteFrameCache* getInstance();
  static void destroyInstance();

  // Loads the sheet and its texture once; a sheet whose texture cannot be loaded is tried again next time.
  void loadSheet(const std::string& name);
  // Adds the frames of an already parsed sheet, all on the given texture (null allowed).
  void addFramesFromDictionary(const ValueMap& dictionary, Texture2D* texture);
  // The frame of that name or alias, or null; not retained for the caller.
  SpriteFrame* getFrame(const std::string& name) const;

  bool isSheetLoaded(const std::string& name) const { return loadedSheets_->count(name) != 0; }

  SpriteFrameCache(const SpriteFrameCache&) = delete;
  SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

 protected:
  SpriteFrameCache();
  ~SpriteFrameCache() override;

  Map<std::string, SpriteFrame*> frames_;
  ValueMap aliases_;
  std::set<std::string>* loadedSheets_ = nullptr;
};

}  // namespace mirelo
