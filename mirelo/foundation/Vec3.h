#pragma once

namespace mirelo {

// A 3D point or direction in float coordinates.
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

  Vec3& operator+=(const Vec3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  Vec3& operator-=(const Vec3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  void negate() {
    x = -x;
    y = -y;
    z = -z;
  }

  static float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // dst = a x b; dst may be a or b.
  static void cross(const Vec3& a, const Vec3& b, Vec3* dst);
  // dst = a - b; dst may be a or b.
  static void subtract(const Vec3& a, const Vec3& b, Vec3* dst);

  float length() const;
  // Scales to unit length in place; leaves vectors of squared length exactly 1 and vectors shorter than the
  // tiny tolerance unchanged.
  void normalize();
};

}  // namespace mirelo
