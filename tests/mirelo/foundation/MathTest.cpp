#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "mirelo/foundation/Mat4.h"
#include "mirelo/foundation/MatrixKernels.h"
#include "mirelo/foundation/Quaternion.h"
#include "mirelo/foundation/Vec2.h"
#include "mirelo/foundation/Vec3.h"
#include "mirelo/foundation/Vec4.h"

namespace mirelo {
namespace {

// Vertex layouts and GL uploads copy these types as raw floats.
static_assert(std::is_trivially_copyable_v<Vec2> && sizeof(Vec2) == 8);
static_assert(std::is_trivially_copyable_v<Vec3> && sizeof(Vec3) == 12);
static_assert(std::is_trivially_copyable_v<Vec4> && sizeof(Vec4) == 16);
static_assert(std::is_trivially_copyable_v<Quaternion> && sizeof(Quaternion) == 16);
static_assert(std::is_trivially_copyable_v<Mat4> && sizeof(Mat4) == 64);

constexpr float kPi = 3.14159265358979f;

::testing::AssertionResult matricesNear(const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) {
    if (!(std::fabs(actual.m[i] - expected.m[i]) <= tolerance)) {
      return ::testing::AssertionFailure()
             << "element " << i << " is " << actual.m[i] << ", expected " << expected.m[i];
    }
  }
  return ::testing::AssertionSuccess();
}

bool sameBits(const Mat4& a, const Mat4& b) {
  return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

Mat4 scaleMatrix(float x, float y, float z) {
  return Mat4(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
}

Quaternion axisAngle(float ax, float ay, float az, float radians) {
  const float s = std::sin(radians / 2);
  return Quaternion(ax * s, ay * s, az * s, std::cos(radians / 2));
}

TEST(Vec2, GetNormalized) {
  struct Case {
    Vec2 in;
    Vec2 expected;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}},            // zero stays zero instead of becoming NaN
      {{3, 4}, {0.6f, 0.8f}},      //
      {{1, 0}, {1, 0}},            // already unit length
      {{0, -2}, {0, -1}},          //
      {{1e-38f, 0}, {1e-38f, 0}},  // below the tiny tolerance: left alone
      {{1e-15f, 0}, {1, 0}},       // small but above it: still normalised
  };
  for (const Case& c : cases) {
    const Vec2 n = c.in.getNormalized();
    EXPECT_FLOAT_EQ(n.x, c.expected.x) << c.in.x << "," << c.in.y;
    EXPECT_FLOAT_EQ(n.y, c.expected.y) << c.in.x << "," << c.in.y;
  }
  EXPECT_FLOAT_EQ(Vec2(3, 4).length(), 5.0f);
}

TEST(Vec2, EqualsWithinStrictlyLessThanFloatEpsilon) {
  struct Case {
    Vec2 a, b;
    bool equal;
  };
  const Case cases[] = {
      {{0, 0}, {1e-7f, 0}, true},   {{0, 0}, {2e-7f, 0}, false},
      {{0, 0}, {0, -2e-7f}, false}, {{0, 0}, {FLT_EPSILON, 0}, false},  // the bound itself is outside
      {{5, 5}, {5, 5}, true},       {{0, 0}, {NAN, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.equals(c.b), c.equal) << c.b.x << "," << c.b.y;
    EXPECT_EQ(c.b.equals(c.a), c.equal) << c.b.x << "," << c.b.y;
  }
}

TEST(Vec2, ArithmeticInPlace) {
  Vec2 v(1, 2);
  v += Vec2(3, 4);
  v -= Vec2(1, 1);
  v *= 2;
  EXPECT_TRUE(v.equals(Vec2(6, 10)));
  EXPECT_TRUE(Vec2::ZERO.equals(Vec2()));
}

TEST(Vec3, NormalizeKeepsTinyAndUnitVectors) {
  struct Case {
    Vec3 in;
    Vec3 expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{0, 3, 4}, {0, 0.6f, 0.8f}},
      {{2, 0, 0}, {1, 0, 0}},
      {{0, 0, 1e-38f}, {0, 0, 1e-38f}},
  };
  for (const Case& c : cases) {
    Vec3 v = c.in;
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, c.expected.x);
    EXPECT_FLOAT_EQ(v.y, c.expected.y);
    EXPECT_FLOAT_EQ(v.z, c.expected.z);
  }
}

