#include "player/output/Plot.h"
#include "HyEntityHost.h"

#include "player/output/TextWidth.h"
#include "HyBehaviorHost.h"
#include "HyPrototypeHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

// Page layout, in pixels.
constexpr double kPanel = 460.0;  // each view is a square panel
constexpr double kLeft = 64.0;    // room for the up axis' numbers
constexpr double kGap = 84.0;     // between the panels
constexpr double kRight = 24.0;
constexpr double kTop = 104.0;   // title, notes and the panel's heading
constexpr double kBelow = 52.0;  // the right axis' numbers and name
constexpr double kLegendRow = 20.0;
constexpr double kFont = 12.0;  // the picture's text, but for the title
constexpr double kPageWidth = kLeft + 2 * kPanel + kGap + kRight;
// The time panel, under the views: the strip of live cameras, then two charts.
constexpr double kTimeWidth = 2 * kPanel + kGap;
constexpr double kStrip = 14.0, kStripHeight = 24.0;  // from the panel's top
constexpr double kCharts[2] = {72.0, 184.0};
constexpr double kChartHeight = 80.0;
constexpr double kTimePanelHeight = 310.0;
// Page coordinates stay within this: anything farther is off the page (and clipped) anyway.
constexpr double kFarPixels = 1e5;

// Camera colours, in turn.
constexpr const char* kPalette[] = {"#d62728", "#1f77b4", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf", "#e377c2"};

// Detail. Up to kDetailedPaths paths in a view, each is drawn with up to
// kMaxPathPoints vertices, kAimMarks aim marks and its start; beyond that, the
// paths share kPointBudget vertices (at least 2 each) and show their end and
// final aim only.
constexpr std::size_t kMaxPathPoints = 1500;
constexpr std::size_t kDetailedPaths = 1000;
constexpr std::size_t kPointBudget = 50000;
constexpr std::size_t kAimMarks = 16;
constexpr std::size_t kLabels = 40;         // most names written in a view
constexpr std::size_t kLabelChars = 32;     // longer names are cut short
constexpr std::size_t kLegendCameras = 12;  // then "and N more"
constexpr std::size_t kNamedOutliers = 3;   // then "and N more"

// Bounds: a view spans the bulk of the positions (kBulk to 1 - kBulk of them on
// each axis) and whatever lies within kReach such spans of it; farther
// positions are cut off at the panel's edge, with a note.
constexpr double kBulk = 0.05;
constexpr double kReach = 10.0;

std::string Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", std::clamp(v, -kFarPixels, kFarPixels));
  return buffer;
}

// The length of the UTF-8 sequence at text[i] and its code point, or 0 when
// the bytes there are not UTF-8 (or encode no character).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& code) {
  const auto b = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  char32_t least = 0;
  if (b < 0x80) {
    code = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0) length = 2, code = b & 0x1F, least = 0x80;
  else if ((b & 0xF0) == 0xE0) length = 3, code = b & 0x0F, least = 0x800;
  else if ((b & 0xF8) == 0xF0) length = 4, code = b & 0x07, least = 0x10000;
  else return 0;
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// A text as the picture shows it, and its length in characters.
struct Shown {
  std::string xml;
  std::size_t chars = 0;
  double width = 0;  // drawn at kFont, estimated
};

// Makes any text safe for SVG and for a terminal showing the file: control
// characters become escapes (\n, \x1B; C1 controls \u009B), bytes that are not
// UTF-8 become U+FFFD, XML's own characters become entities, and a text
// longer than maxChars is cut short with an ellipsis.
Shown Display(std::string_view text, std::size_t maxChars = std::string_view::npos) {
  Shown shown;
  std::string plain;  // the characters as drawn, for the width
  char escape[16];
  for (std::size_t i = 0; i < text.size();) {
    if (shown.chars >= maxChars) {
      shown.xml += "\u2026";
      plain += "\u2026";
      ++shown.chars;
      break;
    }
    char32_t code = 0;
    const std::size_t length = DecodeUtf8(text, i, code);
    std::string_view piece = text.substr(i, length);
    if (!length) code = 0xFFFD, piece = "\uFFFD";
    i += length ? length : 1;
    if (code == '\n') piece = "\\n";
    else if (code == '\t') piece = "\\t";
    else if (code == '\r') piece = "\\r";
    else if (code < 0x20 || code == 0x7F)
      piece = {escape,
               static_cast<std::size_t>(std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(code)))};
    else if ((code >= 0x80 && code <= 0x9F) || code == 0xFFFE || code == 0xFFFF)
      piece = {escape,
               static_cast<std::size_t>(std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(code)))};
    else if (code == '<') piece = "&lt;";
    else if (code == '>') piece = "&gt;";
    else if (code == '&') piece = "&amp;";
    else if (code == '"') piece = "&quot;";
    shown.xml += piece;
    shown.chars += piece[0] == '&' ? 1 : (piece[0] == '\\' ? piece.size() : 1);
    plain += piece[0] == '&' ? text.substr(i - 1, 1) : piece;
  }
  shown.width = TextWidth(plain, kFont);
  return shown;
}

std::string Hex(const LuColor& c) {
  const auto byte = [](float v) {
    return static_cast<unsigned>(std::lround(std::clamp(static_cast<double>(v), 0.0, 1.0) * 255.0));
  };
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  return buffer;
}

// "3e+38" style: short, for a position in a note.
std::string Short(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3g", v + 0.0);
  return buffer;
}

