/*
 * Implements Mat4 on its column-major float[16]. Products, transposes, translations and vector
 * transforms go through MatrixKernels. determinant and inverse share the Minors helper, so the
 * adjugate is built from the same twelve 2x2 minors the determinant uses. decompose reads
 * translation from elements 12 to 14, scale from the lengths of the first three columns, and
 * rotation from those columns once they are normalised.
 */
#include "mirelo/foundation/Mat4.h"

#include <cmath>
#include <cstring>

#include "mirelo/foundation/MathTolerance.h"
#include "mirelo/foundation/MatrixKernels.h"

namespace mirelo {

namespace {

// The twelve 2x2 minors that both the determinant and the adjugate are built from, read with the storage
// taken row by row (b[r][c] = m[r * 4 + c]). That reading is the transpose of the matrix, which has the same
// determinant, and the adjugate it gives is stored transposed again: so it lands in column-major order.
struct Minors {
  // The s values are minors of elements 0 to 7, the first two columns. The c values are minors of
  // elements 8 to 15, the last two.
  float s0, s1, s2, s3, s4, s5;
  float c0, c1, c2, c3, c4, c5;

  explicit Minors(const float* m)
      : s0(m[0] * m[5] - m[4] * m[1]),
        s1(m[0] * m[6] - m[4] * m[2]),
        s2(m[0] * m[7] - m[4] * m[3]),
        s3(m[1] * m[6] - m[5] * m[2]),
        s4(m[1] * m[7] - m[5] * m[3]),
        s5(m[2] * m[7] - m[6] * m[3]),
        c0(m[8] * m[13] - m[12] * m[9]),
        c1(m[8] * m[14] - m[12] * m[10]),
        c2(m[8] * m[15] - m[12] * m[11]),
        c3(m[9] * m[14] - m[13] * m[10]),
        c4(m[9] * m[15] - m[13] * m[11]),
        c5(m[10] * m[15] - m[14] * m[11]) {}

