#pragma once

namespace mirelo {

// Objects that can make a new object of their own kind with the same contents.
class Clonable {
 public:
  // The new object, autoreleased when it is reference counted; null when none could be made.
  virtual Clonable* clone() const = 0;
  virtual ~Clonable() = default;
};

}  // namespace mirelo
