// The per-node matrix work of a frame: products, point transforms, inverses.
#include <benchmark/benchmark.h>

#include "mirelo/foundation/AffineTransform.h"
#include "mirelo/foundation/Mat4.h"

namespace {

using mirelo::Mat4;

Mat4 sampleMatrix() {
  Mat4 m;
  // A rotation followed by a translation, so the matrix is neither the identity nor diagonal and
  // no case in the maths is skipped.
  mirelo::Mat4::createRotation(mirelo::Quaternion(0, 0, 0.3826834f, 0.9238795f), &m);
  m.translate(12, -7, 3);
  return m;
}

void BM_Mat4Multiply(benchmark::State& state) {
  Mat4 a = sampleMatrix();
  const Mat4 b = sampleMatrix().getInversed();
  for (auto _ : state) {
    // The product is written back into a, so each iteration depends on the one before and the
    // multiply cannot be taken out of the loop.
    Mat4::multiply(a, b, &a);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_Mat4Multiply);

void BM_Mat4TransformPoint(benchmark::State& state) {
  const Mat4 m = sampleMatrix();
  mirelo::Vec3 p(1, 2, 3);
  for (auto _ : state) {
    // With w of 1 the translation applies as well; the result becomes the next input.
    m.transformVector(p.x, p.y, p.z, 1, &p);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_Mat4TransformPoint);

void BM_Mat4Inverse(benchmark::State& state) {
  Mat4 m = sampleMatrix();
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.inverse());
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_Mat4Inverse);

void BM_Mat4Decompose(benchmark::State& state) {
  const Mat4 m = sampleMatrix();
  for (auto _ : state) {
    mirelo::Vec3 scale, translation;
    mirelo::Quaternion rotation;
    benchmark::DoNotOptimize(m.decompose(&scale, &rotation, &translation));
    benchmark::DoNotOptimize(rotation);
  }
}
BENCHMARK(BM_Mat4Decompose);

void BM_RectApplyAffineTransform(benchmark::State& state) {
  mirelo::AffineTransform t;
  // The same rotation and translation as a 2D affine transform, applied to the four corners of a
  // 64 x 32 rect.
  mirelo::mat4ToAffineTransform(sampleMatrix(), &t);
  const mirelo::Rect r(0, 0, 64, 32);
  for (auto _ : state) benchmark::DoNotOptimize(mirelo::rectApplyAffineTransform(r, t));
}
BENCHMARK(BM_RectApplyAffineTransform);

}  // namespace

BENCHMARK_MAIN();