TEST(Vec3, CrossIsRightHandedAndMayWriteIntoAnInput) {
  struct Case {
    Vec3 a, b, expected;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
      {{2, 2, 2}, {2, 2, 2}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Vec3 dst;
    Vec3::cross(c.a, c.b, &dst);
    Vec3 intoA = c.a;
    Vec3::cross(intoA, c.b, &intoA);
    Vec3 intoB = c.b;
    Vec3::cross(c.a, intoB, &intoB);
    for (const Vec3& r : {dst, intoA, intoB}) {
      EXPECT_FLOAT_EQ(r.x, c.expected.x);
      EXPECT_FLOAT_EQ(r.y, c.expected.y);
      EXPECT_FLOAT_EQ(r.z, c.expected.z);
    }
  }
  EXPECT_FLOAT_EQ(Vec3::dot(Vec3(1, 2, 3), Vec3(4, 5, 6)), 32.0f);
  Vec3 d;
  Vec3::subtract(Vec3(1, 2, 3), Vec3(4, 6, 8), &d);
  d.negate();
  EXPECT_FLOAT_EQ(d.x, 3);
  EXPECT_FLOAT_EQ(d.y, 4);
  EXPECT_FLOAT_EQ(d.z, 5);
  EXPECT_FLOAT_EQ(d.length(), std::sqrt(50.0f));
}

TEST(Mat4, DefaultIsIdentityAndTranslationSitsInElements12To14) {
  EXPECT_TRUE(sameBits(Mat4(), Mat4::IDENTITY));
  EXPECT_TRUE(sameBits(Mat4::IDENTITY, Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)));

  Mat4 t;
  Mat4::createTranslation(1, 2, 3, &t);
  EXPECT_TRUE(sameBits(t, Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1)));

  // The sixteen-float constructor takes column-major order as it stands.
  const Mat4 counting(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(counting.m[i], static_cast<float>(i));
}

TEST(Mat4, TransformVectorUsesColumnVectors) {
  // (m x v).x = m0 v.x + m4 v.y + m8 v.z + m12 v.w, and so on down each row.
  const Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  struct Case {
    Vec4 v;
    Vec4 expected;
  };
  const Case cases[] = {
      {{1, 0, 0, 0}, {1, 2, 3, 4}},
      {{0, 0, 0, 1}, {13, 14, 15, 16}},
      {{1, 1, 1, 1}, {28, 32, 36, 40}},
      {{1, -1, 2, 0.5f}, {20.5f, 23, 25.5f, 28}},
  };
  for (const Case& c : cases) {
    Vec4 dst;
    m.transformVector(c.v, &dst);
    Vec4 inPlace = c.v;
    m.transformVector(&inPlace);
    Vec3 dropped;
    m.transformVector(c.v.x, c.v.y, c.v.z, c.v.w, &dropped);
    for (const Vec4& r : {dst, inPlace}) {
      EXPECT_FLOAT_EQ(r.x, c.expected.x);
      EXPECT_FLOAT_EQ(r.y, c.expected.y);
      EXPECT_FLOAT_EQ(r.z, c.expected.z);
      EXPECT_FLOAT_EQ(r.w, c.expected.w);
    }
    EXPECT_FLOAT_EQ(dropped.x, c.expected.x);
    EXPECT_FLOAT_EQ(dropped.y, c.expected.y);
    EXPECT_FLOAT_EQ(dropped.z, c.expected.z);
  }
}