bool Finite(const LuVector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// One view: which world axes go right and up on the page.
struct View {
  const char* id;
  const char* title;
  float LuVector::*right;
  float LuVector::*up;
  const char* rightName;
  const char* upName;
};

struct Range {
  double lo = 0.0, hi = 0.0;
  bool Contains(double v) const { return v >= lo && v <= hi; }
};

// The range a view shows on one axis: the bulk of the values, widened to take
// in every value within kReach of its span (at least 1 unit).
Range ViewRange(std::vector<double> values) {
  if (values.empty()) return {};
  const auto at = [&](double fraction) {
    const auto k = static_cast<std::ptrdiff_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + k, values.end());
    return values[static_cast<std::size_t>(k)];
  };
  const double low = at(kBulk), high = at(1.0 - kBulk);
  const double reach = kReach * std::max(high - low, 1.0);
  Range range{high, low};
  for (const double v : values)
    if (v >= low - reach && v <= high + reach) range = {std::min(range.lo, v), std::max(range.hi, v)};
  return range;
}

// A round step (1, 2 or 5 times a power of ten) that gives 4 to 8 ticks across span.
double TickStep(double span) {
  const double raw = span / 8.0;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * power >= raw * 0.999) return m * power;
  return 10.0 * power;
}

// The ticks from lo to hi, as multiples of step. Far from 0 a step may be too
// small to change the value: the ticks end there.
std::vector<double> Ticks(double lo, double hi, double step) {
  std::vector<double> ticks;
  for (double k = std::ceil(lo / step); k * step <= hi && ticks.size() < 20; ++k) {
    if (!ticks.empty() && k == ticks.back()) break;
    ticks.push_back(k);
  }
  return ticks;
}

std::string TickText(double value, double step) {
  char buffer[40];
  const int decimals = static_cast<int>(std::max(0.0, -std::floor(std::log10(step))));
  if (step >= 1e6 || step < 1e-4) std::snprintf(buffer, sizeof buffer, "%g", value + 0.0);
  else std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value + 0.0);
  return buffer;
}

// Maps world coordinates of a view into a panel, one scale for both axes.
struct Frame {
  double left, top;  // panel corner on the page
  double minRight, minUp, scale, offsetRight, offsetUp;

  double X(double right) const { return left + offsetRight + (right - minRight) * scale; }
  double Y(double up) const { return top + kPanel - offsetUp - (up - minUp) * scale; }
  double Right(double x) const { return minRight + (x - left - offsetRight) / scale; }
  double Up(double y) const { return minUp + (top + kPanel - offsetUp - y) / scale; }
};

// A model's part (or an entity hung on one), drawn within its model's box;
// cameras are drawn wherever they are.
bool InsideAModel(const Hy3dEntity& entity) {
  if (HyIsChildClassOf(&entity, HYCID_CAMERA)) return false;
  for (const Hy3dEntity* p = HyEntityHost::GetParent(entity); p; p = HyEntityHost::GetParent(*p))
    if (HyEntityHost::HasBoxOfItsOwn(*p)) return true;
  return false;
}

// Puts names beside their points without covering each other or leaving the panel.
class LabelPlacer {
 public:
  explicit LabelPlacer(const Frame& f) : panel_{f.left + 2, f.top + 2, f.left + kPanel - 2, f.top + kPanel - 2} {}

  // The baseline start of a text w pixels wide near (x, y): the first of six
  // places around the point that is clear; false when none is.
  bool Place(double x, double y, double w, double& tx, double& ty) {
    if (placed_.size() >= kLabels) return false;
    const double places[][2] = {{x + 7, y - 7},      {x + 7, y + 16},     {x - 7 - w, y - 7},
                                {x - 7 - w, y + 16}, {x - w / 2, y - 12}, {x - w / 2, y + 22}};
    for (const auto& p : places) {
      const Box box{p[0], p[1] - 11, p[0] + w, p[1] + 3};
      if (!panel_.Holds(box)) continue;
      if (std::any_of(placed_.begin(), placed_.end(), [&](const Box& b) { return b.Overlaps(box); })) continue;
      placed_.push_back(box);
      tx = p[0];
      ty = p[1];
      return true;
    }
    return false;
  }

 private:
  struct Box {
    double x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Holds(const Box& o) const { return o.x0 >= x0 && o.x1 <= x1 && o.y0 >= y0 && o.y1 <= y1; }
  };
  Box panel_;
  std::vector<Box> placed_;
};

// Axes: ticks at round numbers under and left of the panel, with a light
// grid and darker lines through 0, and the axes' names.
void WriteAxes(std::ostream& out, const Frame& f, const View& view) {
  const double step = TickStep(kPanel / f.scale);
  const double bottom = f.top + kPanel, rightEdge = f.left + kPanel;
  for (const double k : Ticks(f.Right(f.left), f.Right(rightEdge), step)) {
    const double x = f.X(k * step);
    out << "<line x1=\"" << Num(x) << "\" y1=\"" << Num(f.top) << "\" x2=\"" << Num(x) << "\" y2=\"" << Num(bottom + 5)
        << "\" stroke=\"" << (k == 0 ? "#bbbbbb" : "#eeeeee") << "\"/><text x=\"" << Num(x) << "\" y=\""
        << Num(bottom + 18) << "\" class=\"tick\" text-anchor=\"middle\" fill=\"#555555\">" << TickText(k * step, step)
        << "</text>\n";
  }
  for (const double k : Ticks(f.Up(bottom), f.Up(f.top), step)) {
    const double y = f.Y(k * step);
    out << "<line x1=\"" << Num(f.left - 5) << "\" y1=\"" << Num(y) << "\" x2=\"" << Num(rightEdge) << "\" y2=\""
        << Num(y) << "\" stroke=\"" << (k == 0 ? "#bbbbbb" : "#eeeeee") << "\"/><text x=\"" << Num(f.left - 8)
        << "\" y=\"" << Num(y + 4) << "\" class=\"tick\" text-anchor=\"end\" fill=\"#555555\">"
        << TickText(k * step, step) << "</text>\n";
  }
  out << "<text x=\"" << Num(f.left + kPanel / 2) << "\" y=\"" << Num(bottom + 36) << "\" text-anchor=\"middle\">"
      << view.rightName << "</text><text x=\"" << Num(f.left - 56) << "\" y=\"" << Num(f.top + kPanel / 2)
      << "\" text-anchor=\"middle\">" << view.upName << "</text>\n";
}

