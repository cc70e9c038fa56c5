#include "mirelo/scene/SpriteFrameCache.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <new>

#include "mirelo/foundation/GeometryStrings.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/scene/SpriteFrame.h"
#include "mirelo/scene/SpriteTextureAccess.h"

namespace mirelo {
namespace {

SpriteFrameCache* sharedCache = nullptr;

// --- the well-formed shapes of sheet values, so that a log line can name a value that is not ---

// A decimal number with optional sign, fraction and exponent, surrounded by optional blanks.
bool isNumberText(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (p < end && (*p == '+' || *p == '-')) ++p;
  bool digits = false;
  while (p < end && std::isdigit(static_cast<unsigned char>(*p))) {
    ++p;
    digits = true;
  }
  if (p < end && *p == '.') {
    ++p;
    while (p < end && std::isdigit(static_cast<unsigned char>(*p))) {
      ++p;
      digits = true;
    }
  }
  if (!digits) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p >= end || !std::isdigit(static_cast<unsigned char>(*p))) return false;
    while (p < end && std::isdigit(static_cast<unsigned char>(*p))) ++p;
  }
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p == end;
}

// Reads "{n,n}" starting at *p (blanks allowed around every part); advances *p past the closing brace.
bool readPair(const char** p, const char* end, std::string* pairText) {
  const char* s = *p;
  while (s < end && std::isspace(static_cast<unsigned char>(*s))) ++s;
  if (s >= end || *s != '{') return false;
  const char* open = s;
  const char* comma = nullptr;
  const char* close = nullptr;
  for (const char* q = s + 1; q < end; ++q) {
    if (*q == ',' && !comma) {
      comma = q;
    } else if (*q == '}') {
      close = q;
      break;
    } else if (*q == '{' || *q == ',') {
      return false;
    }
  }
  if (!comma || !close) return false;
  if (!isNumberText(open + 1, comma) || !isNumberText(comma + 1, close)) return false;
  *pairText = std::string(open, close + 1);
  *p = close + 1;
  return true;
}

bool onlyBlanks(const char* p, const char* end) {
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p == end;
}

bool isPairString(const std::string& text) {
  const char* p = text.data();
  const char* end = p + text.size();
  std::string pair;
  return readPair(&p, end, &pair) && onlyBlanks(p, end);
}

bool isRectString(const std::string& text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (p >= end || *p != '{') return false;
  ++p;
  std::string pair;
  if (!readPair(&p, end, &pair)) return false;
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (p >= end || *p != ',') return false;
  ++p;
  if (!readPair(&p, end, &pair)) return false;
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (p >= end || *p != '}') return false;
  return onlyBlanks(p + 1, end);
}

bool isFinite(const Vec2& v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
bool isFinite(const Size& s) {
  return std::isfinite(s.width) && std::isfinite(s.height);
}

// One frame entry being read. Every value goes through the Value conversions, as sheet writers rely on: a
// missing value reads as 0 (or false), text as the number it begins with, a malformed geometry string as
// the geometry functions read it (zero when they cannot). The first value that needed such a reading is
// kept for a log line; the frame is added all the same.
class FrameReader {
 public:
  explicit FrameReader(const ValueMap& dict) : dict_(dict) {}

  const std::string& fault() const { return fault_; }

  float number(const char* key) {
    const Value* value = find(key);
    if (value && !isNumber(*value)) note(key, "is not a number");
    return value ? value->asFloat() : 0.0f;
  }

  int integer(const char* key) {
    const Value* value = find(key);
    if (value && !isNumber(*value)) note(key, "is not a number");
    return value ? value->asInt() : 0;
  }

  bool boolean(const char* key) {
    const Value* value = find(key);
    if (value && value->getType() != ValueType::Boolean) note(key, "is not a boolean");
    return value ? value->asBool() : false;
  }

  Rect rect(const char* key) {
    const std::string text = string(key);
    if (!text.empty() && !isRectString(text)) note(key, "is not of the form {{x,y},{w,h}}");
    return rectFromString(text);
  }

  Vec2 point(const char* key) {
    const std::string text = string(key);
    if (!text.empty() && !isPairString(text)) note(key, "is not of the form {x,y}");
    return pointFromString(text);
  }

  Size size(const char* key) {
    const std::string text = string(key);
    if (!text.empty() && !isPairString(text)) note(key, "is not of the form {w,h}");
    return sizeFromString(text);
  }

  // The optional array of alias names.
  std::vector<std::string> aliases(const char* key) {
    std::vector<std::string> names;
    auto it = dict_.find(key);
    if (it == dict_.end()) return names;
    if (it->second.getType() != ValueType::Vector) note(key, "is not an array");
    for (const Value& alias : it->second.asValueVector()) {
      if (alias.getType() != ValueType::String) note(key, "holds something that is not a string");
      names.push_back(alias.asString());
    }
    return names;
  }

  void note(const std::string& what) {
    if (fault_.empty()) fault_ = what;
  }

 private:
  static bool isNumber(const Value& value) {
    switch (value.getType()) {
      case ValueType::Byte:
      case ValueType::Integer:
      case ValueType::Float:
      case ValueType::Double:
        return true;
      case ValueType::String: {
        const std::string text = value.asString();
        return isNumberText(text.data(), text.data() + text.size());
      }
      default:
        return false;
    }
  }

  void note(const char* key, const char* what) { note(std::string("\"") + key + "\" " + what); }

  const Value* find(const char* key) {
    auto it = dict_.find(key);
    if (it == dict_.end()) {
      note(key, "is missing");
      return nullptr;
    }
    return &it->second;
  }

  std::string string(const char* key) {
    const Value* value = find(key);
    if (!value) return std::string();
    if (value->getType() != ValueType::String) note(key, "is not a string");
    return value->asString();
  }

  const ValueMap& dict_;
  std::string fault_;
};

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
  if (!sharedCache) sharedCache = new (std::nothrow) SpriteFrameCache();
  return sharedCache;
}

