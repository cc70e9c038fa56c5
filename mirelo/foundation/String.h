#pragma once

#include <string>

#include "mirelo/foundation/Clonable.h"
#include "mirelo/foundation/Ref.h"

namespace mirelo {

class DataVisitor;

// Size of the work buffer of the printf-style formatters, terminating NUL included: longer output is cut to
// one byte less.
inline constexpr std::size_t kMaxFormattedStringLength = 100 * 1024;

// printf-style formatting into a standard string; output beyond kMaxFormattedStringLength - 1 bytes is cut.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A reference-counted string of bytes.
class __String : public Ref, public Clonable {
 public:
  __String() = default;
  explicit __String(const std::string& text) : string_(text) {}
  ~__String() override = default;

  // A new autoreleased string holding a copy of text.
  static __String* create(const std::string& text);
  // A new autoreleased string formatted printf-style, or null when the formatting buffer cannot be had.
  static __String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // Replaces the text with the printf-style formatted one; false, with the text left empty, when the work
  // buffer cannot be allocated.
  bool initWithFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // The text, NUL-terminated; valid until the next change.
  const char* getCString() const { return string_.c_str(); }
  const std::string& getString() const { return string_; }
  std::size_t length() const { return string_.size(); }

  // True exactly when other is a __String with the same bytes.
  virtual bool isEqual(const Ref* other) const;
  virtual void acceptVisitor(DataVisitor& visitor) const;
  // A new autoreleased string with a copy of the text.
  __String* clone() const override;

 private:
  std::string string_;
};

}  // namespace mirelo
