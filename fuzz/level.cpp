// Level files are read from the bundle, but a modified or damaged one must still give a level: whatever
// the bytes, the reader returns things of known kinds, at most one per line, and writing them back out
// reads the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/ItemKind.h"
#include "game/LevelFile.h"
#include "mirelo/foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mirelo::setLogForwarder(nullptr);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entries = pelvarin::parseLevel(text, "fuzz.txt");
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (entries.size() > lines) abort();

  std::string written;
  for (const pelvarin::LevelEntry& e : entries) {
    const pelvarin::KindInfo* kind = pelvarin::kindInfo(e.kind);
    if (!kind || pelvarin::kindFromName(kind->name) != e.kind) abort();
    written += std::string(kind->name) + "," + std::to_string(e.x) + "," + std::to_string(e.y) + "\n";
  }
  if (pelvarin::parseLevel(written, "again.txt") != entries) abort();
  return 0;
}