void SpriteFrameCache::destroyInstance() {
  if (!sharedCache) return;
  SpriteFrameCache* cache = sharedCache;
  sharedCache = nullptr;
  cache->release();
}

SpriteFrameCache::SpriteFrameCache() : frames_(20), loadedSheets_(new std::set<std::string>()) {
  aliases_.max_load_factor(1.0f);
  aliases_.reserve(20);
}

SpriteFrameCache::~SpriteFrameCache() {
  delete loadedSheets_;
}

void SpriteFrameCache::loadSheet(const std::string& name) {
  FileUtils* files = FileUtils::getInstance();
  const std::string fullPath = files->resolvePath(name);
  if (fullPath.empty()) return;
  if (loadedSheets_->count(name)) return;

  const ValueMap dictionary = files->readPlistDictionary(fullPath);
  // An absolute name resolves whether or not the file is there: a sheet that could not be read has no frames,
  // and its guessed texture is not worth decoding and keeping in the texture cache.
  if (dictionary.empty()) return;

  std::string texturePath;
  auto metadata = dictionary.find("metadata");
  if (metadata != dictionary.end() && metadata->second.getType() == ValueType::Map) {
    const ValueMap& meta = metadata->second.asValueMap();
    auto textureName = meta.find("textureFileName");
    if (textureName != meta.end()) {
      if (textureName->second.getType() != ValueType::String) {
        logMessage("SpriteFrameCache: sheet \"%s\" not loaded: its \"textureFileName\" is not a string",
                   name.c_str());
        return;
      }
      texturePath = textureName->second.asString();
    }
  }

  if (!texturePath.empty()) {
    // The texture name comes from inside the file: it may only name something in the sheet's own folder.
    if (!FileUtils::isSafeResourceName(texturePath)) {
      logMessage("SpriteFrameCache: sheet \"%s\" not loaded: unsafe texture file name \"%s\"", name.c_str(),
                 texturePath.c_str());
      return;
    }
    texturePath = files->resolveRelativeTo(texturePath, name);
    if (texturePath.empty()) return;
  } else {
    const size_t dot = name.rfind('.');
    texturePath = (dot == std::string::npos ? name : name.substr(0, dot)) + ".png";
  }

  Texture2D* texture = spritetex::addImage(texturePath);
  if (!texture) return;
  addFramesFromDictionary(dictionary, texture);
  loadedSheets_->insert(name);
}

