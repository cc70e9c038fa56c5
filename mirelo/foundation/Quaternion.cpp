/*
 * Fills a quaternion with a matrix's rotation by handing the work to Mat4::getRotation.
 */
#include "mirelo/foundation/Quaternion.h"

#include "mirelo/foundation/Mat4.h"

namespace mirelo {

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst) {
  m.getRotation(dst);
}

}  // namespace mirelo
