/*
 * Creates a unique folder with mkdtemp and removes its whole tree on destruction with nftw. file,
 * write and read all resolve their paths relative to it.
 */
#include "tests/support/TempFolder.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace support {

namespace {

// With FTW_DEPTH, nftw visits children before their folder, so each folder is already empty when
// remove reaches it.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  return ::remove(path);
}

// Creates every prefix that ends just before a '/'; for example, "/t/a/b/f" makes "/t", "/t/a" and
// "/t/a/b". mkdir errors, such as a folder that already exists, are ignored.
void makeParents(const std::string& path) {
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    ::mkdir(path.substr(0, pos).c_str(), 0700);
  }
}

}  // namespace

TempFolder::TempFolder() {
  const char* base = ::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  std::string templ = std::string(base && *base ? base : "/tmp") + "/mirelo-test-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so templ then holds the real path.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempFolder::~TempFolder() {
  ::nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempFolder::file(const std::string& relative) const {
  return path_ + "/" + relative;
}

std::string TempFolder::write(const std::string& relative, const std::string& contents) const {
  std::string full = file(relative);
  makeParents(full);
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // One check after the write catches both a failed open and a failed write.
  if (!out) throw std::runtime_error("cannot write " + full);
  return full;
}

std::string TempFolder::read(const std::string& relative) const {
  // A missing file gives an empty string, not an error.
  std::ifstream in(file(relative), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace support
