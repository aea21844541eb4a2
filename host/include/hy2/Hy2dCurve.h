// A 2D curve y(x) through a list of control points.
//
// Between control points the curve is a monotone cubic (Fritsch-Carlson
// Hermite): it passes through every point, never overshoots between them, and
// a curve through two points is the straight line between them. Outside the
// first and last x it holds the end values. A curve with no points is y = 0.
// Text form: "x,y;x,y;..." with the points in increasing x.
#pragma once

#include <vector>

#include "hy2/HyApi.h"

struct Hy2dPoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const Hy2dPoint&) const = default;
};

class HY_API Hy2dCurve {
 public:
  Hy2dCurve() = default;
  // The points must be sorted by strictly increasing x (the parser checks it).
  explicit Hy2dCurve(std::vector<Hy2dPoint> points);

  float GetY(float x) const;  // [any]
  const std::vector<Hy2dPoint>& Points() const { return points_; }
  bool operator==(const Hy2dCurve& o) const { return points_ == o.points_; }

 private:
  friend struct HyAbiLayout;  // pins this layout (host/src/HyAbiLayout.cpp)
  std::vector<Hy2dPoint> points_;
  std::vector<double> tangents_;  // dy/dx at each point (beyond a float between close points)
};