// The legend's samples of the marks, each drawn in 22 pixels from x beside a
// text whose baseline is at y.
enum class Mark { kStart, kEnd, kAim, kTargeted, kEntity, kEntityPath, kView, kBlend, kSwatch, kNone };

std::string MarkSvg(Mark mark, double x, double y, const std::string& colour) {
  const std::string mid = Num(y - 4);
  switch (mark) {
    case Mark::kStart:
      return "<circle cx=\"" + Num(x + 8) + "\" cy=\"" + mid + "\" r=\"3\" fill=\"none\" stroke=\"#555555\"/>";
    case Mark::kEnd:
      return "<line x1=\"" + Num(x + 4) + "\" y1=\"" + mid + "\" x2=\"" + Num(x + 18) + "\" y2=\"" + mid +
             "\" stroke=\"#555555\" stroke-width=\"2.5\"/><circle cx=\"" + Num(x + 4) + "\" cy=\"" + mid +
             "\" r=\"4\" fill=\"#555555\"/>";
    case Mark::kAim:
      return "<line x1=\"" + Num(x + 2) + "\" y1=\"" + mid + "\" x2=\"" + Num(x + 16) + "\" y2=\"" + mid +
             "\" stroke=\"#555555\" stroke-opacity=\"0.5\"/>";
    case Mark::kTargeted:
      return "<circle cx=\"" + Num(x + 9) + "\" cy=\"" + mid +
             "\" r=\"7\" fill=\"none\" stroke=\"#000000\" stroke-dasharray=\"2 2\"/>";
    case Mark::kEntity:
      return "<rect x=\"" + Num(x + 3) + "\" y=\"" + Num(y - 10) +
             "\" width=\"12\" height=\"12\" fill=\"#bbbbbb\" stroke=\"#333333\"/>";
    case Mark::kEntityPath:
      return "<line x1=\"" + Num(x) + "\" y1=\"" + mid + "\" x2=\"" + Num(x + 18) + "\" y2=\"" + mid +
             "\" stroke=\"#555555\" stroke-dasharray=\"4 3\"/>";
    case Mark::kView:
      return "<line x1=\"" + Num(x) + "\" y1=\"" + mid + "\" x2=\"" + Num(x + 18) + "\" y2=\"" + mid +
             "\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-dasharray=\"1 3\"/>";
    case Mark::kBlend:
      return "<rect x=\"" + Num(x) + "\" y=\"" + Num(y - 6) + "\" width=\"18\" height=\"4\" fill=\"#333333\"/>";
    case Mark::kSwatch:
      return "<rect x=\"" + Num(x + 3) + "\" y=\"" + Num(y - 9) + "\" width=\"12\" height=\"10\" fill=\"" + colour +
             "\"/>";
    case Mark::kNone: break;
  }
  return "";
}

// --- The picture's plan: what is drawn, where, and the notes and legend ---

// A legend entry: its mark's sample and its text, and where the layout put it.
struct LegendEntry {
  Mark mark;
  std::string colour, text;
  double width = 0;  // the text's
  double x = 0, y = 0;
};

struct Picture {
  std::vector<std::string> colours;  // per track
  std::vector<std::size_t> cameras;  // the tracks that are cameras, in the scene's order
  std::size_t moving = 0;            // tracks drawn as paths
  bool detailed = true;
  std::size_t pathPoints = kMaxPathPoints;
  std::size_t aimMarks = kAimMarks;
  Range ranges[2][2];  // per view: right, up
  std::vector<std::string> notes;
  std::vector<LegendEntry> legend;
  bool timePanel = false;
  double width = kPageWidth, top = kTop, timeTop = 0, legendTop = 0, height = 0;
};

const View kViews[2] = {{"top-view", "Top view", &LuVector::x, &LuVector::z, "X", "Z"},
                        {"side-view", "Side view", &LuVector::z, &LuVector::y, "Z", "Y"}};

// Calls visit with each position of the track kept, and the last one when it was thinned away.
template <typename Visit>
void ForEachPosition(const PlotTrack& t, Visit visit) {
  const std::vector<PlotPose>& kept = t.poses.Kept();
  for (const PlotPose& pose : kept) visit(pose.position);
  if (!kept.empty() && !(kept.back().position == t.poses.Last().position)) visit(t.poses.Last().position);
}

// Cameras get colours in the scene's order, the legend lists them; past
// kDetailedPaths moving tracks the paths are thinned harder.
void ChooseColours(const std::vector<PlotTrack>& tracks, Picture& p) {
  p.colours.resize(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const PlotTrack& t = tracks[i];
    if (HyIsChildClassOf(t.entity, HYCID_CAMERA)) {
      p.colours[i] = kPalette[p.cameras.size() % std::size(kPalette)];
      p.cameras.push_back(i);
    } else {
      p.colours[i] = Hex(HyEntityHost::GetColor(*t.entity));
    }
    p.moving += t.moved;
  }
  p.detailed = p.moving <= kDetailedPaths;
  p.pathPoints = p.detailed ? kMaxPathPoints : std::max<std::size_t>(2, kPointBudget / p.moving);
  p.aimMarks = p.detailed ? kAimMarks : 0;
}

