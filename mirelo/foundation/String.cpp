/*
 * Provides printf-style formatting into std::string and into a reference-counted string object.
 * Both go through one work buffer of kMaxFormattedStringLength bytes that is allocated on each
 * call, and the factories return autoreleased objects, or null when allocation fails.
 */
#include "mirelo/foundation/String.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "mirelo/foundation/DataVisitor.h"

namespace mirelo {

namespace {

// Formats into a fresh work buffer; false when the buffer cannot be allocated.
bool formatInto(std::string& out, const char* format, va_list args) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kMaxFormattedStringLength]);
  if (!buffer) return false;
  int n = std::vsnprintf(buffer.get(), kMaxFormattedStringLength, format, args);
  // A negative result marks a formatting error and yields an empty string.
  if (n < 0) n = 0;
  // vsnprintf returns the full would-be length, so the copy is capped: a 200000-character result
  // keeps 102399 bytes.
  out.assign(buffer.get(), std::min(static_cast<std::size_t>(n), kMaxFormattedStringLength - 1));
  return true;
}

}  // namespace

std::string formatString(const char* format, ...) {
  std::string out;
  va_list args;
  va_start(args, format);
  // A failed buffer allocation leaves out empty, so this then returns an empty string.
  formatInto(out, format, args);
  va_end(args);
  return out;
}

__String* __String::create(const std::string& text) {
  auto* s = new (std::nothrow) __String(text);
  if (s) s->autorelease();
  return s;
}

__String* __String::createWithFormat(const char* format, ...) {
  auto* s = new (std::nothrow) __String();
  if (!s) return nullptr;
  va_list args;
  va_start(args, format);
  const bool ok = formatInto(s->string_, format, args);
  va_end(args);
  // On failure the object is freed directly, because no autorelease pool holds it yet.
  if (!ok) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

bool __String::initWithFormat(const char* format, ...) {
  // Format into a separate string first: the arguments may point into this object's own text.
  std::string formatted;
  va_list args;
  va_start(args, format);
  const bool ok = formatInto(formatted, format, args);
  va_end(args);
  string_.swap(formatted);
  return ok;
}

bool __String::isEqual(const Ref* other) const {
  // dynamic_cast gives null for a null other or for any other type, and either compares unequal.
  const auto* s = dynamic_cast<const __String*>(other);
  return s && s->string_ == string_;
}

void __String::acceptVisitor(DataVisitor& visitor) const {
  visitor.visit(this);
}

__String* __String::clone() const {
  return create(string_);
}

}  // namespace mirelo
