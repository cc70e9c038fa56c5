#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ioskit {

// Plain file-system services on absolute (or working-directory relative) paths.
class FileManager {
 public:
  // True when something exists at the path (file, directory or other); an empty path is false.
  static bool fileExistsAtPath(const std::string& path);
  static bool fileExistsAtPath(const std::string& path, bool& isDirectory);
  static bool isRegularFile(const std::string& path);
  static bool isDirectory(const std::string& path);

  // Makes the directory and every missing parent (mode 0700 for new ones, as they hold the user's own
  // data). True when a directory is there at the end; a regular file in the way is a failure.
  static bool createDirectoryAtPath(const std::string& path);

  // Reads a whole regular file. Fails (false, out emptied) for a missing path, a directory or other
  // non-regular file, a file larger than maxSize, and a read that ends before the size stat reported.
  static bool contentsAtPath(const std::string& path, std::vector<uint8_t>& out,
                             size_t maxSize = kDefaultMaxFileSize);

  // Replaces the file at path with the bytes so that a crash at any moment leaves either the old
  // file or the new one, never a mixture: the bytes go to a temporary file in the same directory,
  // which is flushed to disk and then renamed over the target; the directory is flushed last. Temporaries
  // of earlier writes of the same target that died part-way are removed after a successful write.
  static bool writeAtomically(const std::string& path, const void* bytes, size_t size);

  // Renames a file that cannot be read to path + kCorruptSuffix, or, when an earlier copy holds that name,
  // to the first free one of path + kCorruptSuffix + ".1", ".2", ... (at most maxCopies names are tried),
  // so that a fresh file can take its place while every damaged one stays for a look. The new path, or ""
  // when the file cannot be moved (errno says why; EEXIST when every name is taken).
  static std::string moveAsideAsCorrupt(const std::string& path, unsigned maxCopies = kMaxCorruptCopies);

  static constexpr size_t kDefaultMaxFileSize = size_t{1} << 30;
  static constexpr const char* kCorruptSuffix = ".corrupt";
  static constexpr unsigned kMaxCorruptCopies = 1000;
};

}  // namespace ioskit