TEST(Mat4, MultiplyAppliesTheRightFactorFirstAndAllowsAliasing) {
  Mat4 t;
  Mat4::createTranslation(10, 20, 30, &t);
  const Mat4 s = scaleMatrix(2, 3, 4);

  // t x s scales first, then translates.
  Vec3 p;
  (t * s).transformVector(1, 1, 1, 1, &p);
  EXPECT_FLOAT_EQ(p.x, 12);
  EXPECT_FLOAT_EQ(p.y, 23);
  EXPECT_FLOAT_EQ(p.z, 34);
  (s * t).transformVector(1, 1, 1, 1, &p);
  EXPECT_FLOAT_EQ(p.x, 22);
  EXPECT_FLOAT_EQ(p.y, 63);
  EXPECT_FLOAT_EQ(p.z, 124);

  const Mat4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const Mat4 b(2, 0, 1, 0, 0, 1, 0, 3, 1, 1, 1, 1, -1, 2, 0, 1);
  // Worked by hand: each column of the product is a weighted sum of the columns of a.
  const Mat4 expected(11, 14, 17, 20, 44, 48, 52, 56, 28, 32, 36, 40, 22, 24, 26, 28);
  Mat4 dst;
  Mat4::multiply(a, b, &dst);
  EXPECT_TRUE(matricesNear(dst, expected, 0));

  Mat4 intoFirst = a;
  Mat4::multiply(intoFirst, b, &intoFirst);
  EXPECT_TRUE(matricesNear(intoFirst, expected, 0));
  Mat4 intoSecond = b;
  Mat4::multiply(a, intoSecond, &intoSecond);
  EXPECT_TRUE(matricesNear(intoSecond, expected, 0));
  Mat4 member = a;
  member.multiply(b);
  EXPECT_TRUE(matricesNear(member, expected, 0));
  Mat4 squared = a;
  Mat4::multiply(squared, squared, &squared);
  EXPECT_TRUE(matricesNear(squared, a * a, 0));
}

TEST(Mat4, TranslateAndTranspose) {
  // Translating a rotated matrix moves along the rotated axes.
  Mat4 m;
  Mat4::createRotation(axisAngle(0, 0, 1, kPi / 2), &m);
  m.translate(1, 0, 0);
  EXPECT_NEAR(m.m[12], 0, 1e-6f);
  EXPECT_NEAR(m.m[13], 1, 1e-6f);
  EXPECT_NEAR(m.m[14], 0, 1e-6f);

  Mat4 t(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  t.transpose();
  EXPECT_TRUE(sameBits(t, Mat4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16)));
}

TEST(Mat4, Determinant) {
  struct Case {
    Mat4 m;
    float expected;
  };
  const Case cases[] = {
      {Mat4::IDENTITY, 1},
      {scaleMatrix(2, 3, 4), 24},
      {scaleMatrix(1, 1, -1), -1},
      {Mat4(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1), 2},  // translation does not count
      {Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), 0},
      {Mat4(2, 0, 1, 0, 0, 1, 0, 3, 1, 1, 1, 1, -1, 2, 0, 1), -3},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.m.determinant(), c.expected);
}

TEST(Mat4, InverseTimesMatrixIsIdentity) {
  Mat4 rotation;
  Mat4::createRotation(axisAngle(0.6f, 0, 0.8f, 0.7f), &rotation);
  Mat4 translation;
  Mat4::createTranslation(-4, 9, 2.5f, &translation);
  const Mat4 cases[] = {
      scaleMatrix(2, 4, 8), translation, translation * rotation * scaleMatrix(0.5f, 3, -2),
      Mat4(2, 0, 1, 0, 0, 1, 0, 3, 1, 1, 1, 1, -1, 2, 0, 1),  // not affine: a full 4x4 inverse
  };
  for (const Mat4& m : cases) {
    Mat4 inv = m;
    ASSERT_TRUE(inv.inverse());
    EXPECT_TRUE(matricesNear(m * inv, Mat4::IDENTITY));
    EXPECT_TRUE(matricesNear(inv * m, Mat4::IDENTITY));
    EXPECT_TRUE(sameBits(m.getInversed(), inv));
  }
}

