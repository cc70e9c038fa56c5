#pragma once

#include <string>

namespace mirelo {

// Something that shows a text.
class LabelProtocol {
 public:
  virtual ~LabelProtocol() = default;
  virtual void setString(const std::string& text) = 0;
  virtual const std::string& getString() const = 0;
};

}  // namespace mirelo