  // This is the expansion by complementary minors, with each s paired with the c built from the
  // other two rows. For the identity only s0 and c5 are non-zero, each 1, so the result is 1.
  float determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

}  // namespace

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst) {
  Vec3 upAxis(up);
  upAxis.normalize();

  Vec3 zaxis;
  Vec3::subtract(eye, target, &zaxis);
  // z points from target to eye, so the camera looks down its own -z.
  zaxis.normalize();

  Vec3 xaxis;
  Vec3::cross(upAxis, zaxis, &xaxis);
  xaxis.normalize();

  Vec3 yaxis;
  // y is recomputed from z and x, so the three axes are orthogonal even when up was not
  // perpendicular to the view direction.
  Vec3::cross(zaxis, xaxis, &yaxis);
  yaxis.normalize();

  *dst = Mat4(xaxis.x, yaxis.x, zaxis.x, 0.0f,  //
              xaxis.y, yaxis.y, zaxis.y, 0.0f,  //
              xaxis.z, yaxis.z, zaxis.z, 0.0f,  //
              -Vec3::dot(xaxis, eye), -Vec3::dot(yaxis, eye), -Vec3::dot(zaxis, eye), 1.0f);
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                        float upX, float upY, float upZ, Mat4* dst) {
  createLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ), dst);
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst) {
  // Converts degrees to radians and halves the angle: 60 degrees gives a theta of about 0.5236.
  const double theta = fieldOfView * 0.017453292f * 0.5f;
  // tan has a pole at every odd multiple of 90 degrees and is zero at the even ones; either way no finite
  // projection exists, so the caller's matrix stays as it was.
  if (std::fabs(std::fmod(theta, static_cast<double>(1.5707963705062866f))) < static_cast<double>(1e-6f)) {
    return;
  }
  const float k = 1.0f / (zFar - zNear);
  // f is the cotangent of the half angle: for 60 degrees it is about 1.732.
  const float f = 1.0f / static_cast<float>(std::tan(theta));

  std::memset(dst->m, 0, sizeof dst->m);
  dst->m[0] = f * (1.0f / aspectRatio);
  dst->m[5] = f;
  dst->m[10] = -(zNear + zFar) * k;
  // Puts -z into w, so the perspective divide shrinks distant points.
  dst->m[11] = -1.0f;
  // With near 1 and far 100, m10 is about -1.0202 and m14 about -2.0202. A point at z = -1 then
  // maps to -1 after the divide, and one at z = -100 maps to 1.
  dst->m[14] = zFar * -2.0f * zNear * k;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                       float zFar, Mat4* dst) {
  std::memset(dst->m, 0, sizeof dst->m);
  dst->m[0] = 2.0f / (right - left);
  dst->m[5] = 2.0f / (top - bottom);
  dst->m[10] = 2.0f / (zNear - zFar);
  // Maps left to -1 and right to 1: with left 0 and right 480, m0 is 2/480 and m12 is -1, so x =
  // 480 lands on 1.
  dst->m[12] = (left + right) / (left - right);
  dst->m[13] = (bottom + top) / (bottom - top);
  dst->m[14] = (zNear + zFar) / (zNear - zFar);
  dst->m[15] = 1.0f;
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
  // A quarter turn about z, q = (0, 0, 0.7071, 0.7071), gives zz2 = 1 and wz2 = 1, so column 0
  // becomes (0, 1, 0): x is turned onto y.
  const float x2 = q.x + q.x;
  const float y2 = q.y + q.y;
  const float z2 = q.z + q.z;

  const float xx2 = q.x * x2;
  const float yy2 = q.y * y2;
  const float zz2 = q.z * z2;
  const float xy2 = q.x * y2;
  const float xz2 = q.x * z2;
  const float yz2 = q.y * z2;
  const float wx2 = q.w * x2;
  const float wy2 = q.w * y2;
  const float wz2 = q.w * z2;

  *dst = Mat4(1.0f - yy2 - zz2, xy2 + wz2, xz2 - wy2, 0.0f,  //
              xy2 - wz2, 1.0f - xx2 - zz2, yz2 + wx2, 0.0f,  //
              xz2 + wy2, yz2 - wx2, 1.0f - xx2 - yy2, 0.0f,  //
              0.0f, 0.0f, 0.0f, 1.0f);
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
  // Writes all sixteen elements, with the scale fixed at one.
  MatrixKernels::scaleTranslation(1, 1, 1, x, y, z, dst->m);
}

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
  // Translation is written first, so it is returned even when the rotation later fails.
  if (translation) {
    translation->x = m[12];
    translation->y = m[13];
    translation->z = m[14];
  }
  if (!scale && !rotation) return true;

  Vec3 xaxis(m[0], m[1], m[2]);
  Vec3 yaxis(m[4], m[5], m[6]);
  Vec3 zaxis(m[8], m[9], m[10]);
  const float scaleX = xaxis.length();
  const float scaleY = yaxis.length();
  float scaleZ = zaxis.length();
  // A mirrored matrix is reported as a negative scale on z.
  if (determinant() < 0.0f) scaleZ = -scaleZ;

  if (scale) {
    scale->x = scaleX;
    scale->y = scaleY;
    scale->z = scaleZ;
  }
  if (!rotation) return true;

  // Scale has already been written, so a failure leaves scale and translation filled and only the
  // rotation untouched.
  if (scaleX < kMathTiny || scaleY < kMathTiny || std::fabs(scaleZ) < kMathTiny) return false;

  xaxis = Vec3(xaxis.x / scaleX, xaxis.y / scaleX, xaxis.z / scaleX);
  yaxis = Vec3(yaxis.x / scaleY, yaxis.y / scaleY, yaxis.z / scaleY);
  zaxis = Vec3(zaxis.x / scaleZ, zaxis.y / scaleZ, zaxis.z / scaleZ);

  // The quaternion comes from the largest of w, x, y and z first, which keeps the square root well away
  // from zero.
  const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
  if (trace > 1e-6f) {
    const float s = static_cast<float>(0.5 / std::sqrt(static_cast<double>(trace)));
    rotation->w = 0.25f / s;
    rotation->x = (yaxis.z - zaxis.y) * s;
    rotation->y = (zaxis.x - xaxis.z) * s;
    rotation->z = (xaxis.y - yaxis.x) * s;
  } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
    const float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
    rotation->w = (yaxis.z - zaxis.y) * s;
    rotation->x = 0.25f / s;
    rotation->y = (yaxis.x + xaxis.y) * s;
    rotation->z = (zaxis.x + xaxis.z) * s;
  } else if (yaxis.y > zaxis.z) {
    const float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
    rotation->w = (zaxis.x - xaxis.z) * s;
    rotation->x = (yaxis.x + xaxis.y) * s;
    rotation->y = 0.25f / s;
    rotation->z = (zaxis.y + yaxis.z) * s;
  } else {
    const float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
    rotation->w = (xaxis.y - yaxis.x) * s;
    rotation->x = (zaxis.x + xaxis.z) * s;
    rotation->y = (zaxis.y + yaxis.z) * s;
    rotation->z = 0.25f / s;
  }
  return true;
}

