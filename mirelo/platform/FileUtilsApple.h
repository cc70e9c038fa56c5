#pragma once

#include <optional>

#include "ioskit/foundation/Bundle.h"
#include "ioskit/foundation/PlistValue.h"
#include "mirelo/platform/FileUtils.h"

namespace mirelo {

// The file service over the platform: resources come from the application bundle, the writable folder
// is the user's Documents folder, and property lists are read and written by the platform.
class FileUtilsApple : public FileUtils {
 public:
  FileUtilsApple();
  ~FileUtilsApple() override;

  std::string getWritablePath() const override;

  ValueMap readPlistDictionary(const std::string& name) override;
  ValueMap parsePlistDictionary(const char* bytes, int64_t size) override;
  bool writePlistDictionary(const ValueMap& dict, const std::string& path) override;
  ValueVector readPlistArray(const std::string& name) override;

  // The conversions between platform property lists and Value trees. Dates, data and keyed-archive
  // ids have no Value kind and are left out; integers beyond 32 bits are clamped to the int range.
  // Bytes, integer-keyed maps and empty values have no property-list kind and are not written.
  static Value valueFromPlist(const ioskit::PlistValue& element);
  static ValueMap valueMapFromPlist(const ioskit::PlistValue& dictionary);
  static ValueVector valueVectorFromPlist(const ioskit::PlistValue& array);
  static std::optional<ioskit::PlistValue> plistFromValue(const Value& value);
  static ioskit::PlistValue plistFromValueMap(const ValueMap& map);

 protected:
  bool fileExistsAt(const std::string& path) const override;
  std::string locateInDirectory(const std::string& directory, const std::string& file) override;

 private:
  ioskit::Bundle bundle_;
};

}  // namespace mirelo