// The ranges of both views, from each track's positions where they change
// (an entity's with its box).
void FindRanges(const std::vector<PlotTrack>& tracks, Picture& p) {
  for (int v = 0; v < 2; ++v)
    for (int a = 0; a < 2; ++a) {
      const float LuVector::*axis = a == 0 ? kViews[v].right : kViews[v].up;
      std::vector<double> values;
      for (const PlotTrack& t : tracks) {
        const float size = HyEntityHost::GetSize(*t.entity);
        const double half = HyIsChildClassOf(t.entity, HYCID_CAMERA) || !std::isfinite(size) ? 0.0 : size / 2.0;
        const LuVector* previous = nullptr;
        ForEachPosition(t, [&](const LuVector& position) {
          const bool same = previous && position == *previous;
          previous = &position;
          if (!Finite(position) || same) return;
          values.push_back(position.*axis - half);
          if (half > 0) values.push_back(position.*axis + half);
        });
      }
      p.ranges[v][a] = ViewRange(std::move(values));
    }
}

// A note naming the objects some of whose positions lie outside a view, and
// one on the thinning of many paths.
void WriteNotes(const std::vector<PlotTrack>& tracks, Picture& p) {
  std::vector<std::size_t> outside;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    bool outOfView = tracks[i].nonFinite;
    ForEachPosition(tracks[i], [&](const LuVector& position) {
      for (int v = 0; v < 2; ++v)
        outOfView = outOfView || !p.ranges[v][0].Contains(position.*kViews[v].right) ||
                    !p.ranges[v][1].Contains(position.*kViews[v].up);
    });
    if (outOfView) outside.push_back(i);
  }
  if (!outside.empty()) {
    std::string note = "Cut off at the panel edge, far from the rest:";
    for (std::size_t k = 0; k < std::min(outside.size(), kNamedOutliers); ++k) {
      const PlotTrack& t = tracks[outside[k]];
      const LuVector& at = t.poses.Last().position;
      note += std::string(k ? "; " : " ") + Display(t.entity->GetName(), kLabelChars).xml + " at (" + Short(at.x) +
              ", " + Short(at.y) + ", " + Short(at.z) + ")";
    }
    if (outside.size() > kNamedOutliers) note += "; and " + std::to_string(outside.size() - kNamedOutliers) + " more";
    p.notes.push_back(note);
  }
  if (!p.detailed)
    p.notes.push_back(std::to_string(p.moving) + " paths: each drawn with at most " + std::to_string(p.pathPoints) +
                      " points, with its end and final aim only");
}

std::string Subtitle(int frames) {
  return std::to_string(frames) +
         " frames; camera paths with their aim, targets ringed, entities as boxes; world units";
}

// Wide enough for the heading's texts, at least the two views wide.
double PageWidth(const std::string& title, int frames, const Picture& p) {
  double widest = Display(title).width * 16.0 / kFont * 1.12;
  widest = std::max(widest, TextWidth(Subtitle(frames), kFont));
  for (const std::string& note : p.notes) widest = std::max(widest, TextWidth(note, kFont));
  return std::max(kPageWidth, std::ceil(kLeft + widest + kRight));
}

// The legend's entries, laid out in rows that fit the page: the marks first,
// then (on a row of their own) the cameras; and so the page's height.
void PlanLegend(const std::vector<PlotTrack>& tracks, bool viewPath, bool blends, Picture& p) {
  const std::pair<Mark, const char*> marks[] = {{Mark::kStart, "start"},
                                                {Mark::kEnd, "end, with the final aim"},
                                                {Mark::kAim, "aim along the path"},
                                                {Mark::kTargeted, "a target camera's target"},
                                                {Mark::kEntity, "entity, at its end"},
                                                {Mark::kEntityPath, "entity's path"},
                                                {Mark::kView, "the picture's view (a blend)"},
                                                {Mark::kBlend, "a blend, under the strip of live cameras"}};
  for (const auto& [mark, text] : marks)
    if ((mark != Mark::kView || viewPath) && (mark != Mark::kBlend || blends))
      p.legend.push_back({mark, "", text, TextWidth(text, kFont)});
  const std::size_t firstCamera = p.legend.size();
  for (std::size_t k = 0; k < std::min(p.cameras.size(), kLegendCameras); ++k) {
    const Shown name = Display(tracks[p.cameras[k]].entity->GetName(), kLabelChars);
    p.legend.push_back({Mark::kSwatch, p.colours[p.cameras[k]], name.xml, name.width});
  }
  if (p.cameras.size() > kLegendCameras) {
    const std::string more = "and " + std::to_string(p.cameras.size() - kLegendCameras) + " more cameras";
    p.legend.push_back({Mark::kNone, "", more, TextWidth(more, kFont)});
  }
  p.top = kTop + 16.0 * static_cast<double>(p.notes.size());
  p.timeTop = p.top + kPanel + kBelow;
  p.legendTop = p.timeTop + (p.timePanel ? kTimePanelHeight : 0.0);
  double x = kLeft, y = p.legendTop + 14;
  for (std::size_t k = 0; k < p.legend.size(); ++k) {
    LegendEntry& e = p.legend[k];
    const double w = 22 + e.width + 16;
    if (x > kLeft && (k == firstCamera || x + w > p.width - kRight)) x = kLeft, y += kLegendRow;
    e.x = x, e.y = y;
    x += w;
  }
  p.height = y + 14;
}

