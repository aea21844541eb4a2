#include "hy2/Hy2dCurve.h"

#include <algorithm>
#include <cmath>

Hy2dCurve::Hy2dCurve(std::vector<Hy2dPoint> points) : points_(std::move(points)) {
  // Fritsch-Carlson: start from the secant slopes, average them at inner
  // points, and zero a tangent where the data turns, so no segment overshoots.
  // In double precision: the slope between two close points of far-apart
  // floats is beyond a float.
  const std::size_t n = points_.size();
  tangents_.assign(n, 0.0);
  if (n < 2) return;
  std::vector<double> secants(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i)
    secants[i] =
        (static_cast<double>(points_[i + 1].y) - points_[i].y) / (static_cast<double>(points_[i + 1].x) - points_[i].x);
  tangents_[0] = secants[0];
  tangents_[n - 1] = secants[n - 2];
  for (std::size_t i = 1; i + 1 < n; ++i)
    tangents_[i] = (secants[i - 1] * secants[i] <= 0.0) ? 0.0 : 0.5 * (secants[i - 1] + secants[i]);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (secants[i] == 0.0) {
      tangents_[i] = tangents_[i + 1] = 0.0;
      continue;
    }
    const double a = tangents_[i] / secants[i];
    const double b = tangents_[i + 1] / secants[i];
    const double h = a * a + b * b;
    if (h > 9.0) {
      const double t = 3.0 / std::sqrt(h);
      tangents_[i] = t * a * secants[i];
      tangents_[i + 1] = t * b * secants[i];
    }
  }
}

float Hy2dCurve::GetY(float x) const {
  if (points_.empty()) return 0.0f;
  if (!(x > points_.front().x)) return points_.front().y;  // NaN holds the start too
  if (x >= points_.back().x) return points_.back().y;
  const auto upper =
      std::upper_bound(points_.begin(), points_.end(), x, [](float value, const Hy2dPoint& p) { return value < p.x; });
  const std::size_t i = static_cast<std::size_t>(upper - points_.begin()) - 1;
  const Hy2dPoint& p0 = points_[i];
  const Hy2dPoint& p1 = points_[i + 1];
  // In double precision, as the tangents; the result lies between p0.y and p1.y.
  const double h = static_cast<double>(p1.x) - p0.x;
  const double t = (static_cast<double>(x) - p0.x) / h;
  if (points_.size() == 2)
    return static_cast<float>(p0.y + t * (static_cast<double>(p1.y) - p0.y));  // the straight line
  const double t2 = t * t, t3 = t2 * t;
  const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
  return static_cast<float>(h00 * p0.y + h10 * h * tangents_[i] + h01 * p1.y + h11 * h * tangents_[i + 1]);
}