TEST(Mat4, SingularInverseFailsAndLeavesTheMatrixAlone) {
  const Mat4 cases[] = {
      Mat4(0, 0, 0, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 2, 3, 1),  // zero first column
      Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16),
      scaleMatrix(1e-13f, 1e-13f, 1e-13f),  // determinant 1e-39: below the tiny tolerance
  };
  for (const Mat4& m : cases) {
    Mat4 copy = m;
    EXPECT_FALSE(copy.inverse());
    EXPECT_TRUE(sameBits(copy, m));
    EXPECT_TRUE(sameBits(m.getInversed(), m));
  }
}

TEST(Mat4, PerspectiveProjection) {
  Mat4 p;
  Mat4::createPerspective(60, 1.5f, 10, 1000, &p);
  EXPECT_FLOAT_EQ(p.m[5], 1.7320508f);
  EXPECT_FLOAT_EQ(p.m[0], 1.7320508f / 1.5f);
  EXPECT_FLOAT_EQ(p.m[10], -1010.0f / 990.0f);
  EXPECT_FLOAT_EQ(p.m[11], -1);
  EXPECT_FLOAT_EQ(p.m[14], -20000.0f / 990.0f);
  EXPECT_EQ(p.m[15], 0);
  for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(p.m[i], 0) << i;

  // The near plane lands on depth -1 and the far plane on +1.
  for (auto [z, ndc] : {std::pair{-10.0f, -1.0f}, std::pair{-1000.0f, 1.0f}}) {
    Vec4 v(0, 0, z, 1);
    p.transformVector(&v);
    EXPECT_NEAR(v.z / v.w, ndc, 1e-5f);
  }
}

TEST(Mat4, PerspectiveWithoutFiniteTangentLeavesDestinationUntouched) {
  const Mat4 sentinel(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  for (float fov : {0.0f, 180.0f, 360.0f, -180.0f}) {
    Mat4 dst = sentinel;
    Mat4::createPerspective(fov, 1.5f, 10, 1000, &dst);
    EXPECT_TRUE(sameBits(dst, sentinel)) << fov;
  }
}

TEST(Mat4, OrthographicMapsTheBoxOntoClipSpace) {
  Mat4 p;
  Mat4::createOrthographicOffCenter(0, 1136, 0, 640, -1024, 1024, &p);
  struct Case {
    Vec3 in, out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {-1, -1, 0}},
      {{1136, 640, 0}, {1, 1, 0}},
      {{568, 320, 1024}, {0, 0, -1}},
      {{568, 320, -1024}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    Vec3 r;
    p.transformVector(c.in.x, c.in.y, c.in.z, 1, &r);
    EXPECT_NEAR(r.x, c.out.x, 1e-6f);
    EXPECT_NEAR(r.y, c.out.y, 1e-6f);
    EXPECT_NEAR(r.z, c.out.z, 1e-6f);
  }
  EXPECT_EQ(p.m[15], 1);
}

TEST(Mat4, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ) {
  struct Case {
    Vec3 eye, target, up;
  };
  const Case cases[] = {
      {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}},
      {{568, 320, 553.3f}, {568, 320, 0}, {0, 1, 0}},  // a director's 3D camera
      {{3, -2, 7}, {-1, 4, 0.5f}, {0, 0, 5}},          // up need not be unit length
  };
  for (const Case& c : cases) {
    Mat4 view;
    Mat4::createLookAt(c.eye, c.target, c.up, &view);
    Vec3 r;
    view.transformVector(c.eye.x, c.eye.y, c.eye.z, 1, &r);
    EXPECT_NEAR(r.x, 0, 1e-3f);
    EXPECT_NEAR(r.y, 0, 1e-3f);
    EXPECT_NEAR(r.z, 0, 1e-3f);
    Vec3 toTarget;
    Vec3::subtract(c.target, c.eye, &toTarget);
    view.transformVector(c.target.x, c.target.y, c.target.z, 1, &r);
    EXPECT_NEAR(r.x, 0, 1e-3f);
    EXPECT_NEAR(r.y, 0, 1e-3f);
    EXPECT_NEAR(r.z, -toTarget.length(), 1e-3f);
    EXPECT_NEAR(view.determinant(), 1, 1e-5f);  // a rigid motion
  }

  // With up +y, "up" in the world stays up on screen.
  Mat4 view;
  Mat4::createLookAt(0, 0, 10, 0, 0, 0, 0, 1, 0, &view);
  Mat4 expected;
  Mat4::createTranslation(0, 0, -10, &expected);
  EXPECT_TRUE(matricesNear(view, expected));
}