// --- Writing it ---

void WriteHeading(std::ostream& out, const std::string& title, int frames, const Picture& p) {
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(p.width) << "\" height=\"" << Num(p.height)
      << "\" viewBox=\"0 0 " << Num(p.width) << " " << Num(p.height)
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  out << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out << "<text x=\"" << Num(kLeft) << "\" y=\"24\" font-size=\"16\" font-weight=\"bold\">" << Display(title).xml
      << "</text>\n";
  out << "<text x=\"" << Num(kLeft) << "\" y=\"42\" fill=\"#555555\">" << Subtitle(frames) << "</text>\n";
  for (std::size_t k = 0; k < p.notes.size(); ++k)
    out << "<text x=\"" << Num(kLeft) << "\" y=\"" << Num(60 + 16.0 * static_cast<double>(k))
        << "\" class=\"note\" fill=\"#a03000\">" << p.notes[k] << "</text>\n";
}

// A panel's frame: one scale for both axes, the ranges centred.
Frame PanelFrame(const Picture& p, int v, double& span) {
  const Range& r = p.ranges[v][0];
  const Range& u = p.ranges[v][1];
  span = std::max({r.hi - r.lo, u.hi - u.lo, 1.0}) * 1.15;
  const double scale = kPanel / span;
  return {kLeft + v * (kPanel + kGap),         p.top, r.lo, u.lo, scale, (kPanel - (r.hi - r.lo) * scale) / 2,
          (kPanel - (u.hi - u.lo) * scale) / 2};
}

// One view's drawing of the paths and marks; names go to `names`, written over them.
class PanelWriter {
 public:
  PanelWriter(std::ostream& out, const Picture& p, const Frame& f, const View& view, double span)
      : out_(out), p_(p), f_(f), view_(view), aim_(span * 0.06), labels_(f) {}

  void Track(const PlotTrack& t, const std::string& colour, const std::unordered_set<const Hy3dEntity*>& targeted) {
    if (t.poses.Empty() || InsideAModel(*t.entity)) return;
    const bool camera = HyIsChildClassOf(t.entity, HYCID_CAMERA);
    const LuVector& last = t.poses.Last().position;
    if (t.moved) Path(t, colour, camera);
    if (!Finite(last)) return;
    if (camera) CameraMarks(t, colour);
    else EntityBox(t, colour);
    if (targeted.count(t.entity))
      out_ << "<circle cx=\"" << X(last) << "\" cy=\"" << Y(last) << "\" r=\"9\" fill=\"none\" stroke=\"#000000\""
           << " stroke-dasharray=\"2 2\"/>\n";
    const Shown name = Display(t.entity->GetName(), kLabelChars);
    double tx = 0, ty = 0;
    if (labels_.Place(f_.X(last.*view_.right), f_.Y(last.*view_.up), name.width, tx, ty))
      names_ += "<text x=\"" + Num(tx) + "\" y=\"" + Num(ty) + "\" class=\"label\" fill=\"#222222\">" + name.xml +
                "</text>\n";
  }

  // The picture's own path, where a block held the view (a blend): over the cameras'.
  void ViewPath(const ThinnedSeries<LuVector>& views) {
    const std::vector<LuVector>& kept = views.Kept();
    const std::size_t stride = Stride(kept.size());
    out_ << "<polyline class=\"view\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" "
            "stroke-dasharray=\"1 3\" points=\"";
    for (std::size_t k = 0; k < kept.size(); k += stride)
      if (Finite(kept[k])) out_ << X(kept[k]) << "," << Y(kept[k]) << " ";
    if (Finite(views.Last())) out_ << X(views.Last()) << "," << Y(views.Last());
    out_ << "\"/>\n";
  }

  const std::string& Names() const { return names_; }

 private:
  std::string X(const LuVector& at) const { return Num(f_.X(at.*view_.right)); }
  std::string Y(const LuVector& at) const { return Num(f_.Y(at.*view_.up)); }
  // Every how many points a path of n is drawn, for at most pathPoints vertices.
  std::size_t Stride(std::size_t n) const {
    return std::max<std::size_t>(1, (n + p_.pathPoints - 2) / (p_.pathPoints - 1));
  }

  // The path, thinned evenly; its last point exact.
  void Path(const PlotTrack& t, const std::string& colour, bool camera) {
    const std::vector<PlotPose>& kept = t.poses.Kept();
    const std::size_t stride = Stride(kept.size());
    out_ << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"" << (camera ? "2" : "1") << "\""
         << (camera ? "" : " stroke-dasharray=\"4 3\"") << " points=\"";
    for (std::size_t k = 0; k < kept.size(); k += stride)
      if (Finite(kept[k].position)) out_ << X(kept[k].position) << "," << Y(kept[k].position) << " ";
    const LuVector& last = t.poses.Last().position;
    if (Finite(last)) out_ << X(last) << "," << Y(last);
    out_ << "\"/>\n";
  }

