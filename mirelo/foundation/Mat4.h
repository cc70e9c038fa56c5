#pragma once

#include "mirelo/foundation/Quaternion.h"
#include "mirelo/foundation/Vec3.h"
#include "mirelo/foundation/Vec4.h"

namespace mirelo {

// A 4x4 float matrix in column-major order: element index = column x 4 + row, so elements 12, 13 and 14
// hold the translation. Vectors are columns multiplied on the right: (m x v).x = m0 v.x + m4 v.y + m8 v.z
// + m12 v.w. The static builders write every element of dst unless they say otherwise.
class Mat4 {
 public:
  float m[16];

  // The identity.
  constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
  // The sixteen elements in column-major order.
  constexpr Mat4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                 float m9, float m10, float m11, float m12, float m13, float m14, float m15)
      : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}

  // A view matrix looking from eye towards target, with up giving the vertical direction.
  static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
  static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                           float upX, float upY, float upZ, Mat4* dst);
  // A perspective projection; fieldOfView is the vertical angle in degrees. A field of view whose half is a
  // multiple of 90 degrees has no finite projection: dst is then left exactly as it was.
  static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst);
  static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                          float zFar, Mat4* dst);
  // The rotation matrix of q as given (q is not normalised first).
  static void createRotation(const Quaternion& q, Mat4* dst);
  static void createTranslation(float x, float y, float z, Mat4* dst);

  // Splits the matrix into scale, rotation and translation; any out-pointer may be null. Fails only when a
  // rotation is asked for and an axis has (nearly) zero length; the rotation is then left untouched.
  bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
  float determinant() const;
  bool getRotation(Quaternion* rotation) const;

  // Inverts in place; false, leaving the matrix unchanged, when it is singular.
  bool inverse();
  // An inverted copy, or an unchanged copy when the matrix is singular.
  Mat4 getInversed() const;

  // this = this x mat.
  void multiply(const Mat4& mat);
  // dst = m1 x m2; dst may be m1 or m2.
  static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);
  Mat4 operator*(const Mat4& mat) const;

  // this = this x the translation by (x, y, z).
  void translate(float x, float y, float z);
  void transpose();

  // dst = the x, y and z of this x (x, y, z, w).
  void transformVector(float x, float y, float z, float w, Vec3* dst) const;
  // vector = this x vector.
  void transformVector(Vec4* vector) const;
  // dst = this x vector.
  void transformVector(const Vec4& vector, Vec4* dst) const;

  static const Mat4 IDENTITY;
};

inline constexpr Mat4 Mat4::IDENTITY{};

}  // namespace mirelo