TEST(Mat4, RotationFromQuaternion) {
  // A quarter turn about z takes x to y and y to -x.
  Mat4 r;
  Mat4::createRotation(axisAngle(0, 0, 1, kPi / 2), &r);
  Vec3 p;
  r.transformVector(1, 0, 0, 1, &p);
  EXPECT_NEAR(p.x, 0, 1e-6f);
  EXPECT_NEAR(p.y, 1, 1e-6f);
  r.transformVector(0, 1, 0, 1, &p);
  EXPECT_NEAR(p.x, -1, 1e-6f);
  EXPECT_NEAR(p.y, 0, 1e-6f);
  EXPECT_EQ(r.m[15], 1);
  EXPECT_EQ(r.m[12], 0);

  // The quaternion is used as given: a doubled quaternion does not give a rotation.
  Mat4::createRotation(Quaternion(0, 0, 0, 2), &r);
  EXPECT_TRUE(sameBits(r, Mat4::IDENTITY));
  Mat4::createRotation(Quaternion(2, 0, 0, 0), &r);
  EXPECT_FLOAT_EQ(r.m[5], -7);
}

TEST(Mat4, DecomposeRecoversScaleRotationAndTranslation) {
  // Quaternions that reach each of the four ways of extracting the rotation: w largest, then x, y or z
  // largest when the rotation is close to a half turn.
  const Quaternion rotations[] = {
      Quaternion(),
      axisAngle(0, 0, 1, kPi / 2),
      axisAngle(1, 0, 0, kPi),
      axisAngle(0, 1, 0, kPi),
      axisAngle(0, 0, 1, kPi),
      axisAngle(0.48f, 0.6f, 0.64f, 3.0f),
      axisAngle(0.8f, 0, -0.6f, 2.9f),
      axisAngle(0, 0.6f, -0.8f, 3.1f),
      axisAngle(-0.6f, 0, 0.8f, 3.1f),
  };
  const Vec3 scales[] = {{1, 1, 1}, {2, 0.5f, 3}};
  for (const Quaternion& q : rotations) {
    for (const Vec3& sc : scales) {
      Mat4 t, r;
      Mat4::createTranslation(7, -8, 9, &t);
      Mat4::createRotation(q, &r);
      const Mat4 m = t * r * scaleMatrix(sc.x, sc.y, sc.z);

      Vec3 scale, translation;
      Quaternion rotation(9, 9, 9, 9);
      ASSERT_TRUE(m.decompose(&scale, &rotation, &translation));
      EXPECT_NEAR(scale.x, sc.x, 1e-5f);
      EXPECT_NEAR(scale.y, sc.y, 1e-5f);
      EXPECT_NEAR(scale.z, sc.z, 1e-5f);
      EXPECT_FLOAT_EQ(translation.x, 7);
      EXPECT_FLOAT_EQ(translation.y, -8);
      EXPECT_FLOAT_EQ(translation.z, 9);
      // q and -q are the same rotation.
      const float sign =
          (rotation.x * q.x + rotation.y * q.y + rotation.z * q.z + rotation.w * q.w) < 0 ? -1 : 1;
      EXPECT_NEAR(sign * rotation.x, q.x, 1e-4f) << q.x << " " << q.y << " " << q.z << " " << q.w;
      EXPECT_NEAR(sign * rotation.y, q.y, 1e-4f) << q.x << " " << q.y << " " << q.z << " " << q.w;
      EXPECT_NEAR(sign * rotation.z, q.z, 1e-4f) << q.x << " " << q.y << " " << q.z << " " << q.w;
      EXPECT_NEAR(sign * rotation.w, q.w, 1e-4f) << q.x << " " << q.y << " " << q.z << " " << q.w;

      Quaternion same;
      Quaternion::createFromRotationMatrix(m, &same);
      EXPECT_EQ(std::memcmp(&same, &rotation, sizeof same), 0);
    }
  }
}

