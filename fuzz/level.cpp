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

namespace {

// One name for each kind, enough to write entries back out.
const char* nameOf(int kind) {
  static const char* const names[] = {"",       "vangnho", "vangvua",   "vanglon",  "vangsieulon", "",
                                      "danho",  "dalon",   "tuimayman", "kimcuong", "kimcuong2",   "mouse1",
                                      "mouse2", "tnt",     "xuongnho",  "xuonglon"};
  return kind > 0 && kind < 16 ? names[kind] : "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mirelo::setLogForwarder(nullptr);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entries = pelvarin::parseLevel(text, "fuzz.txt");
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (entries.size() > lines) abort();

  std::string written;
  for (const pelvarin::LevelEntry& e : entries) {
    if (!pelvarin::kindInfo(e.kind) || pelvarin::kindFromName(nameOf(e.kind)) != e.kind) abort();
    written += std::string(nameOf(e.kind)) + "," + std::to_string(e.x) + "," + std::to_string(e.y) + "\n";
  }
  if (pelvarin::parseLevel(written, "again.txt") != entries) abort();
  return 0;
}
