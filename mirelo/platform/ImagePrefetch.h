#pragma once

#include <string>
#include <vector>

namespace mirelo {

class Image;

// Pictures a program knows it will load at launch, decoded on a thread of their own while the window and
// the GL come up (which leaves the main thread waiting on the system for a few hundred milliseconds).
// TextureCache::addImage takes a prefetched picture instead of decoding the file again; what is loaded,
// and when, stays as it was. Names are resolved when start is called.
class ImagePrefetch {
 public:
  // Starts decoding `names` in their order on a background thread. Nothing happens while an earlier
  // prefetch still holds pictures or runs.
  static void start(const std::vector<std::string>& names);
  // The decoded picture of the file at `fullPath`, waiting for it when its decoding is still to finish;
  // the caller owns the reference. Null when the file was not prefetched or did not decode (the caller
  // then decodes it itself and reports what is wrong).
  static Image* take(const std::string& fullPath);
  // Waits for the thread and drops every picture not taken (a name that was never loaded would otherwise
  // keep its pixels for the life of the process).
  static void finish();
};

}  // namespace mirelo