TEST(Mat4, DecomposeReportsMirroringAsNegativeZScale) {
  Vec3 scale;
  Quaternion rotation;
  ASSERT_TRUE(scaleMatrix(2, 3, -4).decompose(&scale, &rotation, nullptr));
  EXPECT_FLOAT_EQ(scale.x, 2);
  EXPECT_FLOAT_EQ(scale.y, 3);
  EXPECT_FLOAT_EQ(scale.z, -4);
  EXPECT_FLOAT_EQ(rotation.w, 1);
  // A mirror in x is also reported on z.
  ASSERT_TRUE(scaleMatrix(-2, 3, 4).decompose(&scale, nullptr, nullptr));
  EXPECT_FLOAT_EQ(scale.x, 2);
  EXPECT_FLOAT_EQ(scale.z, -4);
}

TEST(Mat4, DecomposeOfADegenerateAxis) {
  const Mat4 flat(0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1);  // zero x column
  const Quaternion untouched(0.1f, 0.2f, 0.3f, 0.4f);
  Quaternion rotation = untouched;
  Vec3 scale, translation;
  EXPECT_FALSE(flat.decompose(&scale, &rotation, &translation));
  EXPECT_EQ(std::memcmp(&rotation, &untouched, sizeof rotation), 0);
  EXPECT_FALSE(flat.getRotation(&rotation));

  EXPECT_TRUE(flat.decompose(&scale, nullptr, &translation));
  EXPECT_EQ(scale.x, 0);
  EXPECT_FLOAT_EQ(scale.y, 2);
  EXPECT_FLOAT_EQ(translation.z, 6);
  EXPECT_TRUE(flat.decompose(nullptr, nullptr, nullptr));
}

