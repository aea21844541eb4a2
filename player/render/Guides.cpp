/*
 * Turns a view rectangle and optional zones into translucent rectangles in the painter's batch.
 * The thirds are added whenever the picture is large enough, the zones only when given. Zone
 * fractions pass through one pair of converters to pixels, so tint, outlines and cross share the
 * same clamped edges.
 */
#include "player/render/Guides.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Rgba kThirds{1.0f, 1.0f, 1.0f, 0.55f};
constexpr Rgba kShadow{0.0f, 0.0f, 0.0f, 0.35f};
constexpr Rgba kSoftZone{0.35f, 0.62f, 1.0f, 0.9f};
constexpr Rgba kBeyondSoft{0.9f, 0.15f, 0.12f, 0.14f};
constexpr Rgba kDeadZone{1.0f, 1.0f, 1.0f, 0.85f};

// A line of the given width at x (vertical) or y, with a faint dark one beside it so it shows on light ground.
void Rule(OverlayPainter& painter, bool vertical, float at, float from, float to, float width) {
  // The shadow starts where the light line ends, so the two translucent strips never overlap and
  // blend.
  if (vertical) {
    painter.Rect(at + width, from, at + 2.0f * width, to, kShadow);
    painter.Rect(at, from, at + width, to, kThirds);
  } else {
    painter.Rect(from, at + width, to, at + 2.0f * width, kShadow);
    painter.Rect(from, at, to, at + width, kThirds);
  }
}

}  // namespace

void AddGuides(OverlayPainter& painter, const HyViewRect& rect, const std::optional<ComposeZones>& zones) {
  const float w = rect.right - rect.left, h = rect.bottom - rect.top;
  // Written as a negated test so that a NaN size returns too; past it left < right and top <
  // bottom, which the clamps below need.
  if (!(w >= 3.0f) || !(h >= 3.0f)) return;
  const float width = std::max(1.0f, std::round(h / 360.0f));
  for (const float share : {1.0f / 3.0f, 2.0f / 3.0f}) {
    // Centred on the third, in whole pixels.
    Rule(painter, true, std::round(rect.left + share * w - 0.5f * width), rect.top, rect.bottom, width);
    // At top 0 and h = 720, width is 2 and the first line covers y 239 to 241, its shadow 241 to
    // 243.
    Rule(painter, false, std::round(rect.top + share * h - 0.5f * width), rect.left, rect.right, width);
  }
  if (!zones) return;
  // Fractions of the picture about its centre (+y up) to pixels, kept within the picture.
  const auto px = [&](float x) { return std::clamp(rect.left + (0.5f + x) * w, rect.left, rect.right); };
  // Pixels grow downwards, hence the minus: y = 0.25 at top 0 and h = 720 gives 180.
  const auto py = [&](float y) { return std::clamp(rect.top + (0.5f - y) * h, rect.top, rect.bottom); };
  const float softLeft = px(zones->x - zones->softX), softRight = px(zones->x + zones->softX);
  const float softTop = py(zones->y + zones->softY), softBottom = py(zones->y - zones->softY);
  // Top and bottom strips span the full width and the side ones only the rows between, so no
  // corner is tinted twice.
  painter.Rect(rect.left, rect.top, rect.right, softTop, kBeyondSoft);
  painter.Rect(rect.left, softBottom, rect.right, rect.bottom, kBeyondSoft);
  painter.Rect(rect.left, softTop, softLeft, softBottom, kBeyondSoft);
  painter.Rect(softRight, softTop, rect.right, softBottom, kBeyondSoft);
  const float line = std::max(1.0f, std::round(h / 300.0f));
  painter.Frame(softLeft, softTop, softRight, softBottom, line, kSoftZone);
  painter.Frame(px(zones->x - zones->deadX), py(zones->y + zones->deadY), px(zones->x + zones->deadX),
                py(zones->y - zones->deadY), line, kDeadZone);
  const float cx = std::round(px(zones->x)), cy = std::round(py(zones->y)), arm = std::round(0.02f * h) + 2.0f;
  painter.Rect(cx - arm, cy - 0.5f * line, cx + arm, cy + 0.5f * line, kDeadZone);
  painter.Rect(cx - 0.5f * line, cy - arm, cx + 0.5f * line, cy + arm, kDeadZone);
}
