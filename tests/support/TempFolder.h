#pragma once

#include <string>

namespace support {

// A fresh private folder under $TMPDIR (or /tmp), removed with everything in it on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, without a trailing "/".
  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string file(const std::string& relative) const;

  // Writes a file below the folder (making its parent folders) and returns its full path.
  std::string write(const std::string& relative, const std::string& contents) const;
  std::string read(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace support
