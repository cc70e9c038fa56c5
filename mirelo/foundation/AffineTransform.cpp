/*
 * Applies and composes 2D affine maps held as six floats. Points go through the map directly, and
 * rectangles go through their four corners. translate and rotate premultiply, so the new step acts
 * on a point before t does. concat chains two maps, invert undoes one, and mat4ToAffineTransform
 * reads the 2D part out of a 4x4 matrix.
 */
#include "mirelo/foundation/AffineTransform.h"

#include <algorithm>
#include <cmath>

#include "mirelo/foundation/Mat4.h"

namespace mirelo {

Vec2 pointApplyAffineTransform(const Vec2& p, const AffineTransform& t) {
  // Example: t = {a 2, b 0, c 0, d 3, tx 1, ty -1} maps p (4, 5) to (2*4 + 1, 3*5 - 1) = (9, 14).
  const double x = static_cast<double>(t.a) * p.x + static_cast<double>(t.c) * p.y + t.tx;
  const double y = static_cast<double>(t.b) * p.x + static_cast<double>(t.d) * p.y + t.ty;
  return Vec2(static_cast<float>(x), static_cast<float>(y));
}

Rect rectApplyAffineTransform(const Rect& r, const AffineTransform& t) {
  const float left = r.getMinX();
  const float right = r.getMaxX();
  const float bottom = r.getMinY();
  const float top = r.getMaxY();

  // All four corners are needed because under rotation or shear any of them can be the extreme.
  // Example: the unit square under (x, y) -> (-y, x) gives (0,0), (0,1), (-1,0) and (-1,1), hence
  // Rect(-1, 0, 1, 1).
  const Vec2 corners[4] = {
      pointApplyAffineTransform(Vec2(left, bottom), t),
      pointApplyAffineTransform(Vec2(right, bottom), t),
      pointApplyAffineTransform(Vec2(left, top), t),
      pointApplyAffineTransform(Vec2(right, top), t),
  };
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform affineTransformTranslate(const AffineTransform& t, float x, float y) {
  return AffineTransform{t.a, t.b, t.c, t.d, t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty};
}

AffineTransform affineTransformRotate(const AffineTransform& t, float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  return AffineTransform{
      c * t.a + s * t.c, c * t.b + s * t.d, c * t.c - s * t.a, c * t.d - s * t.b, t.tx, t.ty};
}

AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
  return AffineTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                         t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                         t2.a * t1.tx + t2.c * t1.ty + t2.tx, t2.b * t1.tx + t2.d * t1.ty + t2.ty};
}

AffineTransform affineTransformInvert(const AffineTransform& t) {
  // k is the reciprocal of the determinant. Example: a 2, d 4, tx 6, ty 8 gives k = 1/8 and the
  // inverse {0.5, 0, 0, 0.25, -3, -2}.
  const float k = 1.0f / (t.a * t.d - t.b * t.c);
  return AffineTransform{
      t.d * k, -t.b * k, -t.c * k, t.a * k, k * (t.c * t.ty - t.d * t.tx), k * (t.b * t.tx - t.a * t.ty)};
}

void mat4ToAffineTransform(const Mat4& m, AffineTransform* out) {
  // Elements 0, 1 and 4, 5 hold the 2x2 part and 12, 13 the translation, where a column-major 4x4
  // keeps them.
  out->a = m.m[0];
  out->b = m.m[1];
  out->c = m.m[4];
  out->d = m.m[5];
  out->tx = m.m[12];
  out->ty = m.m[13];
}

}  // namespace mirelo
