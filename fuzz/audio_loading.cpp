// Sound files from the bundle through both effect loaders: whatever the bytes, a load either fails or
// returns a block of exactly the size it reports.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mirelo/audio/ios/SHAudioLoading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir = [] {
    char tmpl[] = "/tmp/fuzz-audio-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  for (const char* name : {"/input.wav", "/input.mp3"}) {
    std::string path = dir + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    ALsizei bytes = 0, frequency = 0;
    ALenum format = 0;
    void* pcm = mirelo::loadAudioFileIntoBuffer(path, &bytes, &format, &frequency);
    if (pcm) {
      // Touch every byte reported, so a size beyond the block shows up under ASan.
      volatile unsigned char sum = 0;
      for (ALsizei i = 0; i < bytes; ++i) sum = sum + static_cast<unsigned char*>(pcm)[i];
      if (bytes <= 0 || frequency <= 0) std::abort();
      std::free(pcm);
    }
    unlink(path.c_str());
  }
  return 0;
}
