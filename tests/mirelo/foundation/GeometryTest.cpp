/*
 * Checks the small geometry value types and the free functions on them. It pins their size and
 * trivial copyability. Size and Rect equality is tested with differences that round away in float
 * and ones that do not. Rect containment counts edges as inside, and overlap clamps to zero
 * extent. Affine transforms map (x, y) to (a·x + c·y + tx, b·x + d·y + ty), and translate, rotate,
 * concat, invert and the Mat4 conversion are each checked against that mapping on sample points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "mirelo/foundation/AffineTransform.h"
#include "mirelo/foundation/Mat4.h"
#include "mirelo/foundation/Plane.h"
#include "mirelo/foundation/Rect.h"
#include "mirelo/foundation/Size.h"

namespace mirelo {
namespace {

// These assertions fix the layouts as plain floats: Size as two (8 bytes), Rect as four (16) and
// AffineTransform as six (24), all copyable as raw bytes.
static_assert(std::is_trivially_copyable_v<Size> && sizeof(Size) == 8);
static_assert(std::is_trivially_copyable_v<Rect> && sizeof(Rect) == 16);
static_assert(std::is_trivially_copyable_v<AffineTransform> && sizeof(AffineTransform) == 24);
static_assert(std::is_trivially_copyable_v<Plane>);

constexpr float kPi = 3.14159265358979f;
const AffineTransform kIdentity{1, 0, 0, 1, 0, 0};

// The default tolerance of 1e-5 suits small exact values; tests that go through trigonometry or
// matrix products pass 1e-4.
void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(Size, ArithmeticAndEquality) {
  Size s(3, 4);
  EXPECT_TRUE((s + Size(1, 2)).equals(Size(4, 6)));
  EXPECT_TRUE((s - Size(1, 2)).equals(Size(2, 2)));
  EXPECT_TRUE((s * 0.5f).equals(Size(1.5f, 2)));
  s.setSize(7, 8);
  // 8 + 1e-7f rounds to exactly 8 in float, since float spacing near 8 is about 1e-6, so this
  // compares equal values. The 0.001 difference at 384 and the 2e-7 difference at zero at 385 stay
  // distinct and count as unequal.
  EXPECT_TRUE(s.equals(Size(7, 8 + 1e-7f)));
  EXPECT_FALSE(s.equals(Size(7, 8.001f)));
  EXPECT_FALSE(Size(0, 0).equals(Size(0, 2e-7f)));
  EXPECT_TRUE(Size::ZERO.equals(Size()));
}

TEST(Rect, BoundsAndEquality) {
  Rect r(10, 20, 30, 40);
  EXPECT_EQ(r.getMinX(), 10);
  // Max edges are origin plus extent: 10 + 30 = 40 on x and 20 + 40 = 60 on y.
  EXPECT_EQ(r.getMaxX(), 40);
  EXPECT_EQ(r.getMinY(), 20);
  EXPECT_EQ(r.getMaxY(), 60);
  EXPECT_TRUE(r.equals(Rect(10 + 1e-7f, 20, 30, 40 - 1e-7f)));
  for (const Rect& other : {Rect(10.001f, 20, 30, 40), Rect(10, 20, 30.001f, 40), Rect(10, 20, 30, 39)}) {
    EXPECT_FALSE(r.equals(other));
  }
  r.setRect(0, 0, 0, 0);
  EXPECT_TRUE(r.equals(Rect::ZERO));
  EXPECT_TRUE(Rect().equals(Rect::ZERO));
}

TEST(Rect, ContainsPointIncludesEdges) {
  const Rect r(0, 0, 10, 10);
  struct Case {
    Vec2 p;
    bool inside;
  };
  // Points on the border, such as (10, 10), count as inside. A NaN coordinate fails every
  // comparison and so is outside.
  const Case cases[] = {
      {{5, 5}, true},        {{0, 0}, true},        {{10, 10}, true},      {{10, 0}, true},
      {{10.001f, 5}, false}, {{-0.001f, 5}, false}, {{5, 10.001f}, false}, {{5, -1}, false},
      {{NAN, 5}, false},     {{5, NAN}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
  // A negative width describes no area to the left of the origin.
  EXPECT_FALSE(Rect(0, 0, -10, 10).containsPoint(Vec2(-5, 5)));
}

TEST(Rect, OverlapIsThePartInsideBothAndNeverNegative) {
  const Rect b(10, 20, 30, 40);  // x 10..40, y 20..60
  struct Case {
    Rect a;
    Rect overlap;
  };
  // In the fourth case, a spans x 35..55 and y 10..30, and b spans x 10..40 and y 20..60, so the
  // overlap runs x 35..40 and y 20..30, which is (35, 20, 5, 10). Where the ranges do not meet, as
  // in x 50..60 against 10..40, the extent is clamped to 0 rather than the negative 40 − 50.
  const Case cases[] = {
      {{0, 0, 100, 100}, {10, 20, 30, 40}},  // b inside a
      {{15, 25, 5, 5}, {15, 25, 5, 5}},      // a inside b
      {{0, 50, 20, 30}, {10, 50, 10, 10}},   // over the left and top edges
      {{35, 10, 20, 20}, {35, 20, 5, 10}},   // over the right and bottom edges
      {{50, 25, 10, 10}, {50, 25, 0, 10}},   // right of b: no width, never negative
      {{12, 70, 5, 5}, {12, 70, 5, 0}},      // above b: no height
      {{40, 60, 5, 5}, {40, 60, 0, 0}},      // touching at a corner
  };
  for (const Case& c : cases) {
    const Rect r = overlapRect(c.a, b);
    EXPECT_TRUE(r.equals(c.overlap)) << r.origin.x << "," << r.origin.y << " " << r.size.width << "x"
                                     << r.size.height;
  }
}

TEST(AffineTransform, PointApplyEvaluatesInDouble) {
  // (1, 0) maps to (2·1 + 10, 1·1 + 20) = (12, 21), and (0, 1) maps to (−1 + 10, 3 + 20) = (9,
  // 23).
  const AffineTransform t{2, 1, -1, 3, 10, 20};
  expectNear(pointApplyAffineTransform(Vec2(1, 0), t), Vec2(12, 21));
  expectNear(pointApplyAffineTransform(Vec2(0, 1), t), Vec2(9, 23));
  // In float, 1e8 + 1 rounds back to 1e8 and the translation would cancel everything; in double the 1
  // survives until the one final rounding.
  const AffineTransform cancel{1, 0, 1, 0, -1e8f, 0};
  EXPECT_EQ(pointApplyAffineTransform(Vec2(1e8f, 1), cancel).x, 1.0f);
}

TEST(AffineTransform, RectApplyBoundsAllFourCorners) {
  struct Case {
    AffineTransform t;
    Rect expected;
  };
  // For the quarter turn, x' = −y and y' = x. The corners (1, 2) to (4, 6) become x −6..−2 and y
  // 1..4, so the bounds are (−6, 1, 4, 3), with width and height swapped.
  const Case cases[] = {
      {kIdentity, Rect(1, 2, 3, 4)},
      {AffineTransform{1, 0, 0, 1, 5, -5}, Rect(6, -3, 3, 4)},
      {AffineTransform{0, 1, -1, 0, 0, 0}, Rect(-6, 1, 4, 3)},     // quarter turn
      {AffineTransform{-1, 0, 0, -2, 0, 0}, Rect(-4, -12, 3, 8)},  // flips
  };
  for (const Case& c : cases) {
    const Rect r = rectApplyAffineTransform(Rect(1, 2, 3, 4), c.t);
    EXPECT_TRUE(r.equals(c.expected))
        << r.origin.x << "," << r.origin.y << " " << r.size.width << "x" << r.size.height;
  }
}

TEST(AffineTransform, TranslateAndRotateActBeforeTheTransform) {
  const AffineTransform base{2, 0, 0, 3, 100, 200};
  const Vec2 points[] = {{0, 0}, {1, 0}, {-2, 5}};

  // The translation is applied in the untransformed space: for p = (0, 0), moved gives base(4, −1)
  // = (2·4 + 100, 3·−1 + 200) = (108, 197).
  const AffineTransform moved = affineTransformTranslate(base, 4, -1);
  for (const Vec2& p : points) {
    expectNear(pointApplyAffineTransform(p, moved), pointApplyAffineTransform(p + Vec2(4, -1), base));
  }

  const float angle = kPi / 2;
  const AffineTransform turned = affineTransformRotate(base, angle);
  // Rotating changes only the linear part, so tx and ty stay as they were.
  EXPECT_EQ(turned.tx, base.tx);
  EXPECT_EQ(turned.ty, base.ty);
  for (const Vec2& p : points) {
    // A positive angle turns counter-clockwise: (1, 0) goes to (0, 1).
    const Vec2 rotated(p.x * std::cos(angle) - p.y * std::sin(angle),
                       p.x * std::sin(angle) + p.y * std::cos(angle));
    expectNear(pointApplyAffineTransform(p, turned), pointApplyAffineTransform(rotated, base), 1e-4f);
  }
}

TEST(AffineTransform, ConcatAppliesTheFirstThenTheSecond) {
  const AffineTransform t1{0, 1, -1, 0, 3, 4};
  const AffineTransform t2{2, 0.5f, 0, 1, -7, 1};
  // The argument order matters: t1 acts on the point first and t2 acts on that result.
  const AffineTransform both = affineTransformConcat(t1, t2);
  for (const Vec2& p : {Vec2(0, 0), Vec2(1, 2), Vec2(-3, 0.5f)}) {
    expectNear(pointApplyAffineTransform(p, both),
               pointApplyAffineTransform(pointApplyAffineTransform(p, t1), t2));
  }
}

TEST(AffineTransform, InvertUndoesTheTransform) {
  const AffineTransform cases[] = {
      kIdentity,
      AffineTransform{2, 0, 0, 4, 10, -6},
      AffineTransform{0.5f, 1, -1.5f, 2, 3, 4},
  };
  for (const AffineTransform& t : cases) {
    const AffineTransform inv = affineTransformInvert(t);
    for (const Vec2& p : {Vec2(0, 0), Vec2(1, 2), Vec2(-30, 7)}) {
      expectNear(pointApplyAffineTransform(pointApplyAffineTransform(p, t), inv), p, 1e-4f);
    }
  }
  // A transform that squashes everything onto a line has no inverse.
  const AffineTransform singular = affineTransformInvert(AffineTransform{1, 2, 2, 4, 0, 0});
  EXPECT_FALSE(std::isfinite(singular.a));
}

TEST(AffineTransform, FromMat4AgreesWithTheMatrixOnPoints) {
  Mat4 m;
  // A unit quaternion (0, 0, sin θ, cos θ) rotates by 2θ about z, here 0.8 radians, and the scale
  // and translation then make every 2D entry non-trivial.
  Mat4::createRotation(Quaternion(0, 0, std::sin(0.4f), std::cos(0.4f)), &m);
  m.translate(5, -2, 9);
  Mat4 scale(3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 7, 0, 0, 0, 0, 1);
  m.multiply(scale);

  AffineTransform t;
  mat4ToAffineTransform(m, &t);
  // Mat4 stores columns one after another: m[0] and m[1] are the first column, m[4] and m[5] the
  // second, and m[12] and m[13] the translation.
  EXPECT_EQ(t.a, m.m[0]);
  EXPECT_EQ(t.b, m.m[1]);
  EXPECT_EQ(t.c, m.m[4]);
  EXPECT_EQ(t.d, m.m[5]);
  EXPECT_EQ(t.tx, m.m[12]);
  EXPECT_EQ(t.ty, m.m[13]);
  for (const Vec2& p : {Vec2(0, 0), Vec2(1, 0), Vec2(-4, 6)}) {
    Vec3 r;
    // With w = 1 the translation column is included, matching how the affine transform adds tx and
    // ty.
    m.transformVector(p.x, p.y, 0, 1, &r);
    expectNear(pointApplyAffineTransform(p, t), Vec2(r.x, r.y), 1e-4f);
  }
}

TEST(Plane, DefaultFacesPositiveZThroughTheOrigin) {
  const Plane p;
  EXPECT_EQ(p.normal.x, 0);
  EXPECT_EQ(p.normal.y, 0);
  EXPECT_EQ(p.normal.z, 1);
  EXPECT_EQ(p.distance, 0);
}

}  // namespace
}  // namespace mirelo
