#pragma once

namespace mirelo {

class __String;

// Receives data objects that hand themselves over through acceptVisitor.
class DataVisitor {
 public:
  virtual ~DataVisitor() = default;
  virtual void visit(const __String* value) = 0;
};

}  // namespace mirelo