  // Aim marks along the path, then the final aim, longer and darker; the start and the end.
  void CameraMarks(const PlotTrack& t, const std::string& colour) {
    const std::vector<PlotPose>& kept = t.poses.Kept();
    const std::size_t n = kept.size(), marks = std::min(n, p_.aimMarks);
    for (std::size_t m = 0; m < marks; ++m) {
      const PlotPose& pose = kept[marks == 1 ? 0 : m * (n - 1) / (marks - 1)];
      const LuVector tip = pose.position + pose.forward * static_cast<float>(aim_);
      if (Finite(pose.position) && Finite(tip))
        out_ << "<line x1=\"" << X(pose.position) << "\" y1=\"" << Y(pose.position) << "\" x2=\"" << X(tip)
             << "\" y2=\"" << Y(tip) << "\" stroke=\"" << colour << "\" stroke-opacity=\"0.5\"/>\n";
    }
    const PlotPose& last = t.poses.Last();
    const LuVector tip = last.position + last.forward * static_cast<float>(2 * aim_);
    if (Finite(tip))
      out_ << "<line x1=\"" << X(last.position) << "\" y1=\"" << Y(last.position) << "\" x2=\"" << X(tip) << "\" y2=\""
           << Y(tip) << "\" stroke=\"" << colour << "\" stroke-width=\"2.5\"/>\n";
    const LuVector& first = kept.front().position;
    if (p_.detailed && Finite(first))
      out_ << "<circle cx=\"" << X(first) << "\" cy=\"" << Y(first) << "\" r=\"3\" fill=\"none\" stroke=\"" << colour
           << "\"/>\n";
    out_ << "<circle cx=\"" << X(last.position) << "\" cy=\"" << Y(last.position) << "\" r=\"4\" fill=\"" << colour
         << "\"/>\n";
  }

  // An entity as a box where it ends: a model's world box (its parts are within it), or its size.
  void EntityBox(const PlotTrack& t, const std::string& colour) {
    const LuVector& last = t.poses.Last().position;
    if (LuVector lo, hi; HyEntityHost::HasBoxOfItsOwn(*t.entity) && t.entity->GetWorldBox(&lo, &hi)) {
      const double x = f_.X(lo.*view_.right), y = f_.Y(hi.*view_.up);
      out_ << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" width=\""
           << Num(std::max(1.0, f_.X(hi.*view_.right) - x)) << "\" height=\""
           << Num(std::max(1.0, f_.Y(lo.*view_.up) - y)) << "\" fill=\"" << colour
           << "\" fill-opacity=\"0.3\" stroke=\"#333333\"/>\n";
      return;
    }
    const double size = std::isfinite(HyEntityHost::GetSize(*t.entity)) ? HyEntityHost::GetSize(*t.entity) : 0.0;
    const double half = std::clamp(size * f_.scale / 2, 3.0, kPanel);
    out_ << "<rect x=\"" << Num(f_.X(last.*view_.right) - half) << "\" y=\"" << Num(f_.Y(last.*view_.up) - half)
         << "\" width=\"" << Num(2 * half) << "\" height=\"" << Num(2 * half) << "\" fill=\"" << colour
         << "\" fill-opacity=\"0.6\" stroke=\"#333333\"/>\n";
  }

  std::ostream& out_;
  const Picture& p_;
  const Frame& f_;
  const View& view_;
  double aim_;  // an aim mark's length in world units
  LabelPlacer labels_;
  std::string names_;
};

// The panel's box, heading and axes; then everything in the world, clipped to it.
void WritePanelFrame(std::ostream& out, const Frame& f, const View& view) {
  out << "<clipPath id=\"" << view.id << "\"><rect x=\"" << Num(f.left) << "\" y=\"" << Num(f.top) << "\" width=\""
      << Num(kPanel) << "\" height=\"" << Num(kPanel) << "\"/></clipPath>\n";
  out << "<rect x=\"" << Num(f.left) << "\" y=\"" << Num(f.top) << "\" width=\"" << Num(kPanel) << "\" height=\""
      << Num(kPanel) << "\" fill=\"#fafafa\" stroke=\"#cccccc\"/>\n";
  out << "<text x=\"" << Num(f.left) << "\" y=\"" << Num(f.top - 8) << "\" font-weight=\"bold\">" << view.title << " ("
      << view.rightName << " right, " << view.upName << " up)</text>\n";
  WriteAxes(out, f, view);
}

// The time panel: which camera was live frame by frame, as a strip of bands
// named where the name fits, with the blends marked under it; then the field
// of view and the distance from the picture's place to the live camera's
// target (a target camera's, or what its Follow, Smooth Look At, Compose or
// Frame Entity aims at; none, no line) against the scene time.
class TimePanelWriter {
 public:
  TimePanelWriter(std::ostream& out, const Picture& p, const std::vector<PlotTrack>& tracks,
                  const ThinnedSeries<PlotMoment>& moments, int frames, double frameTimeMs)
      : out_(out), p_(p), tracks_(tracks), top_(p.timeTop) {
    const std::vector<PlotMoment>& kept = moments.Kept();
    for (std::size_t k = 0; k < kept.size(); ++k) samples_.push_back({static_cast<int>(k * moments.Stride()), kept[k]});
    if (samples_.back().frame != frames - 1) samples_.push_back({frames - 1, moments.Last()});
    seconds_ = std::max(1e-3, frames * frameTimeMs / 1000.0);
    secondsAFrame_ = frameTimeMs / 1000.0;
  }

  void Write() {
    out_ << "<text x=\"" << Num(kLeft) << "\" y=\"" << Num(top_ + 4)
         << "\" font-weight=\"bold\">Over time: the live camera, its field of view and its distance to its "
            "target</text>\n";
    Strip();
    Chart(0, "field of view (degrees)", &PlotMoment::fovDegrees);
    Chart(1, "distance from the picture to the live camera's target (world units)", &PlotMoment::distance);
    TimeAxis();
  }

 private:
  struct Sample {
    int frame;
    PlotMoment moment;
  };

  double X(double frame) const { return kLeft + frame * secondsAFrame_ / seconds_ * kTimeWidth; }
  // Where sample k's time ends: the next sample's start, or the run's end.
  double End(std::size_t k) const { return k + 1 < samples_.size() ? X(samples_[k + 1].frame) : kLeft + kTimeWidth; }
  std::string Colour(int live) const { return live < 0 ? "#dddddd" : p_.colours[static_cast<std::size_t>(live)]; }

