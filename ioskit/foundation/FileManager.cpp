#include "ioskit/foundation/FileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ioskit/Log.h"

namespace ioskit {

namespace {

bool statPath(const std::string& path, struct stat& st) {
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

std::string parentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool writeAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The name mkostemp makes from "<base>.XXXXXX": the base, a dot and six letters or digits.
bool isTemporaryName(const char* entry, const std::string& base) {
  const size_t length = std::strlen(entry);
  if (length != base.size() + 7 || base.compare(0, base.size(), entry, base.size()) != 0 ||
      entry[base.size()] != '.') {
    return false;
  }
  for (size_t i = base.size() + 1; i < length; ++i) {
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  }
  return true;
}

// A write killed between making its temporary file and renaming it leaves the temporary behind, and
// every such kill adds one. After a successful write of the same target they are removed. A writer holds
// a lock on its temporary for as long as it writes (the system drops it when the writer dies), so the
// temporary of a write still going on in another process is left alone.
void removeStaleTemporaries(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const int dirFd = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return;
  }
  while (dirent* entry = ::readdir(dir)) {
    if (!isTemporaryName(entry->d_name, base)) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

bool FileManager::fileExistsAtPath(const std::string& path) {
  struct stat st;
  return statPath(path, st);
}

bool FileManager::fileExistsAtPath(const std::string& path, bool& isDirectory) {
  struct stat st;
  isDirectory = false;
  if (!statPath(path, st)) return false;
  isDirectory = S_ISDIR(st.st_mode);
  return true;
}

bool FileManager::isRegularFile(const std::string& path) {
  struct stat st;
  return statPath(path, st) && S_ISREG(st.st_mode);
}

bool FileManager::isDirectory(const std::string& path) {
  struct stat st;
  return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool FileManager::createDirectoryAtPath(const std::string& path) {
  if (path.empty()) return false;
  if (isDirectory(path)) return true;
  // Make each prefix in turn; a component that exists already is fine only when it is a directory.
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    std::string prefix = path.substr(0, pos);
    if (prefix.empty() || prefix == "/") continue;
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      log("cannot create directory %s: %s", prefix.c_str(), std::strerror(errno));
      return false;
    }
  }
  if (!isDirectory(path)) {
    log("cannot create directory %s: something else is in the way", path.c_str());
    return false;
  }
  return true;
}

bool FileManager::contentsAtPath(const std::string& path, std::vector<uint8_t>& out, size_t maxSize) {
  out.clear();
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<uint64_t>(st.st_size) > maxSize) {
    ::close(fd);
    return false;
  }
  size_t size = static_cast<size_t>(st.st_size);
  out.resize(size);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, out.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (done != size) {
    log("short read of %s: %zu of %zu bytes", path.c_str(), done, size);
    out.clear();
    return false;
  }
  return true;
}

bool FileManager::writeAtomically(const std::string& path, const void* bytes, size_t size) {
  if (path.empty() || path.back() == '/') return false;
  std::string temp = path + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    log("cannot write %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  // Held until the descriptor closes, after the rename: marks the temporary as in use (see
  // removeStaleTemporaries).
  ::flock(fd, LOCK_EX | LOCK_NB);
  bool ok =
      ::fchmod(fd, 0644) == 0 && writeAll(fd, static_cast<const uint8_t*>(bytes), size) && ::fsync(fd) == 0;
  int savedErrno = errno;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  ::close(fd);
  if (!ok) {
    ::unlink(temp.c_str());
    log("cannot write %s: %s", path.c_str(), std::strerror(savedErrno));
    return false;
  }
  // The rename itself lives in the directory; flush it so the new name survives a power loss too.
  int dir = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  removeStaleTemporaries(path);
  return true;
}

namespace {

// Renames from onto to unless to exists. The kernel's no-replace rename makes the test and the rename one
// step; on a file system without it, the test comes first, which leaves only a race with another writer
// of the same name.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::string FileManager::moveAsideAsCorrupt(const std::string& path, unsigned maxCopies) {
  // Every damaged copy is kept: a file damaged again must not take the place of what the first copy holds.
  for (unsigned copy = 0; copy < maxCopies; ++copy) {
    std::string aside = path + kCorruptSuffix;
    if (copy > 0) aside += "." + std::to_string(copy);
    if (renameWithoutReplacing(path, aside)) return aside;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

}  // namespace ioskit
