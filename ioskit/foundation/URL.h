#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ioskit {

// An absolute URL: a scheme (a letter, then letters, digits, "+", "-" or "."), a colon and a non-empty
// rest (only "mailto:" may stand alone: a mail to nobody yet), with no spaces or control characters anywhere
// and at most kMaxLength bytes. Anything else is not a
// URL: withString answers nothing, as the platform's URL maker answers nil for a malformed string. Because
// the text starts with a letter it can never be taken for an option by a program it is handed to.
class URL {
 public:
  static std::optional<URL> withString(const std::string& text);

  const std::string& absoluteString() const { return text_; }
  // The scheme, in lower case.
  std::string scheme() const;

  // Percent-encodes everything but the unreserved characters (letters, digits, "-", ".", "_", "~"), so that
  // any text can stand as one component of a URL (a query value, an address).
  static std::string percentEncode(std::string_view text);

  static constexpr size_t kMaxLength = 8192;

 private:
  explicit URL(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace ioskit
