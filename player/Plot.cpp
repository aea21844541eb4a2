/*
 * Records the world position and forward axis of the scene's 3D entities at each frame's end, then
 * draws them as an SVG page with a top and a side view next to each other. OnFrameEnd fills
 * tracks_, and WriteSvg reads it without changing it. Only paths and aims come from the recording:
 * colours, names, sizes and boxes are asked of the entities while drawing, so the scene must still
 * exist when WriteSvg runs.
 */
#include "player/Plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Panel size in pixels and the margin around each panel.
constexpr double kPanel = 460.0;
constexpr double kMargin = 40.0;
// Holds the title at y = 24 and the frame count at y = 42, above the panels.
constexpr double kHeader = 56.0;
// Camera colours, in turn.
constexpr const char* kPalette[] = {"#d62728", "#1f77b4", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf", "#e377c2"};
// Most vertices a path is drawn with; longer runs are thinned evenly.
constexpr std::size_t kMaxPathPoints = 1500;
// Aim marks drawn along a camera's path.
constexpr int kAimMarks = 16;

std::string Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

// Keeps names and titles from being read as markup. Each input character is handled once, so the &
// of an entity just written is not escaped again.
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Channels outside 0 to 1 are clamped and alpha is ignored; 0.5 becomes 128, written 80.
std::string Hex(const LuColor& c) {
  const auto byte = [](float v) {
    return static_cast<unsigned>(std::lround(std::clamp(static_cast<double>(v), 0.0, 1.0) * 255.0));
  };
  // Exactly the # sign, six digits and the terminating zero.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  return buffer;
}

// One view: which world axes go right and up on the page.
struct View {
  const char* title;
  // Pointers to members let one drawing loop serve both views: p.*view.right reads x in the top
  // view and z in the side view.
  float LuVector::*right;
  float LuVector::*up;
  const char* right_name;
  const char* up_name;
};

// Maps world coordinates of a view into a panel, one scale for both axes.
struct Frame {
  double left, top;  // panel corner on the page
  double min_right, min_up, scale, offset_right, offset_up;

  double X(double right) const { return left + offset_right + (right - min_right) * scale; }
  // SVG's y grows downwards, so up is subtracted from the panel's bottom edge.
  double Y(double up) const { return top + kPanel - offset_up - (up - min_up) * scale; }
};

// A model's part (or an entity hung on one), drawn within its model's box;
// cameras are drawn wherever they are.
bool InsideAModel(const Hy3dEntity& entity) {
  if (HyIsChildClassOf(&entity, HYCID_CAMERA)) return false;
  // The walk starts at the parent, so a model's own entity is still drawn and only what hangs
  // below it is left out.
  for (const Hy3dEntity* p = entity.GetParent(); p; p = p->GetParent())
    if (p->HasBoxOfItsOwn()) return true;
  return false;
}

}  // namespace

// Tracks are matched to entities by their place among the scene's 3D entities, not by pointer.
// This relies on that order staying the same from frame to frame, with new entities coming last.
// An entity that appears later simply has a shorter track, so an index into positions is not
// always a frame number.
void PlotRecorder::OnFrameEnd(int) {
  ++frames_;
  std::size_t index = 0;
  for (const auto& object : scene_.Objects()) {
    if (!HyIsChildClassOf(object.get(), HYCID_3DENTITY)) continue;
    const auto* entity = static_cast<const Hy3dEntity*>(object.get());
    if (index == tracks_.size()) tracks_.push_back({entity, {}, {}, false});
    Track& track = tracks_[index++];
    LuVector forward;
    entity->GetAxes(&forward, nullptr, nullptr, nullptr);
    track.positions.push_back(entity->GetWorldPosition());
    track.forwards.push_back(forward);
  }
  // A separate pass, because a target may stand after its camera in the scene and get its track
  // only at the end of the first loop. The flag is never cleared: being a target in one frame is
  // enough for the ring.
  for (const Track& camera : tracks_) {
    if (!HyIsChildClassOf(camera.entity, HYCID_TARGETCAMERA)) continue;
    const Hy3dEntity* target = static_cast<const HyTargetCamera*>(camera.entity)->GetCameraTarget();
    for (Track& t : tracks_)
      if (target && t.entity == target) t.targeted = true;
  }
}

