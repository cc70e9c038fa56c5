#pragma once

#include "mirelo/foundation/Rect.h"
#include "mirelo/foundation/Vec2.h"

namespace mirelo {

class Mat4;

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty. In a Mat4 the six values sit at elements 0, 1,
// 4, 5, 12 and 13. Built by the free functions below; a value made without them is all zeros.
struct AffineTransform {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
  float tx = 0.0f;
  float ty = 0.0f;
};

// The products and sums are taken in double and rounded to float once per component.
Vec2 pointApplyAffineTransform(const Vec2& p, const AffineTransform& t);
// The axis-aligned bounds of the four transformed corners of r.
Rect rectApplyAffineTransform(const Rect& r, const AffineTransform& t);
// t preceded by a translation by (x, y).
AffineTransform affineTransformTranslate(const AffineTransform& t, float x, float y);
// t preceded by a rotation by angle radians.
AffineTransform affineTransformRotate(const AffineTransform& t, float angle);
// t1 followed by t2.
AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// The inverse map. A singular t (a d - b c = 0) has none: its result holds infinities or NaNs.
AffineTransform affineTransformInvert(const AffineTransform& t);
// Copies the six 2D elements of m.
void mat4ToAffineTransform(const Mat4& m, AffineTransform* out);

}  // namespace mirelo
