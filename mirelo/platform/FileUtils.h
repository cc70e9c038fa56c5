#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "mirelo/foundation/ByteBuffer.h"
#include "mirelo/foundation/Value.h"

namespace mirelo {

// The engine's file service: turns relative resource names into full paths in the application bundle
// (through search paths, resolution folders and filename aliases, with a cache), reads whole files and
// zip entries, reads and writes property lists as Value trees, and offers a writable folder and plain
// file operations. One process-wide instance, created on first use; the platform supplies the concrete
// class.
class FileUtils {
 public:
  static FileUtils* getInstance();
  static void destroyInstance();

  virtual ~FileUtils();

  virtual void clearPathCache();
  // Names resolved so far and the full paths they resolved to.
  const std::unordered_map<std::string, std::string>& getPathCache() const { return pathCache_; }

  // Whole-file reads of a resolved name. Text stops at the first NUL byte. Anything that is not a
  // whole regular file (missing, a directory, a read that stops early) gives "" or an empty buffer.
  virtual std::string readTextFile(const std::string& name);
  virtual ByteBuffer readBinaryFile(const std::string& name);
  // A malloc'd block the caller frees, with its size; null and size 0 on failure.
  virtual unsigned char* readFileBytes(const std::string& name, const char* mode, int64_t* size);
  // One entry of a zip archive, checked against its stored size and CRC; null and size 0 on failure.
  virtual unsigned char* readZipEntry(const std::string& zipPath, const std::string& entryName,
                                      int64_t* size);

  // The full path of a resource name, or "" when it is not found. Absolute names come back unchanged.
  virtual std::string resolvePath(const std::string& name);

  virtual void loadFilenameAliases(const std::string& name);
  virtual void setFilenameAliases(const ValueMap& aliases);
  // name (after aliasing) in the folder of relativeFile. name usually comes from inside a data file, so
  // one that is absolute or climbs out with ".." gives "".
  virtual std::string resolveRelativeTo(const std::string& name, const std::string& relativeFile);

  virtual void setResolutionFolders(const std::vector<std::string>& folders);
  virtual void addResolutionFolder(const std::string& folder, bool front = false);
  virtual const std::vector<std::string>& getResolutionFolders() const;
  virtual void setSearchPaths(const std::vector<std::string>& paths);
  virtual const std::vector<std::string>& getSearchPaths() const;

  virtual std::string getWritablePath() const = 0;
  virtual void setWritablePath(const std::string& path);

  virtual void setWarnOnMissingFile(bool warn);
  virtual bool getWarnOnMissingFile() const;

  virtual ValueMap readPlistDictionary(const std::string& name);
  virtual ValueMap parsePlistDictionary(const char* bytes, int64_t size);
  virtual bool writePlistDictionary(const ValueMap& dict, const std::string& path);
  virtual ValueVector readPlistArray(const std::string& name);

  virtual bool fileExists(const std::string& name);
  virtual bool isAbsolutePath(const std::string& path) const;
  virtual bool directoryExists(const std::string& name);
  virtual bool createDirectory(const std::string& path);
  virtual bool removeDirectory(const std::string& path);
  virtual bool removeFile(const std::string& path);
  virtual bool renameFile(const std::string& directory, const std::string& oldName,
                          const std::string& newName);
  virtual int64_t getFileSize(const std::string& name);

  // True for a name that may come from a data file: non-empty, relative, and with no ".." component,
  // so it stays inside the folder it is looked up in.
  static bool isSafeResourceName(const std::string& name);

 protected:
  FileUtils();

  virtual bool init();
  virtual std::string applyFilenameAlias(const std::string& name) const;
  virtual bool fileExistsAt(const std::string& path) const = 0;
  virtual bool directoryExistsAt(const std::string& path) const;
  virtual std::string composeCandidatePath(const std::string& name, const std::string& resolutionFolder,
                                           const std::string& searchPath);
  virtual std::string locateInDirectory(const std::string& directory, const std::string& file);
  virtual std::string findFullPath(const std::string& name);

  ValueMap filenameAliases_;
  std::vector<std::string> resolutionFolders_;
  std::vector<std::string> searchRoots_;
  std::string defaultRoot_;
  std::unordered_map<std::string, std::string> pathCache_;
  std::string writableOverride_;

 private:
  ByteBuffer readFileIntoBuffer(const std::string& name, bool textMode);
};

}  // namespace mirelo
