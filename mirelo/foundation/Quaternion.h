#pragma once

namespace mirelo {

class Mat4;

// A rotation as a quaternion (x, y, z, w); the default is the identity rotation.
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

  // The rotation part of m (Mat4::getRotation); dst is left alone when m has a zero-length axis.
  static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);
};

}  // namespace mirelo
