#pragma once

#include <utility>

#include "mirelo/foundation/Ref.h"

namespace pelvarin {

// Holds a reference on an engine object for as long as it lives, so that a delayed callback can still
// look at the object it was made for after the scene has let go of it.
template <class T>
class Retained {
 public:
  Retained() = default;
  explicit Retained(T* object) : object_(object) { mirelo::safeRetain(object_); }
  Retained(const Retained& other) : object_(other.object_) { mirelo::safeRetain(object_); }
  Retained(Retained&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Retained& operator=(Retained other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Retained() { mirelo::safeRelease(object_); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace pelvarin
