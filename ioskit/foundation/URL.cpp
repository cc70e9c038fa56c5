/*
 * Checks whether text can be an absolute URL and percent-encodes text for use inside one.
 * withString rejects a bad length or scheme, then any space or control byte, and only then builds
 * the URL.
 */
#include "ioskit/foundation/URL.h"

#include <cctype>

namespace ioskit {

std::optional<URL> URL::withString(const std::string& text) {
  const size_t colon = text.find(':');
  // A colon at index 0 means an empty scheme. The length check is made before any character is
  // examined.
  if (colon == std::string::npos || colon == 0 || text.size() > kMaxLength) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
  for (size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  // This pass covers the whole text, scheme included. Bytes of 0x80 and above pass, so UTF-8 text
  // is accepted.
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return std::nullopt;
  }
  URL url(text);
  // "http:" is rejected, while "mailto:" and "MAILTO:" pass, because scheme() lower-cases.
  if (colon + 1 == text.size() && url.scheme() != "mailto") return std::nullopt;
  return url;
}

std::string URL::scheme() const {
  std::string scheme = text_.substr(0, text_.find(':'));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

std::string URL::percentEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      // The high nibble comes first. A space (0x20) becomes "%20", and the UTF-8 byte 0xC3 becomes
      // "%C3".
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

}  // namespace ioskit