float Mat4::determinant() const {
  return Minors(m).determinant();
}

bool Mat4::getRotation(Quaternion* rotation) const {
  return decompose(nullptr, rotation, nullptr);
}

bool Mat4::inverse() {
  const Minors n(m);
  const float det = n.determinant();
  // m is written only at the end, so a singular matrix returns false with every element as it was.
  if (std::fabs(det) <= kMathTiny) return false;

  // The cofactors are listed column by column, so the array is already the column-major adjugate.
  const float adjugate[16] = {
      m[5] * n.c5 - m[6] * n.c4 + m[7] * n.c3,     //
      -m[1] * n.c5 + m[2] * n.c4 - m[3] * n.c3,    //
      m[13] * n.s5 - m[14] * n.s4 + m[15] * n.s3,  //
      -m[9] * n.s5 + m[10] * n.s4 - m[11] * n.s3,  //

      -m[4] * n.c5 + m[6] * n.c2 - m[7] * n.c1,     //
      m[0] * n.c5 - m[2] * n.c2 + m[3] * n.c1,      //
      -m[12] * n.s5 + m[14] * n.s2 - m[15] * n.s1,  //
      m[8] * n.s5 - m[10] * n.s2 + m[11] * n.s1,    //

      m[4] * n.c4 - m[5] * n.c2 + m[7] * n.c0,     //
      -m[0] * n.c4 + m[1] * n.c2 - m[3] * n.c0,    //
      m[12] * n.s4 - m[13] * n.s2 + m[15] * n.s0,  //
      -m[8] * n.s4 + m[9] * n.s2 - m[11] * n.s0,   //

      -m[4] * n.c3 + m[5] * n.c1 - m[6] * n.c0,     //
      m[0] * n.c3 - m[1] * n.c1 + m[2] * n.c0,      //
      -m[12] * n.s3 + m[13] * n.s1 - m[14] * n.s0,  //
      m[8] * n.s3 - m[9] * n.s1 + m[10] * n.s0,     //
  };
  // Reads from the local adjugate and writes m, so the input was fully consumed before m changes.
  MatrixKernels::multiplyMatrixScalar(adjugate, 1.0f / det, m);
  return true;
}

Mat4 Mat4::getInversed() const {
  Mat4 copy(*this);
  // The result of inverse is ignored: a singular matrix comes back as a plain copy.
  copy.inverse();
  return copy;
}

void Mat4::multiply(const Mat4& mat) {
  // multiplyMatrix loads both inputs before it stores anything, so passing this as dst is allowed.
  multiply(*this, mat, this);
}

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) {
  MatrixKernels::multiplyMatrix(m1.m, m2.m, dst->m);
}

Mat4 Mat4::operator*(const Mat4& mat) const {
  Mat4 result;
  multiply(*this, mat, &result);
  return result;
}

void Mat4::translate(float x, float y, float z) {
  Mat4 t;
  createTranslation(x, y, z, &t);
  // The translation is multiplied on the right, so it acts in the matrix's local frame. A matrix
  // scaling by 2, translated by (1, 0, 0), moves the origin to (2, 0, 0).
  multiply(t);
}

void Mat4::transpose() {
  // transposeMatrix builds the result in a temporary before copying it out, so the same array can
  // be both source and destination.
  MatrixKernels::transposeMatrix(m, m);
}

// With w = 1 the translation column is added; with w = 0 it is not, which suits directions.
void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
  MatrixKernels::transformVec4ToVec3(m, x, y, z, w, dst);
}

void Mat4::transformVector(Vec4* vector) const {
  MatrixKernels::transformVec4(m, *vector, vector);
}

void Mat4::transformVector(const Vec4& vector, Vec4* dst) const {
  MatrixKernels::transformVec4(m, vector, dst);
}

}  // namespace mirelo