  void Strip() {
    const double y = top_ + kStrip;
    for (std::size_t k = 0; k < samples_.size();) {
      std::size_t run = k;
      while (run + 1 < samples_.size() && samples_[run + 1].moment.live == samples_[k].moment.live) ++run;
      const double x0 = X(samples_[k].frame), x1 = End(run);
      const int live = samples_[k].moment.live;
      out_ << "<rect x=\"" << Num(x0) << "\" y=\"" << Num(y) << "\" width=\"" << Num(std::max(0.5, x1 - x0))
           << "\" height=\"" << Num(kStripHeight) << "\" fill=\"" << Colour(live) << "\"/>\n";
      if (live >= 0) {
        const Shown name = Display(tracks_[static_cast<std::size_t>(live)].entity->GetName(), kLabelChars);
        if (name.width + 8 <= x1 - x0)
          out_ << "<text x=\"" << Num((x0 + x1) / 2) << "\" y=\"" << Num(y + kStripHeight / 2 + 4)
               << "\" class=\"strip\" text-anchor=\"middle\" fill=\"#ffffff\">" << name.xml << "</text>\n";
      }
      k = run + 1;
    }
    for (std::size_t k = 0; k < samples_.size(); ++k)
      if (samples_[k].moment.blend)
        out_ << "<rect x=\"" << Num(X(samples_[k].frame)) << "\" y=\"" << Num(y + kStripHeight + 2) << "\" width=\""
             << Num(std::max(0.5, End(k) - X(samples_[k].frame))) << "\" height=\"4\" fill=\"#333333\"/>\n";
  }

  void Chart(int c, const char* name, float PlotMoment::*value) {
    const double top = top_ + kCharts[c], bottom = top + kChartHeight;
    // Up to the first tick at or above a twentieth over the largest value, so the top line is numbered.
    double most = 1.0;
    for (const Sample& s : samples_)
      if (std::isfinite(s.moment.*value)) most = std::max(most, static_cast<double>(s.moment.*value));
    most = std::min(most, kFarPixels);
    const double step = TickStep(most * 2);
    const double hi = step * std::ceil(most * 1.05 / step);
    const auto y = [&](double v) { return bottom - std::clamp(v / hi, 0.0, 1.0) * kChartHeight; };
    out_ << "<text x=\"" << Num(kLeft) << "\" y=\"" << Num(top - 8) << "\">" << name << "</text>\n";
    out_ << "<rect x=\"" << Num(kLeft) << "\" y=\"" << Num(top) << "\" width=\"" << Num(kTimeWidth) << "\" height=\""
         << Num(kChartHeight) << "\" fill=\"#fcfcfc\" stroke=\"#cccccc\"/>\n";
    for (const double k : Ticks(0, hi, step))
      out_ << "<line x1=\"" << Num(kLeft - 5) << "\" y1=\"" << Num(y(k * step)) << "\" x2=\"" << Num(kLeft + kTimeWidth)
           << "\" y2=\"" << Num(y(k * step)) << "\" stroke=\"#eeeeee\"/><text x=\"" << Num(kLeft - 8) << "\" y=\""
           << Num(y(k * step) + 4) << "\" class=\"time-tick\" text-anchor=\"end\" fill=\"#555555\">"
           << TickText(k * step, step) << "</text>\n";
    // One line a run of frames with the same live camera, in its colour; none where there is no value.
    bool any = false;
    for (std::size_t k = 0; k < samples_.size();) {
      if (!std::isfinite(samples_[k].moment.*value)) {
        ++k;
        continue;
      }
      std::size_t run = k;
      while (run + 1 < samples_.size() && samples_[run + 1].moment.live == samples_[k].moment.live &&
             std::isfinite(samples_[run + 1].moment.*value))
        ++run;
      out_ << "<path fill=\"none\" stroke=\"" << Colour(samples_[k].moment.live) << "\" stroke-width=\"1.5\" d=\"";
      for (std::size_t i = k; i <= run; ++i)
        out_ << (i == k ? "M" : " L") << Num(X(samples_[i].frame)) << " " << Num(y(samples_[i].moment.*value));
      out_ << " L" << Num(End(run)) << " " << Num(y(samples_[run].moment.*value)) << "\"/>\n";
      any = true;
      k = run + 1;
    }
    if (!any)
      out_ << "<text x=\"" << Num(kLeft + kTimeWidth / 2) << "\" y=\"" << Num(top + kChartHeight / 2 + 4)
           << "\" class=\"time-note\" text-anchor=\"middle\" fill=\"#777777\">no live camera had a target</text>\n";
  }

  void TimeAxis() {
    const double bottom = top_ + kCharts[1] + kChartHeight;
    const double step = TickStep(seconds_);
    for (const double k : Ticks(0, seconds_, step))
      out_ << "<line x1=\"" << Num(X(k * step / secondsAFrame_)) << "\" y1=\"" << Num(bottom) << "\" x2=\""
           << Num(X(k * step / secondsAFrame_)) << "\" y2=\"" << Num(bottom + 5) << "\" stroke=\"#bbbbbb\"/><text x=\""
           << Num(X(k * step / secondsAFrame_)) << "\" y=\"" << Num(bottom + 18)
           << "\" class=\"time-tick\" text-anchor=\"middle\" fill=\"#555555\">" << TickText(k * step, step)
           << "</text>\n";
    out_ << "<text x=\"" << Num(kLeft + kTimeWidth / 2) << "\" y=\"" << Num(bottom + 34)
         << "\" text-anchor=\"middle\">time (s)</text>\n";
  }

