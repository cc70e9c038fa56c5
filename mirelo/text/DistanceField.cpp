#include "mirelo/text/DistanceField.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// The anti-aliased Euclidean distance transform: every pixel gets the distance to the nearest edge of the
// shape, where fractional coverage places the edge inside a pixel along the local gradient.

constexpr double kFar = 1000000.0;
constexpr double kAxialWeight = 1.4142136;
constexpr double kMinImprovement = 0.001;

struct Grid {
  int width = 0;
  int height = 0;
  std::vector<double> value;   // coverage 0..1
  std::vector<double> gx, gy;  // unit gradient at edge pixels
  std::vector<int> dx, dy;     // offset from the pixel back to its nearest edge pixel
  std::vector<double> dist;
};

void computeGradient(Grid& g) {
  const int w = g.width;
  for (int y = 1; y + 1 < g.height; ++y) {
    for (int x = 1; x + 1 < w; ++x) {
      const int k = y * w + x;
      const double v = g.value[k];
      if (v <= 0.0 || v >= 1.0) continue;
      const double* p = g.value.data();
      double gx = -p[k - w - 1] - kAxialWeight * p[k - 1] - p[k + w - 1] + p[k - w + 1] +
                  kAxialWeight * p[k + 1] + p[k + w + 1];
      double gy = -p[k - w - 1] - kAxialWeight * p[k - w] - p[k - w + 1] + p[k + w - 1] +
                  kAxialWeight * p[k + w] + p[k + w + 1];
      const double length = gx * gx + gy * gy;
      if (length > 0.0) {
        const double inverse = 1.0 / std::sqrt(length);
        gx *= inverse;
        gy *= inverse;
      }
      g.gx[k] = gx;
      g.gy[k] = gy;
    }
  }
}

// Distance from a pixel's centre to the edge that crosses it, from its coverage and the edge's normal.
double edgeDistance(double gx, double gy, double a) {
  if (gx == 0.0 || gy == 0.0) return 0.5 - a;
  double length = std::sqrt(gx * gx + gy * gy);
  gx = std::fabs(gx) / length;
  gy = std::fabs(gy) / length;
  if (gx < gy) std::swap(gx, gy);
  const double a1 = 0.5 * gy / gx;
  if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
  if (a < 1.0 - a1) return (0.5 - a) * gx;
  return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// Distance from pixel c to the edge inside the pixel that lies (ox, oy) back from it.
double distanceVia(const Grid& g, int c, int ox, int oy) {
  const int closest = c - ox - oy * g.width;
  const double a = std::clamp(g.value[closest], 0.0, 1.0);
  if (a == 0.0) return kFar;
  const double di = std::sqrt(static_cast<double>(ox * ox + oy * oy));
  const double df = di == 0.0 ? edgeDistance(g.gx[closest], g.gy[closest], a)
                              : edgeDistance(static_cast<double>(ox), static_cast<double>(oy), a);
  return di + df;
}

// Tries the nearest edge of the neighbour at (nx, ny) for pixel (x, y).
bool relax(Grid& g, int x, int y, int nx, int ny) {
  if (nx < 0 || ny < 0 || nx >= g.width || ny >= g.height) return false;
  const int c = y * g.width + x;
  const int n = ny * g.width + nx;
  const int ox = g.dx[n] + (x - nx);
  const int oy = g.dy[n] + (y - ny);
  const double candidate = distanceVia(g, c, ox, oy);
  if (candidate < g.dist[c] - kMinImprovement) {
    g.dx[c] = ox;
    g.dy[c] = oy;
    g.dist[c] = candidate;
    return true;
  }
  return false;
}

void transform(Grid& g) {
  const int w = g.width;
  const int h = g.height;
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  g.gx.assign(count, 0.0);
  g.gy.assign(count, 0.0);
  g.dx.assign(count, 0);
  g.dy.assign(count, 0);
  g.dist.assign(count, 0.0);
  computeGradient(g);
  for (size_t k = 0; k < count; ++k) {
    const double v = g.value[k];
    if (v <= 0.0) {
      g.dist[k] = kFar;
    } else if (v < 1.0) {
      g.dist[k] = edgeDistance(g.gx[k], g.gy[k], v);
    }
  }

  // Raster sweeps over the eight neighbours, forwards then backwards, until nothing improves.
  bool changed = true;
  while (changed) {
    changed = false;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (g.dist[y * w + x] <= 0.0) continue;
        changed |= relax(g, x, y, x - 1, y);
        changed |= relax(g, x, y, x - 1, y - 1);
        changed |= relax(g, x, y, x, y - 1);
        changed |= relax(g, x, y, x + 1, y - 1);
      }
      for (int x = w - 1; x >= 0; --x) {
        if (g.dist[y * w + x] <= 0.0) continue;
        changed |= relax(g, x, y, x + 1, y);
      }
    }
    for (int y = h - 1; y >= 0; --y) {
      for (int x = w - 1; x >= 0; --x) {
        if (g.dist[y * w + x] <= 0.0) continue;
        changed |= relax(g, x, y, x + 1, y);
        changed |= relax(g, x, y, x + 1, y + 1);
        changed |= relax(g, x, y, x, y + 1);
        changed |= relax(g, x, y, x - 1, y + 1);
      }
      for (int x = 0; x < w; ++x) {
        if (g.dist[y * w + x] <= 0.0) continue;
        changed |= relax(g, x, y, x - 1, y);
      }
    }
  }
  for (double& d : g.dist) d = std::max(d, 0.0);
}

}  // namespace

std::vector<uint8_t> makeDistanceField(const uint8_t* image, int width, int height, int spread) {
  if (!image || width <= 0 || height <= 0 || spread < 0) return {};
  Grid g;
  g.width = width + 2 * spread;
  g.height = height + 2 * spread;
  const size_t count = static_cast<size_t>(g.width) * static_cast<size_t>(g.height);
  g.value.assign(count, 0.0);
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      g.value[static_cast<size_t>((j + spread) * g.width + i + spread)] = image[j * width + i] / 255.0;
    }
  }
  transform(g);
  const std::vector<double> outside = g.dist;
  for (double& v : g.value) v = 1.0 - v;
  transform(g);
  const std::vector<double>& inside = g.dist;

  std::vector<uint8_t> field(count);
  for (size_t k = 0; k < count; ++k) {
    const double level = 128.0 - 16.0 * (outside[k] - inside[k]);
    field[k] = static_cast<uint8_t>(std::clamp(level, 0.0, 255.0));
  }
  return field;
}

}  // namespace mirelo
