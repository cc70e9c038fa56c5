// Bitmap-font files (.fnt) come with the application's files: whatever the bytes, in the text or the binary
// form, reading must end in a configuration or a refusal, and a configuration must be consistent: one
// definition per id in the character set, measures that are finite and not negative, and a glyph image
// name that stays in the font's folder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "mirelo/foundation/Log.h"
#include "mirelo/text/BMFontConfiguration.h"

using mirelo::BMFontConfiguration;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    mirelo::setLogForwarder([](const char*) {});
    return true;
  }();
  (void)quiet;

  // An exact copy, so that any read past the bytes is caught.
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);

  auto* config = new BMFontConfiguration();
  const std::set<uint32_t>* set = config->parseData(bytes.get(), size, "/fonts/fuzz.fnt");
  if (set) {
    if (set->size() != config->getDefinitionCount()) abort();
    for (const auto& definition : config->getDefinitions()) {
      const auto& r = definition.rect;
      if (!set->count(definition.charID) || config->findDefinition(definition.charID) == nullptr) abort();
      if (!std::isfinite(r.origin.x) || !std::isfinite(r.origin.y) || !std::isfinite(r.size.width) ||
          !std::isfinite(r.size.height) || r.origin.x < 0 || r.origin.y < 0 || r.size.width < 0 ||
          r.size.height < 0)
        abort();
    }
    const std::string& atlas = config->getAtlasName();
    if (!atlas.empty() && (atlas.rfind("/fonts/", 0) != 0 || atlas.find("/../") != std::string::npos))
      abort();
    if (config->getCommonHeight() < 0) abort();
  }
  config->release();
  return 0;
}