void PlotRecorder::WriteSvg(std::ostream& out, const std::string& title) const {
  const View views[2] = {{"Top view", &LuVector::x, &LuVector::z, "X", "Z"},
                         {"Side view", &LuVector::z, &LuVector::y, "Z", "Y"}};
  // The page is 1080 by 616 pixels: two panels of 460 with 40 on each side, and below them 20 more
  // for the legend.
  const double width = 2 * (kPanel + 2 * kMargin);
  const double height = kHeader + kPanel + 2 * kMargin + 20.0;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(width) << "\" height=\"" << Num(height)
      << "\" viewBox=\"0 0 " << Num(width) << " " << Num(height) << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  out << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out << "<text x=\"" << Num(kMargin) << "\" y=\"24\" font-size=\"16\" font-weight=\"bold\">" << Escape(title)
      << "</text>\n";
  out << "<text x=\"" << Num(kMargin) << "\" y=\"42\" fill=\"#555555\">" << frames_
      << " frames; camera paths with their aim, targets ringed, entities and models as boxes</text>\n";

  // Cameras get colours in the scene's order; the legend lists them.
  std::vector<std::string> colours(tracks_.size());
  // Entities that are not cameras keep an empty colour, which the legend uses to skip them. The
  // eighth camera starts the palette again.
  int cameras = 0;
  for (std::size_t i = 0; i < tracks_.size(); ++i)
    if (HyIsChildClassOf(tracks_[i].entity, HYCID_CAMERA))
      colours[i] = kPalette[static_cast<std::size_t>(cameras++) % std::size(kPalette)];

  for (int v = 0; v < 2; ++v) {
    const View& view = views[v];
    // Bounds of everything drawn, with a margin, at least one unit across.
    double lo_r = std::numeric_limits<double>::max(), hi_r = -lo_r, lo_u = lo_r, hi_u = -lo_r;
    // Positions alone set the bounds; the extent of boxes and aim lines is not counted.
    for (const Track& t : tracks_)
      for (const LuVector& p : t.positions) {
        lo_r = std::min(lo_r, static_cast<double>(p.*view.right));
        hi_r = std::max(hi_r, static_cast<double>(p.*view.right));
        lo_u = std::min(lo_u, static_cast<double>(p.*view.up));
        hi_u = std::max(hi_u, static_cast<double>(p.*view.up));
      }
    // Without any recorded position the bounds are still inverted, so they collapse to the origin.
    if (lo_r > hi_r) lo_r = hi_r = lo_u = hi_u = 0.0;
    // The minimum of 1 keeps the scale finite when nothing moves or there is a single entity. With
    // extents of 10 and 5 the span is 11.5 and the scale 40 pixels a unit; the offsets are then 30
    // and 130, which centres the drawing in the panel.
    const double span = std::max({hi_r - lo_r, hi_u - lo_u, 1.0}) * 1.15;
    const double scale = kPanel / span;
    Frame f{kMargin + v * (kPanel + 2 * kMargin), kHeader + kMargin, lo_r, lo_u, scale,
            (kPanel - (hi_r - lo_r) * scale) / 2, (kPanel - (hi_u - lo_u) * scale) / 2};
    // A length in world units that comes to 27.6 pixels at any scale. An aim pointing partly out
    // of the view's plane looks shorter.
    const double aim = span * 0.06;

    out << "<g>\n<rect x=\"" << Num(f.left) << "\" y=\"" << Num(f.top) << "\" width=\"" << Num(kPanel)
        << "\" height=\"" << Num(kPanel) << "\" fill=\"#fafafa\" stroke=\"#cccccc\"/>\n";
    out << "<text x=\"" << Num(f.left) << "\" y=\"" << Num(f.top - 8) << "\" font-weight=\"bold\">" << view.title
        << " (" << view.right_name << " right, " << view.up_name << " up)</text>\n";
    // World axes through the origin, when the origin is in the panel.
    const double ox = f.X(0.0), oy = f.Y(0.0);
    if (ox > f.left && ox < f.left + kPanel)
      out << "<line x1=\"" << Num(ox) << "\" y1=\"" << Num(f.top) << "\" x2=\"" << Num(ox) << "\" y2=\""
          << Num(f.top + kPanel) << "\" stroke=\"#dddddd\"/>\n";
    if (oy > f.top && oy < f.top + kPanel)
      out << "<line x1=\"" << Num(f.left) << "\" y1=\"" << Num(oy) << "\" x2=\"" << Num(f.left + kPanel)
          << "\" y2=\"" << Num(oy) << "\" stroke=\"#dddddd\"/>\n";

    for (std::size_t i = 0; i < tracks_.size(); ++i) {
      const Track& t = tracks_[i];
      // The code below takes the first and last position, so a track must have at least one.
      if (t.positions.empty() || InsideAModel(*t.entity)) continue;
      const bool camera = HyIsChildClassOf(t.entity, HYCID_CAMERA);
      const LuVector& last = t.positions.back();
      const double lx = f.X(last.*view.right), ly = f.Y(last.*view.up);
      const std::string colour = camera ? colours[i] : Hex(t.entity->GetColor());
      // The path, thinned evenly to at most kMaxPathPoints vertices.
      const std::size_t n = t.positions.size();
      // Division rounded up: 1500 positions give a stride of 1, 1501 give 2 and so 751 vertices.
      const std::size_t stride = std::max<std::size_t>(1, (n + kMaxPathPoints - 1) / kMaxPathPoints);
      bool moved = false;
      // Compared with the start rather than the end, so a path that returns to where it began
      // still counts as moved.
      for (const LuVector& p : t.positions) moved = moved || !(p == t.positions.front());
      if (moved) {
        out << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"" << (camera ? "2" : "1")
            << "\"" << (camera ? "" : " stroke-dasharray=\"4 3\"") << " points=\"";
        for (std::size_t k = 0; k < n; k += stride)
          out << Num(f.X(t.positions[k].*view.right)) << "," << Num(f.Y(t.positions[k].*view.up)) << " ";
        // The stride may step over the last position, so it is always added; a repeated point does
        // not show.
        out << Num(lx) << "," << Num(ly) << "\"/>\n";
      }
      if (camera) {
        // Aim marks along the path, then the final aim, longer and darker.
        const std::size_t marks = std::min<std::size_t>(n, kAimMarks);
        for (std::size_t m = 0; m < marks; ++m) {
          // Spreads the marks from the first position to the last: with 101 positions and 16
          // marks, mark 1 is at 6 and mark 15 at 100. A single mark is handled apart to avoid
          // dividing by zero.
          const std::size_t k = marks == 1 ? 0 : m * (n - 1) / (marks - 1);
          const LuVector& p = t.positions[k];
          const LuVector& d = t.forwards[k];
          // The .* operator binds tighter than *, so this is aim times the component of d.
          out << "<line x1=\"" << Num(f.X(p.*view.right)) << "\" y1=\"" << Num(f.Y(p.*view.up)) << "\" x2=\""
              << Num(f.X(p.*view.right + aim * d.*view.right)) << "\" y2=\"" << Num(f.Y(p.*view.up + aim * d.*view.up))
              << "\" stroke=\"" << colour << "\" stroke-opacity=\"0.5\"/>\n";
        }
        const LuVector& d = t.forwards.back();
        out << "<line x1=\"" << Num(lx) << "\" y1=\"" << Num(ly) << "\" x2=\""
            << Num(f.X(last.*view.right + 2 * aim * d.*view.right)) << "\" y2=\""
            << Num(f.Y(last.*view.up + 2 * aim * d.*view.up)) << "\" stroke=\"" << colour
            << "\" stroke-width=\"2.5\"/>\n";
        const LuVector& first = t.positions.front();
        // The hollow circle marks the start of the path and the filled one its end.
        out << "<circle cx=\"" << Num(f.X(first.*view.right)) << "\" cy=\"" << Num(f.Y(first.*view.up))
            << "\" r=\"3\" fill=\"none\" stroke=\"" << colour << "\"/>\n";
        out << "<circle cx=\"" << Num(lx) << "\" cy=\"" << Num(ly) << "\" r=\"4\" fill=\"" << colour << "\"/>\n";
      } else if (LuVector lo, hi; t.entity->HasBoxOfItsOwn() && t.entity->GetWorldBox(&lo, &hi)) {
        // A model: its world box as it ends, the part's boxes within it.
        const double x = f.X(lo.*view.right), y = f.Y(hi.*view.up);
        // At least one pixel each way, so a flat model stays visible.
        out << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" width=\""
            << Num(std::max(1.0, f.X(hi.*view.right) - x)) << "\" height=\"" << Num(std::max(1.0, f.Y(lo.*view.up) - y))
            << "\" fill=\"" << colour << "\" fill-opacity=\"0.3\" stroke=\"#333333\"/>\n";
      } else {
        // A square around the last position, never smaller than 6 pixels a side however small the
        // entity is at this scale.
        const double half = std::max(3.0, t.entity->GetSize() * scale / 2);
        out << "<rect x=\"" << Num(lx - half) << "\" y=\"" << Num(ly - half) << "\" width=\"" << Num(2 * half)
            << "\" height=\"" << Num(2 * half) << "\" fill=\"" << colour << "\" fill-opacity=\"0.6\" stroke=\"#333333\"/>\n";
      }
      if (t.targeted)
        out << "<circle cx=\"" << Num(lx) << "\" cy=\"" << Num(ly) << "\" r=\"9\" fill=\"none\" stroke=\"#000000\""
            << " stroke-dasharray=\"2 2\"/>\n";
      out << "<text x=\"" << Num(lx + 7) << "\" y=\"" << Num(ly - 7) << "\" fill=\"#222222\">"
          << Escape(t.entity->GetName()) << "</text>\n";
    }
    out << "</g>\n";
  }
  // Legend: one swatch per camera.
  double x = kMargin;
  const double y = height - 14;
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    if (colours[i].empty()) continue;
    out << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y - 9) << "\" width=\"12\" height=\"10\" fill=\"" << colours[i]
        << "\"/><text x=\"" << Num(x + 16) << "\" y=\"" << Num(y) << "\">" << Escape(tracks_[i].entity->GetName())
        << "</text>\n";
    // The text's width is not measured but estimated at 7 pixels a character, plus 30 for the
    // swatch and the gap: a name of 4 characters advances by 58.
    x += 30 + 7.0 * static_cast<double>(tracks_[i].entity->GetName().size());
  }
  out << "</svg>\n";
}