// The culling test: a node's rectangle, put through its transform and the projection, against the clip
// volume's x and y range. The table covers both projections, rotated and scaled nodes, rectangles that only
// touch an edge, and corners behind the eye; each answer must also match projecting and dividing every
// corner, which is what the test stands for.
TEST(MatrixKernels, RectReachesClipVolumeAsItsProjectedCornersDo) {
  Mat4 ortho;
  Mat4::createOrthographicOffCenter(0, 100, 0, 100, -1024, 1024, &ortho);
  // A perspective looking down -z from (50, 50, 100): the plane z = 0 shows from 0 to 100 at 90 degrees.
  Mat4 perspective, view;
  Mat4::createPerspective(90, 1, 1, 1000, &perspective);
  Mat4::createLookAt(Vec3(50, 50, 50), Vec3(50, 50, 0), Vec3(0, 1, 0), &view);
  const Mat4 camera = perspective * view;
  auto at = [](float x, float y, float z = 0, float degrees = 0, float scale = 1) {
    Mat4 t, r, s;
    Mat4::createTranslation(x, y, z, &t);
    Mat4::createRotation(axisAngle(0, 0, 1, degrees * kPi / 180), &r);
    s = scaleMatrix(scale, scale, 1);
    return t * r * s;
  };
  struct Case {
    const char* name;
    const Mat4& projection;
    Mat4 transform;
    float width, height;
    bool reaches;
  };
  const Case cases[] = {
      {"inside", ortho, at(40, 40), 10, 10, true},
      {"over the top right corner", ortho, at(95, 95), 10, 10, true},
      {"touching the right edge from outside", ortho, at(100, 40), 10, 10, false},
      {"touching the left edge from outside", ortho, at(-10, 40), 10, 10, false},
      {"half a unit over the left edge", ortho, at(-9.5f, 40), 10, 10, true},
      {"below the bottom", ortho, at(40, -20), 10, 10, false},
      {"a point inside", ortho, at(50, 50), 0, 0, true},
      {"turned 45 degrees, its box reaching in", ortho, at(-6, 50, 0, 45), 10, 10, true},
      {"turned 45 degrees, beyond the edge", ortho, at(-8, 50, 0, 45), 10, 10, false},
      {"scaled twice, reaching in", ortho, at(-15, 50, 0, 0, 2), 10, 10, true},
      {"scaled twice, beyond the edge", ortho, at(-25, 50, 0, 0, 2), 10, 10, false},
      {"perspective, inside", camera, at(40, 40), 10, 10, true},
      {"perspective, beyond the right edge", camera, at(101, 40), 10, 10, false},
      {"perspective, the same place at z = 0", camera, at(-12, 40), 10, 10, false},
      {"perspective, further from the eye, where more fits", camera, at(-12, 40, -50), 10, 10, true},
      {"perspective, a corner behind the eye", camera, at(40, 40, 60, 0), 10, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Mat4 clip = c.projection * c.transform;
    bool inFront = true;
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const Vec2& corner : {Vec2(0, 0), Vec2(c.width, 0), Vec2(0, c.height), Vec2(c.width, c.height)}) {
      Vec4 p(corner.x, corner.y, 0, 1);
      clip.transformVector(&p);
      inFront &= p.w > 0;
      minX = std::fmin(minX, p.x / p.w);
      maxX = std::fmax(maxX, p.x / p.w);
      minY = std::fmin(minY, p.y / p.w);
      maxY = std::fmax(maxY, p.y / p.w);
    }
    const bool projected = !inFront || (minX < 1 && maxX > -1 && minY < 1 && maxY > -1);
    EXPECT_EQ(projected, c.reaches);
    EXPECT_EQ(MatrixKernels::rectReachesClipVolume(c.projection.m, c.transform.m, c.width, c.height),
              c.reaches);
  }
}

// The short product for a right-hand matrix that only scales and translates (a node placed, perhaps
// mirrored, never turned) gives what the full product gives, whatever the left-hand matrix holds (turned,
// in perspective); any other right-hand matrix, one element off the pattern, is left to the full product.
TEST(MatrixKernels, ScaleTranslationProductMatchesTheFullOneAndRefusesAnythingElse) {
  Mat4 perspective, turned;
  Mat4::createPerspective(60, 1.5f, 1, 1000, &perspective);
  Mat4::createRotation(axisAngle(0.3f, 1, 0.2f, 0.7f), &turned);
  turned.m[12] = 7;
  turned.m[13] = -3;
  turned.m[14] = 0.5f;
  const Mat4 lefts[] = {Mat4::IDENTITY, turned, perspective * turned};

  Mat4 placed;
  Mat4::createTranslation(12.5f, -40, 3, &placed);
  const Mat4 mirrored = placed * scaleMatrix(-1, 2.5f, 0.5f);
  // The kernel that writes such a matrix whole gives the same one.
  Mat4 written;
  MatrixKernels::scaleTranslation(-1, 2.5f, 0.5f, 12.5f, -40, 3, written.m);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(written.m[i], mirrored.m[i]) << "element " << i;
  for (const Mat4& left : lefts) {
    for (const Mat4& right : {Mat4::IDENTITY, placed, mirrored, scaleMatrix(0, 1, 1)}) {
      Mat4 full, shortProduct;
      Mat4::multiply(left, right, &full);
      ASSERT_TRUE(MatrixKernels::multiplyScaleTranslation(left.m, right.m, shortProduct.m));
      // Equal as numbers: a zero may come out with the other sign.
      for (int i = 0; i < 16; ++i) EXPECT_EQ(shortProduct.m[i], full.m[i]) << "element " << i;
    }
  }

  // Each element that must be 0 (or the corner's 1), set otherwise in turn: a rotation, a skew, a
  // perspective row, a z shear.
  const int offPattern[] = {1, 2, 3, 4, 6, 7, 8, 9, 11, 15};
  for (int element : offPattern) {
    SCOPED_TRACE(element);
    Mat4 right = mirrored;
    right.m[element] = element == 15 ? 2.0f : 0.25f;
    Mat4 untouched;
    std::memset(untouched.m, 0x5A, sizeof untouched.m);
    Mat4 dst = untouched;
    EXPECT_FALSE(MatrixKernels::multiplyScaleTranslation(turned.m, right.m, dst.m));
    EXPECT_TRUE(sameBits(dst, untouched));
  }
  Mat4 notANumber = placed;
  notANumber.m[4] = std::nanf("");
  Mat4 dst;
  EXPECT_FALSE(MatrixKernels::multiplyScaleTranslation(turned.m, notANumber.m, dst.m));
}