  std::ostream& out_;
  const Picture& p_;
  const std::vector<PlotTrack>& tracks_;
  double top_;
  std::vector<Sample> samples_;
  double seconds_ = 1, secondsAFrame_ = 0.02;
};

// The legend: what the marks mean, then one swatch per camera.
void WriteLegend(std::ostream& out, const Picture& p) {
  for (const LegendEntry& e : p.legend)
    out << MarkSvg(e.mark, e.x, e.y, e.colour) << "<text x=\"" << Num(e.mark == Mark::kNone ? e.x + 6 : e.x + 22)
        << "\" y=\"" << Num(e.y) << "\" class=\"legend\">" << e.text << "</text>\n";
}

}  // namespace

void PlotRecorder::OnBlockCall(int, const HyBehavior& behavior, int) {
  HyBeObject* owner = behavior.GetTarget();
  if (!owner || !HyIsChildClassOf(owner, HYCID_CAMERA)) return;
  auto [found, added] = aimParameter_.try_emplace(&behavior, -1);
  const auto& declared = HyPrototypeHost::InParameters(HyBehaviorHost::Prototype(behavior));
  if (added)
    for (std::size_t i = 0; i < declared.size() && found->second < 0; ++i)
      for (const char* name : {"Target", "Entity", "Group", "Focal Point", "Target Position"})
        if (declared[i].name == name) found->second = static_cast<int>(i);
  if (found->second < 0) return;
  const auto camera = static_cast<const Hy3dEntity*>(owner);
  if (declared[static_cast<std::size_t>(found->second)].type == HYP_VECTOR) {
    if (LuVector point; behavior.GetInputParameterValue(found->second, &point) == HY_OK)
      aims_[camera] = {nullptr, point};
  } else if (HyBeObject* target = behavior.GetInputParameterObject(found->second);
             target && HyIsChildClassOf(target, HYCID_3DENTITY)) {
    aims_[camera] = {static_cast<const Hy3dEntity*>(target), {}};
  }
}

void PlotRecorder::OnFrameEnd(int) {
  ++frames_;
  HyViewPose view;
  const bool viewed = render_ && render_->GetView(&view);
  if (viewed) {
    views_.Add(view.position);
    view_held_ = view_held_ || render_->ViewClaimed();
  }
  const HyCamera* active = render_ ? render_->GetActiveCamera() : nullptr;
  PlotMoment moment;
  std::size_t index = 0;
  for (const auto& object : scene_.Objects()) {
    if (!HyIsChildClassOf(object.get(), HYCID_3DENTITY)) continue;
    const auto* entity = static_cast<const Hy3dEntity*>(object.get());
    if (index == tracks_.size()) tracks_.push_back({entity, {}});
    if (entity == active) moment.live = static_cast<int>(index);
    PlotTrack& track = tracks_[index++];
    PlotPose pose{entity->GetWorldPosition(), {}};
    entity->GetAxes(&pose.forward, nullptr, nullptr, nullptr);
    if (!track.poses.Empty()) track.moved = track.moved || !(pose.position == track.poses.Kept().front().position);
    track.nonFinite = track.nonFinite || !Finite(pose.position);
    track.poses.Add(pose);
    if (HyIsChildClassOf(entity, HYCID_TARGETCAMERA))
      if (const Hy3dEntity* target = static_cast<const HyTargetCamera*>(entity)->GetCameraTarget())
        targeted_.insert(target);
  }
  if (!render_) return;
  if (viewed) {
    moment.blend = render_->ViewClaimed();
    moment.fovDegrees = static_cast<float>(view.fov * 180.0 / M_PI);
    Aim aim;
    if (active && HyIsChildClassOf(active, HYCID_TARGETCAMERA))
      aim.entity = static_cast<const HyTargetCamera*>(active)->GetCameraTarget();
    const auto found = aims_.find(active);
    if (!aim.entity && found != aims_.end()) aim = found->second;
    if (aim.entity || found != aims_.end())
      moment.distance = Magnitude((aim.entity ? aim.entity->GetWorldPosition() : aim.point) - view.position);
  }
  moments_.Add(moment);
}

void PlotRecorder::WriteSvg(std::ostream& out, const std::string& title) const {
  Picture p;
  ChooseColours(tracks_, p);
  FindRanges(tracks_, p);
  WriteNotes(tracks_, p);
  const bool viewPath = view_held_ && !views_.Empty();
  p.timePanel = render_ && !moments_.Empty() && frameTimeMs_ > 0;
  bool blends = false;
  for (const PlotMoment& m : moments_.Kept()) blends = blends || m.blend;
  p.width = PageWidth(title, frames_, p);
  PlanLegend(tracks_, viewPath, p.timePanel && blends, p);
  WriteHeading(out, title, frames_, p);
  for (int v = 0; v < 2; ++v) {
    double span = 1.0;
    const Frame f = PanelFrame(p, v, span);
    WritePanelFrame(out, f, kViews[v]);
    out << "<g clip-path=\"url(#" << kViews[v].id << ")\">\n";
    PanelWriter panel(out, p, f, kViews[v], span);
    for (std::size_t i = 0; i < tracks_.size(); ++i) panel.Track(tracks_[i], p.colours[i], targeted_);
    if (viewPath) panel.ViewPath(views_);
    out << panel.Names() << "</g>\n";
  }
  if (p.timePanel) TimePanelWriter(out, p, tracks_, moments_, frames_, frameTimeMs_).Write();
  WriteLegend(out, p);
  out << "</svg>\n";
}