void SpriteFrameCache::addFramesFromDictionary(const ValueMap& dictionary, Texture2D* texture) {
  auto framesEntry = dictionary.find("frames");
  if (framesEntry == dictionary.end()) return;
  if (framesEntry->second.getType() != ValueType::Map) {
    logMessage("SpriteFrameCache: sheet skipped: \"frames\" is not a dictionary");
    return;
  }

  int format = 0;
  auto metadata = dictionary.find("metadata");
  if (metadata != dictionary.end()) {
    // Metadata of another kind holds no format: the frames are read as format 0.
    if (metadata->second.getType() != ValueType::Map) {
      logMessage("SpriteFrameCache: \"metadata\" is not a dictionary; the frames are read as format 0");
    }
    const ValueMap& meta = metadata->second.asValueMap();
    auto formatEntry = meta.find("format");
    if (formatEntry != meta.end()) format = formatEntry->second.asInt();
  }
  if (format < 0 || format > 3) {
    logMessage("SpriteFrameCache: sheet skipped: unknown format %d", format);
    return;
  }

  float textureWidth = 0.0f;
  float textureHeight = 0.0f;
  const bool knowTextureSize = spritetex::contentSizeInPixels(texture, &textureWidth, &textureHeight);

  for (const auto& [name, entry] : framesEntry->second.asValueMap()) {
    if (frames_.contains(name)) continue;

    // An entry of another kind reads as an empty dictionary: a frame of zeros.
    FrameReader reader(entry.asValueMap());
    if (entry.getType() != ValueType::Map) reader.note("its entry is not a dictionary");
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;

    switch (format) {
      case 0: {
        const float x = reader.number("x");
        const float y = reader.number("y");
        const float w = reader.number("width");
        const float h = reader.number("height");
        const float ox = reader.number("offsetX");
        const float oy = reader.number("offsetY");
        // Taken as float before the sign goes, so that the smallest int has a width too.
        const float ow = static_cast<float>(reader.integer("originalWidth"));
        const float oh = static_cast<float>(reader.integer("originalHeight"));
        rect = Rect(x, y, w, h);
        offset = Vec2(ox, oy);
        originalSize = Size(std::abs(ow), std::abs(oh));
        break;
      }
      case 1:
      case 2:
        rect = reader.rect("frame");
        if (format == 2) rotated = reader.boolean("rotated");
        offset = reader.point("offset");
        originalSize = reader.size("sourceSize");
        break;
      case 3: {
        const Size spriteSize = reader.size("spriteSize");
        offset = reader.point("spriteOffset");
        originalSize = reader.size("spriteSourceSize");
        const Rect textureRect = reader.rect("textureRect");
        rotated = reader.boolean("textureRotated");
        aliases = reader.aliases("aliases");
        rect = Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
        break;
      }
    }

    // A measure that is not a finite number would spread NaN through every vertex the frame is drawn with.
    if (!isFinite(rect.origin) || !isFinite(rect.size) || !isFinite(offset) || !isFinite(originalSize)) {
      logMessage("SpriteFrameCache: frame \"%s\" skipped: a measure is not a finite number", name.c_str());
      continue;
    }
    if (rect.size.width < 0 || rect.size.height < 0 || originalSize.width < 0 || originalSize.height < 0) {
      reader.note("negative size");
    }
    if (knowTextureSize) {
      // A rotated image covers height x width pixels of the texture.
      const float coveredWidth = rotated ? rect.size.height : rect.size.width;
      const float coveredHeight = rotated ? rect.size.width : rect.size.height;
      if (rect.origin.x < 0 || rect.origin.y < 0 || rect.origin.x + coveredWidth > textureWidth ||
          rect.origin.y + coveredHeight > textureHeight) {
        reader.note("rectangle lies outside the texture");
      }
    }
    if (!reader.fault().empty()) {
      logMessage("SpriteFrameCache: frame \"%s\" added with a faulty entry: %s", name.c_str(),
                 reader.fault().c_str());
    }

    SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, offset, originalSize);
    if (!frame) continue;
    for (const std::string& alias : aliases) aliases_[alias] = Value(name);
    frames_.insert(name, frame);
  }
}

SpriteFrame* SpriteFrameCache::getFrame(const std::string& name) const {
  auto it = frames_.find(name);
  if (it != frames_.end()) return it->second;
  auto alias = aliases_.find(name);
  if (alias == aliases_.end()) return nullptr;
  const std::string frameName = alias->second.asString();
  if (frameName.empty()) return nullptr;
  auto target = frames_.find(frameName);
  return target == frames_.end() ? nullptr : target->second;
}

}  // namespace mirelo
