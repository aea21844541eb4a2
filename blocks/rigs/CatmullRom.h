// A centripetal Catmull-Rom spline (alpha 0.5) through a list of points, and
// the table of its arc length that turns a distance along it into a point.
// Centripetal knots keep every segment free of cusps and loops, however
// unevenly the points are spaced.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

#include "hy2/Hy2dCurve.h"
#include "hy2/LuMath.h"

// One segment, from p[1] to p[2], with p[0] and p[3] the points around it
// and t their knots.
struct SplineSegment {
  LuVector p[4];
  float t[4];

  // The point at u (0 at p[1], 1 at p[2], both exactly; beyond them the same
  // cubic goes on): the Barry-Goldman pyramid of linear interpolations
  // between the knots.
  LuVector At(float u) const {
    if (u == 0.0f) return p[1];
    if (u == 1.0f) return p[2];
    const float s = t[1] + (t[2] - t[1]) * u;
    const auto mix = [s](const LuVector& a, const LuVector& b, float ta, float tb) {
      return a * ((tb - s) / (tb - ta)) + b * ((s - ta) / (tb - ta));
    };
    const LuVector a1 = mix(p[0], p[1], t[0], t[1]);
    const LuVector a2 = mix(p[1], p[2], t[1], t[2]);
    const LuVector a3 = mix(p[2], p[3], t[2], t[3]);
    const LuVector b1 = mix(a1, a2, t[0], t[2]);
    const LuVector b2 = mix(a2, a3, t[1], t[3]);
    return mix(b1, b2, t[1], t[2]);
  }
};

// The spline through points, in their order; closed, the last point joins
// the first. An open spline's end segments run towards a point mirrored
// through the end point, so it leaves its ends straight towards its neighbours.
class CatmullRom {
 public:
  CatmullRom(std::span<const LuVector> points, bool closed) : points_(points), closed_(closed) {}

  int SegmentCount() const {
    const int n = static_cast<int>(points_.size());
    return n < 2 ? 0 : closed_ ? n : n - 1;
  }

  // Segment i runs from point i to point i + 1.
  SplineSegment Segment(int i) const {
    SplineSegment segment{{Point(i - 1), Point(i), Point(i + 1), Point(i + 2)}, {0.0f, 0.0f, 0.0f, 0.0f}};
    for (int k = 1; k < 4; ++k) {
      // The square root of the distance; points on one another still get a
      // knot step, so no interpolation divides by zero.
      const float step = std::sqrt(Magnitude(segment.p[k] - segment.p[k - 1]));
      segment.t[k] = segment.t[k - 1] + std::max(step, 1e-4f);
    }
    return segment;
  }

 private:
  LuVector Point(int i) const {
    const int n = static_cast<int>(points_.size());
    if (closed_) return points_[static_cast<std::size_t>((i % n + n) % n)];
    if (i < 0) return points_[0] * 2.0f - points_[1];
    if (i >= n) return points_[static_cast<std::size_t>(n - 1)] * 2.0f - points_[static_cast<std::size_t>(n - 2)];
    return points_[static_cast<std::size_t>(i)];
  }

  std::span<const LuVector> points_;
  bool closed_;
};

// Where along the spline a distance lies: a segment and the u within it.
struct SplinePlace {
  SplineSegment segment;
  float u;
};

// The spline's length sampled at a fixed number of points per segment, as
// points of a curve (at x = k, the length up to the k-th sample), the form a
// block keeps it in between frames; in a buffer the caller owns
// (SegmentCount() * kSamples + 1 points), so it is built without allocating.
class ArcLengthTable {
 public:
  static constexpr int kSamples = 16;  // per segment

  // How many samples the table of the spline holds.
  static std::size_t SizeFor(const CatmullRom& spline) {
    return static_cast<std::size_t>(spline.SegmentCount()) * kSamples + 1;
  }

  // Measures the spline into samples (at least SizeFor(spline) of them).
  ArcLengthTable(const CatmullRom& spline, std::span<Hy2dPoint> samples)
      : spline_(spline), samples_(samples.first(SizeFor(spline))) {
    samples[0] = {0.0f, 0.0f};
    std::size_t k = 0;
    for (int i = 0; i < spline.SegmentCount(); ++i) {
      const SplineSegment segment = spline.Segment(i);
      LuVector last = segment.p[1];
      for (int j = 1; j <= kSamples; ++j, ++k) {
        const LuVector next = segment.At(static_cast<float>(j) / kSamples);
        samples[k + 1] = {static_cast<float>(k + 1), samples[k].y + Magnitude(next - last)};
        last = next;
      }
    }
  }
  // Takes samples measured before for this same spline (SizeFor(spline) of them).
  struct Measured {};
  ArcLengthTable(const CatmullRom& spline, std::span<const Hy2dPoint> samples, Measured)
      : spline_(spline), samples_(samples.first(SizeFor(spline))) {}

  std::span<const Hy2dPoint> Samples() const { return samples_; }

  float Total() const { return samples_.back().y; }

  // The place at a distance from the start (clamped to the spline). Between
  // two samples u is found where the distance from the first sample is the
  // rest of the way: a few steps of false position, as the distance grows
  // with u but not evenly (where the points are spaced unevenly it changes
  // several times over within a segment).
  SplinePlace At(float distance) const {
    const auto last = static_cast<std::ptrdiff_t>(samples_.size()) - 2;
    const auto after = std::upper_bound(samples_.begin(), samples_.end(), distance,
                                        [](float d, const Hy2dPoint& sample) { return d < sample.y; });
    const std::ptrdiff_t k = std::clamp<std::ptrdiff_t>(after - samples_.begin() - 1, 0, last);
    const float from = samples_[static_cast<std::size_t>(k)].y, to = samples_[static_cast<std::size_t>(k + 1)].y;
    const float rest = std::clamp(distance - from, 0.0f, to - from);
    SplinePlace place{spline_.Segment(static_cast<int>(k / kSamples)), 0.0f};
    const float first = static_cast<float>(k % kSamples) / kSamples;
    const LuVector start = place.segment.At(first);
    // Bracketed: the miss is -rest at the first sample and (to - from) - rest at the next.
    float lo = first, hi = first + 1.0f / kSamples, missLo = -rest, missHi = to - from - rest;
    for (int step = 0; step < kRefinements && missHi - missLo > 0.0f; ++step) {
      const float u = lo + (hi - lo) * (-missLo / (missHi - missLo));
      const float miss = Magnitude(place.segment.At(u) - start) - rest;
      if (miss < 0.0f) {
        lo = u, missLo = miss;
      } else {
        hi = u, missHi = miss;
      }
    }
    place.u = missHi - missLo > 0.0f ? lo + (hi - lo) * (-missLo / (missHi - missLo)) : hi;
    return place;
  }

 private:
  static constexpr int kRefinements = 3;
  const CatmullRom& spline_;
  std::span<const Hy2dPoint> samples_;
};