// Points spread through a larger record (as positions in vertices) are transformed, into other records or
// in place, exactly as a single vector is, and the bytes between them are left alone.
// Records of the renderer's vertex size (its own loop), of 16 bytes (the position and one word) and of
// sizes that only the general loop takes.
template <std::size_t kTail>
void checkTransformRecords() {
  struct Record {
    float position[3];
    unsigned char tail[kTail];
  };
  SCOPED_TRACE(sizeof(Record));
  Mat4 m;
  Mat4::createRotation(axisAngle(0, 0, 1, 0.3f), &m);
  m.m[12] = 5;
  m.m[13] = -7;
  m.m[14] = 0.5f;
  m.m[0] *= 2;
  const float positions[5][3] = {
      {1, 2, 3}, {-4, 0.25f, 0}, {1e6f, -1e-6f, 7}, {0.1f, 0.2f, 0.3f}, {-3e-3f, 5e4f, -2}};
  const auto tailOf = [](int i, std::size_t b) { return static_cast<unsigned char>(0x80 + i * 16 + b); };
  Record records[5];
  Vec3 expected[5];
  for (int i = 0; i < 5; ++i) {
    std::memcpy(records[i].position, positions[i], sizeof positions[i]);
    // A different byte in every place of every tail, so that a misplaced or skipped copy shows; some of them
    // would be not-a-number patterns were they read as floats.
    for (std::size_t b = 0; b < kTail; ++b) records[i].tail[b] = tailOf(i, b);
    m.transformVector(positions[i][0], positions[i][1], positions[i][2], 1, &expected[i]);
  }
  // Into other records, then in place.
  Record copies[5];
  std::memset(copies, 0xCD, sizeof copies);
  MatrixKernels::transformRecords(m.m, records, copies, 5, sizeof(Record));
  MatrixKernels::transformRecords(m.m, records, records, 5, sizeof(Record));
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::memcmp(records[i].position, &expected[i], sizeof expected[i]), 0);
    EXPECT_EQ(std::memcmp(copies[i].position, &expected[i], sizeof expected[i]), 0);
    for (std::size_t b = 0; b < kTail; ++b) {
      EXPECT_EQ(records[i].tail[b], tailOf(i, b));
      EXPECT_EQ(copies[i].tail[b], tailOf(i, b));
    }
  }
  // A count of zero writes nothing.
  Record untouched;
  std::memset(&untouched, 0xCD, sizeof untouched);
  MatrixKernels::transformRecords(m.m, records, &untouched, 0, sizeof(Record));
  for (std::size_t b = 0; b < kTail; ++b) EXPECT_EQ(untouched.tail[b], 0xCD);
}

TEST(MatrixKernels, TransformRecordsMovesThePositionAndCopiesTheRest) {
  checkTransformRecords<12>();
  checkTransformRecords<4>();
  checkTransformRecords<8>();
  checkTransformRecords<20>();
}

}  // namespace
}  // namespace mirelo
