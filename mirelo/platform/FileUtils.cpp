/*
 * Finds, reads and manages the game's resource files on the device. A relative resource name is
 * first mapped through the filename alias table, then tried under each search root and, within it,
 * each resolution folder; the first existing file is remembered in a path cache that setting
 * aliases, search roots or resolution folders clears. Reads go through readWholeFile into malloc'd
 * blocks that are either handed to a ByteBuffer or returned to the caller. Zip entries are read
 * with minizip only after their claimed sizes are checked against the archive. A single
 * FileUtilsApple, made on first use by getInstance, is shared through a file-level pointer, and
 * folders are created and removed with POSIX calls.
 */
#include "mirelo/platform/FileUtils.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "mirelo/foundation/Log.h"
#include "mirelo/platform/FileUtilsApple.h"

namespace mirelo {

namespace {

// The instance getInstance hands out; destroyInstance deletes it and sets this back to null.
FileUtils* sharedFileUtils = nullptr;
// Kept at file level rather than in the object, so the setting outlives destroyInstance and a new
// instance keeps whatever was last set.
bool warnOnMissingFile = true;

// Deflate cannot expand data by more than about 1032 to 1; a larger claim in an archive is a lie that
// would have us allocate for data that is not there.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Opens path with mode and reads the whole regular file into a malloc'd block with `extra` spare bytes
// after the data. Null on any failure: not openable, not a regular file, size unknown, short read.
unsigned char* readWholeFile(const std::string& path, const char* mode, size_t extra, size_t* count) {
  *count = 0;
  // The mode comes from the caller; readFileBytes passes its own mode through unchanged.
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (!file) return nullptr;
  struct stat st;
  long length = -1;
  // On Linux a directory opens like a file; only a regular file has a size worth trusting.
  if (::fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && std::fseek(file, 0, SEEK_END) == 0) {
    // ftell at the end gives the byte count; length stays -1 when fstat fails, the file is not
    // regular or the seek fails.
    length = std::ftell(file);
  }
  // The last test keeps size + extra + 1 from wrapping: with extra 1 the length may be at most
  // SIZE_MAX - 2, so the malloc below can hold the data plus its spare bytes.
  if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0 ||
      static_cast<unsigned long>(length) > std::numeric_limits<size_t>::max() - extra - 1) {
    std::fclose(file);
    return nullptr;
  }
  auto size = static_cast<size_t>(length);
  // One byte beyond extra is always reserved, so even an empty file gets a non-null block.
  auto* block = static_cast<unsigned char*>(std::malloc(size + extra + 1));
  if (!block) {
    logMessage("Out of memory reading %s (%zu bytes)", path.c_str(), size);
    std::fclose(file);
    return nullptr;
  }
  // Fewer bytes than counted above, or a stream error, frees the block and answers null.
  size_t got = std::fread(block, 1, size, file);
  bool failed = got != size || std::ferror(file);
  std::fclose(file);
  if (failed) {
    logMessage("Short read of %s: %zu of %zu bytes", path.c_str(), got, size);
    std::free(block);
    return nullptr;
  }
  *count = size;
  // The caller owns the block and frees it with std::free.
  return block;
}

// Both slash kinds count, so createDirectory also splits paths written with backslashes.
bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// Called by nftw for each entry; a nonzero result stops the walk and makes nftw fail.
int removeTreeEntry(const char* path, const struct stat*, int, struct FTW*) {
  int result = std::remove(path);
  if (result != 0) logMessage("Fail to remove: %s ", path);
  return result;
}

// True only for a whole ".." component: "a/../b" and ".." match, while "a..b", "..." and "..x" do
// not.
bool hasParentComponent(const std::string& name) {
  size_t start = 0;
  // The <= lets the last component after the final slash be checked: for "a/.." the second pass
  // has start 2 and end 4.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (end - start == 2 && name.compare(start, 2, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

// Makes the FileUtilsApple on first use; after a failed allocation or a failed init the pointer
// stays null, and the next call tries again.
FileUtils* FileUtils::getInstance() {
  if (!sharedFileUtils) {
    sharedFileUtils = new (std::nothrow) FileUtilsApple();
    if (sharedFileUtils && !sharedFileUtils->init()) {
      delete sharedFileUtils;
      sharedFileUtils = nullptr;
    }
  }
  return sharedFileUtils;
}

void FileUtils::destroyInstance() {
  delete sharedFileUtils;
  sharedFileUtils = nullptr;
}

FileUtils::FileUtils() = default;
FileUtils::~FileUtils() = default;

// The default root and an empty resolution folder make the starting search a single try directly
// under the default root.
bool FileUtils::init() {
  searchRoots_.push_back(defaultRoot_);
  resolutionFolders_.push_back("");
  return true;
}

// Rejects empty names, absolute paths and any ".." component; resolveRelativeTo applies it to the
// aliased name.
bool FileUtils::isSafeResourceName(const std::string& name) {
  return !name.empty() && name[0] != '/' && !hasParentComponent(name);
}

void FileUtils::clearPathCache() {
  pathCache_.clear();
}

ByteBuffer FileUtils::readFileIntoBuffer(const std::string& name, bool textMode) {
  ByteBuffer buffer;
  if (name.empty()) return buffer;
  std::string path = resolvePath(name);
  if (path.empty()) return buffer;
  size_t count = 0;
  // Text mode asks for one spare byte so the text can be NUL-terminated in place.
  unsigned char* block = readWholeFile(path, textMode ? "rt" : "rb", textMode ? 1 : 0, &count);
  if (!block) return buffer;
  // An empty file answers the same null buffer as a missing one.
  if (count == 0) {
    std::free(block);
    return buffer;
  }
  // The byte at count lies inside the block, because readWholeFile reserved extra + 1 spare bytes.
  if (textMode) block[count] = '\0';
  // The size given excludes the terminator, so getSize counts only the file's bytes.
  buffer.fastSet(block, static_cast<int64_t>(count));
  return buffer;
}

std::string FileUtils::readTextFile(const std::string& name) {
  ByteBuffer buffer = readFileIntoBuffer(name, true);
  if (buffer.isNull()) return "";
  const char* text = reinterpret_cast<const char*>(buffer.getBytes());
  // strnlen stops at the first NUL, so a file holding a zero byte comes back cut short there.
  return std::string(text, ::strnlen(text, static_cast<size_t>(buffer.getSize())));
}

ByteBuffer FileUtils::readBinaryFile(const std::string& name) {
  return readFileIntoBuffer(name, false);
}

// *size is zeroed first so it reads 0 on every failure; the caller frees the returned block with
// std::free.
unsigned char* FileUtils::readFileBytes(const std::string& name, const char* mode, int64_t* size) {
  if (size) *size = 0;
  if (name.empty() || !mode) return nullptr;
  std::string path = resolvePath(name);
  if (path.empty()) return nullptr;
  size_t count = 0;
  unsigned char* block = readWholeFile(path, mode, 0, &count);
  if (block && size) *size = static_cast<int64_t>(count);
  return block;
}

// Answers a malloc'd copy of one zip entry, read with minizip's unz calls; null with *size 0 on
// any failure.
unsigned char* FileUtils::readZipEntry(const std::string& zipPath, const std::string& entryName,
                                       int64_t* size) {
  if (size) *size = 0;
  if (zipPath.empty()) return nullptr;
  struct stat st;
  // Only a regular file is opened, and its st_size serves below as the ceiling for the entry's
  // compressed size.
  if (::stat(zipPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  unzFile zip = unzOpen64(zipPath.c_str());
  if (!zip) {
    logMessage("Not a zip archive: %s", zipPath.c_str());
    return nullptr;
  }
  unz_file_info64 info;
  char nameBuffer[260];
  // The 1 asks minizip for a case-sensitive name match; the name buffer only receives the stored
  // name.
  if (unzLocateFile(zip, entryName.c_str(), 1) != UNZ_OK ||
      unzGetCurrentFileInfo64(zip, &info, nameBuffer, sizeof nameBuffer, nullptr, 0, nullptr, 0) != UNZ_OK) {
    unzClose(zip);
    return nullptr;
  }
  // The sizes come from the archive; hold them against the archive itself before allocating.
  const auto archiveSize = static_cast<uint64_t>(st.st_size);
  // Flag bit 0 marks an encrypted entry, which is refused. Stored entries (method 0) must claim
  // equal sizes, and deflated ones at most 1032 times their compressed size plus 64: a 1000-byte
  // deflated entry may claim up to 1,032,064 bytes. Any other method is refused.
  bool plausible = info.compressed_size <= archiveSize && (info.flag & 1) == 0 &&
                   ((info.compression_method == 0 && info.uncompressed_size == info.compressed_size) ||
                    (info.compression_method == Z_DEFLATED &&
                     info.uncompressed_size <= info.compressed_size * kMaxDeflateRatio + 64));
  // The size_t test matters where size_t is 32 bits and a 64-bit claim would not fit.
  if (!plausible || info.uncompressed_size >= std::numeric_limits<size_t>::max()) {
    logMessage("Zip entry %s in %s has an unsupported or impossible size or method", entryName.c_str(),
               zipPath.c_str());
    unzClose(zip);
    return nullptr;
  }
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    unzClose(zip);
    return nullptr;
  }
  const auto expected = static_cast<size_t>(info.uncompressed_size);
  // An empty entry still gets a one-byte block, so success answers non-null.
  auto* block = static_cast<unsigned char*>(std::malloc(expected > 0 ? expected : 1));
  size_t done = 0;
  bool readFailed = block == nullptr;
  while (!readFailed && done < expected) {
    // Chunks are capped at 1 << 30 bytes because unzReadCurrentFile takes an unsigned count and
    // returns an int.
    unsigned chunk = static_cast<unsigned>(std::min<size_t>(expected - done, 1u << 30));
    int got = unzReadCurrentFile(zip, block + done, chunk);
    // Zero means the data ended before the claimed size, and a negative value means an error;
    // either fails the read.
    if (got <= 0) {
      readFailed = true;
      break;
    }
    done += static_cast<size_t>(got);
  }
  // Closing the entry after all of it was read compares the CRC.
  int closeResult = unzCloseCurrentFile(zip);
  unzClose(zip);
  // A read failure, a wrong total or a failed close frees the block; the log tells a CRC mismatch
  // from other errors.
  if (readFailed || done != expected || closeResult != UNZ_OK) {
    logMessage("Zip entry %s in %s is corrupt (%zu of %zu bytes, %s)", entryName.c_str(), zipPath.c_str(),
               done, expected, closeResult == UNZ_CRCERROR ? "CRC mismatch" : "read error");
    std::free(block);
    return nullptr;
  }
  // The caller owns the block and frees it with std::free.
  if (size) *size = static_cast<int64_t>(expected);
  return block;
}

// Absolute names come back unchecked. The cache is keyed by the name as asked, before aliasing,
// which is why setFilenameAliases clears it.
std::string FileUtils::resolvePath(const std::string& name) {
  if (name.empty()) return "";
  if (isAbsolutePath(name)) return name;
  auto cached = pathCache_.find(name);
  if (cached != pathCache_.end()) return cached->second;
  std::string aliased = applyFilenameAlias(name);
  // A relative name that climbs out with ".." could reach any file next to the bundle or the
  // application's folders; resource names never need it.
  if (hasParentComponent(aliased) || isAbsolutePath(aliased)) {
    logMessage("Refusing resource name outside the application's folders: %s", aliased.c_str());
    return "";
  }
  // Roots form the outer loop, so every resolution folder of the first root is tried before the
  // second root: with roots "/r1/" and "/r2/" and folders "hd/" and "", the order is r1 with hd,
  // r1 plain, r2 with hd, r2 plain.
  for (const auto& searchPath : searchRoots_) {
    for (const auto& folder : resolutionFolders_) {
      std::string full = composeCandidatePath(aliased, folder, searchPath);
      if (!full.empty()) {
        // Only hits are cached; a miss is searched again on the next call.
        pathCache_[name] = full;
        return full;
      }
    }
  }
  (void)getWarnOnMissingFile();
  return "";
}

// Expects a plist whose "metadata" map has version 1 and whose "filenames" map holds the aliases;
// any deviation logs and leaves the current aliases as they were. With the base
// readPlistDictionary, which answers an empty map, it stops at the empty check.
void FileUtils::loadFilenameAliases(const std::string& name) {
  std::string path = resolvePath(name);
  if (path.empty()) return;
  ValueMap dict = readPlistDictionary(path);
  if (dict.empty()) return;
  auto metadata = dict.find("metadata");
  if (metadata == dict.end() || metadata->second.getType() != ValueType::Map) {
    logMessage("Filename lookup %s has no metadata dictionary", path.c_str());
    return;
  }
  const ValueMap& meta = metadata->second.asValueMap();
  auto version = meta.find("version");
  if (version == meta.end() || version->second.asInt() != 1) {
    logMessage("Filename lookup %s has an unsupported version", path.c_str());
    return;
  }
  auto filenames = dict.find("filenames");
  if (filenames == dict.end() || filenames->second.getType() != ValueType::Map) {
    logMessage("Filename lookup %s has no filenames dictionary", path.c_str());
    return;
  }
  setFilenameAliases(filenames->second.asValueMap());
}

// Cached paths were found through the old aliases, so the cache is cleared first; passing the
// table itself clears the cache but skips the self-copy.
void FileUtils::setFilenameAliases(const ValueMap& aliases) {
  pathCache_.clear();
  if (&aliases == &filenameAliases_) return;
  filenameAliases_ = aliases;
}

// Joins the aliased name to the folder of relativeFile: "scenes/level.json" and "bg.png" give
// "scenes/bg.png". The result is not looked up under the search roots.
std::string FileUtils::resolveRelativeTo(const std::string& name, const std::string& relativeFile) {
  std::string aliased = applyFilenameAlias(name);
  if (!isSafeResourceName(aliased)) {
    logMessage("Refusing file name that leaves its folder: %s", aliased.c_str());
    return "";
  }
  size_t slash = relativeFile.find_last_of('/');
  std::string directory = slash == std::string::npos ? "" : relativeFile.substr(0, slash + 1);
  return directory + aliased;
}

// Each non-empty folder gets a trailing slash, and an empty entry is added last if none was given:
// ["hd"] becomes ["hd/", ""], so the search falls back to no folder.
void FileUtils::setResolutionFolders(const std::vector<std::string>& folders) {
  pathCache_.clear();
  resolutionFolders_.clear();
  bool hasEmpty = false;
  for (const auto& folder : folders) {
    if (folder.empty()) {
      hasEmpty = true;
      resolutionFolders_.push_back(folder);
    } else {
      resolutionFolders_.push_back(folder.back() == '/' ? folder : folder + "/");
    }
  }
  if (!hasEmpty) resolutionFolders_.push_back("");
}

// Adds a trailing slash as setResolutionFolders does; front puts the folder ahead of all others so
// it is tried first.
void FileUtils::addResolutionFolder(const std::string& folder, bool front) {
  std::string entry = folder;
  if (!entry.empty() && entry.back() != '/') entry += '/';
  if (front) {
    resolutionFolders_.insert(resolutionFolders_.begin(), entry);
  } else {
    resolutionFolders_.push_back(entry);
  }
}

const std::vector<std::string>& FileUtils::getResolutionFolders() const {
  return resolutionFolders_;
}

// Relative entries go under the default root, and every entry gets a trailing slash; the default
// root is added last unless listed. With default root "/app/", ["dlc", "/tmp/x"] becomes
// ["/app/dlc/", "/tmp/x/", "/app/"].
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  pathCache_.clear();
  searchRoots_.clear();
  bool hasDefault = false;
  for (const auto& path : paths) {
    std::string entry = isAbsolutePath(path) ? path : defaultRoot_ + path;
    if (!entry.empty() && entry.back() != '/') entry += '/';
    if (entry == defaultRoot_) hasDefault = true;
    searchRoots_.push_back(entry);
  }
  if (!hasDefault) searchRoots_.push_back(defaultRoot_);
}

const std::vector<std::string>& FileUtils::getSearchPaths() const {
  return searchRoots_;
}

void FileUtils::setWritablePath(const std::string& path) {
  writableOverride_ = path;
}

// Writes the file-level flag, so it applies to any instance.
void FileUtils::setWarnOnMissingFile(bool warn) {
  warnOnMissingFile = warn;
}
bool FileUtils::getWarnOnMissingFile() const {
  return warnOnMissingFile;
}

// The base reads no plist and answers an empty map; the plist methods below likewise answer empty
// or false.
ValueMap FileUtils::readPlistDictionary(const std::string&) {
  return ValueMap();
}
ValueMap FileUtils::parsePlistDictionary(const char*, int64_t) {
  return ValueMap();
}
bool FileUtils::writePlistDictionary(const ValueMap&, const std::string&) {
  return false;
}
ValueVector FileUtils::readPlistArray(const std::string&) {
  return ValueVector();
}

// A relative name exists only when findFullPath finds it under the search roots and resolution
// folders.
bool FileUtils::fileExists(const std::string& name) {
  if (isAbsolutePath(name)) return fileExistsAt(name);
  return !findFullPath(name).empty();
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
  return !path.empty() && path[0] == '/';
}

// No alias is applied here; hits are cached in pathCache_, the same map resolvePath uses, under
// the name as asked.
bool FileUtils::directoryExists(const std::string& name) {
  if (isAbsolutePath(name)) return directoryExistsAt(name);
  auto cached = pathCache_.find(name);
  if (cached != pathCache_.end()) return directoryExistsAt(cached->second);
  if (name.empty() || hasParentComponent(name)) return false;
  for (const auto& searchPath : searchRoots_) {
    for (const auto& folder : resolutionFolders_) {
      std::string candidate = searchPath + name + folder;
      if (directoryExistsAt(candidate)) {
        pathCache_[name] = candidate;
        return true;
      }
    }
  }
  return false;
}

bool FileUtils::createDirectory(const std::string& path) {
  if (path.empty()) return false;
  // An existing folder, including a relative name found under a search root, answers true at once.
  if (directoryExists(path)) return true;
  // Cut after every separator, keeping it with its component; skip empty components.
  std::vector<std::string> components;
  size_t start = 0;
  // "/a/b/c" splits into "a/", "b/" and "c"; with the leading "/" kept in prefix, the folders
  // tried are "/a/", "/a/b/" and "/a/b/c". Doubled slashes give no empty component.
  for (size_t i = 0; i < path.size(); ++i) {
    if (isSeparator(path[i])) {
      if (i > start) components.push_back(path.substr(start, i - start + 1));
      start = i + 1;
    }
  }
  if (start < path.size()) components.push_back(path.substr(start));
  std::string prefix = isSeparator(path[0]) ? std::string(1, path[0]) : std::string();
  for (const auto& component : components) {
    prefix += component;
    // Steps that already exist are skipped; mkdir's 0777 is narrowed by the process umask.
    if (DIR* dir = ::opendir(prefix.c_str())) {
      ::closedir(dir);
      continue;
    }
    if (::mkdir(prefix.c_str(), 0777) != 0) {
      // Something already there is fine only when it is a directory; a file in the way is a failure.
      if (errno != EEXIST || !directoryExistsAt(prefix)) return false;
    }
  }
  // The final check confirms the whole path is a folder, whatever the loop did.
  return directoryExistsAt(path);
}

// Requires a trailing slash. FTW_DEPTH visits a folder's contents before the folder, and FTW_PHYS
// removes symbolic links instead of following them; 64 caps the descriptors nftw holds open.
bool FileUtils::removeDirectory(const std::string& path) {
  if (path.empty() || path.back() != '/') return false;
  return ::nftw(path.c_str(), removeTreeEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& path) {
  return std::remove(path.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& directory, const std::string& oldName,
                           const std::string& newName) {
  // Both names are joined to directory as given, so directory needs its own trailing slash.
  return std::rename((directory + oldName).c_str(), (directory + newName).c_str()) == 0;
}

// A relative name that is not found answers 0, and a path stat cannot read answers -1.
int64_t FileUtils::getFileSize(const std::string& name) {
  std::string path = name;
  if (!isAbsolutePath(name)) {
    path = findFullPath(name);
    if (path.empty()) return 0;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// Exact lookup: a name changes only when it is a key in the alias table.
std::string FileUtils::applyFilenameAlias(const std::string& name) const {
  auto it = filenameAliases_.find(name);
  return it == filenameAliases_.end() ? name : it->second.asString();
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool FileUtils::directoryExistsAt(const std::string& path) const {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The resolution folder sits between the name's own directory and its file: "ui/button.png" with
// root "/r/" and folder "hd/" is tried as "/r/ui/hd/button.png".
std::string FileUtils::composeCandidatePath(const std::string& name, const std::string& resolutionFolder,
                                            const std::string& searchPath) {
  size_t slash = name.find_last_of('/');
  std::string directoryPart = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  return locateInDirectory(searchPath + directoryPart + resolutionFolder, file);
}

// Answers the joined path only when fileExistsAt accepts it; otherwise empty.
std::string FileUtils::locateInDirectory(const std::string& directory, const std::string& file) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += file;
  return fileExistsAt(path) ? path : "";
}

// Absolute names come back without an existence check. A relative one counts as found only when
// resolvePath answers something other than the name itself.
std::string FileUtils::findFullPath(const std::string& name) {
  if (isAbsolutePath(name)) return name;
  std::string resolved = resolvePath(name);
  return resolved == name ? "" : resolved;
}

}  // namespace mirelo
