// Zip archives are outside input. The bytes go into an in-memory file that the reader opens by path,
// so the whole of readZipEntry runs, from the archive directory to the CRC check.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mirelo/platform/FileUtils.h"

namespace {

int archiveFd() {
  static int fd = memfd_create("fuzz-zip", 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = archiveFd();
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  mirelo::FileUtils* files = mirelo::FileUtils::getInstance();
  // The names the seed archive holds, and one it does not.
  for (const char* entry : {"a.txt", "dir/b.bin", "missing"}) {
    int64_t entrySize = -1;
    unsigned char* block = files->readZipEntry(path, entry, &entrySize);
    if (!block && entrySize != 0) abort();
    std::free(block);
  }
  return 0;
}
