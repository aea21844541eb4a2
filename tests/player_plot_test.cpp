// The SVG plot of a run, recorded from a real host scene: valid XML whatever
// the names, axes with round ticks, a legend of the marks and the cameras, far
// positions cut off with a note, labels apart and many cameras still a picture,
// every text apart from the others and on the page, and the time panel.
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "hy2/Hy2.h"
#include "player/output/Plot.h"
#include "player/output/TextWidth.h"
#include "player/output/ThinnedSeries.h"
#include "tests/player_support.h"
#include "HyLog.h"
#include "HyHostRender.h"

namespace {

// An element of the SVG: its attributes and, for a text, what it says.
struct Element {
  std::map<std::string, std::string> attributes;
  std::string text;
  double Number(const std::string& name) const { return std::stod(attributes.at(name)); }
  bool Is(const std::string& name, const std::string& value) const {
    const auto found = attributes.find(name);
    return found != attributes.end() && found->second == value;
  }
};

// Every <tag ...> in the SVG, in order. The plot writes attributes as
// name="value" and texts without markup, which is all this reads.
std::vector<Element> Elements(const std::string& svg, const std::string& tag) {
  std::vector<Element> elements;
  const std::string open = "<" + tag + " ";
  for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    Element e;
    std::size_t i = at + open.size();
    while (i < svg.size() && svg[i] != '>' && svg[i] != '/') {
      const std::size_t eq = svg.find("=\"", i);
      const std::size_t end = svg.find('"', eq + 2);
      e.attributes[svg.substr(i, eq - i)] = svg.substr(eq + 2, end - eq - 2);
      i = end + 1;
      while (svg[i] == ' ') ++i;
    }
    if (tag == "text") e.text = svg.substr(i + 1, svg.find("</text>", i) - i - 1);
    elements.push_back(std::move(e));
  }
  return elements;
}

std::vector<Element> Texts(const std::string& svg, const std::string& cls) {
  std::vector<Element> texts;
  for (Element& e : Elements(svg, "text"))
    if (e.Is("class", cls)) texts.push_back(std::move(e));
  return texts;
}

// A text's box as drawn: its width estimated from the font's advances, 0.8 em
// above the baseline and 0.25 em below, placed by its anchor.
struct TextBox {
  double x0, y0, x1, y1;
  std::string text;
};

std::string Unescaped(std::string text) {
  for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), c);
  return text;
}

// No two texts of the picture overlap, and every one lies inside its viewBox.
void ExpectTextsApartAndOnThePage(const std::string& svg) {
  const std::vector<Element> page = Elements(svg, "svg");
  ASSERT_EQ(page.size(), 1u);
  std::istringstream viewBox(page[0].attributes.at("viewBox"));
  double left = 0, top = 0, width = 0, height = 0;
  viewBox >> left >> top >> width >> height;
  std::vector<TextBox> boxes;
  for (const Element& e : Elements(svg, "text")) {
    const double size = e.attributes.count("font-size") ? e.Number("font-size") : 12.0;
    const std::string text = Unescaped(e.text);
    const double w = TextWidth(text, size, e.Is("font-weight", "bold"));
    const double x = e.Number("x") - (e.Is("text-anchor", "middle") ? w / 2 : e.Is("text-anchor", "end") ? w : 0);
    boxes.push_back({x, e.Number("y") - 0.8 * size, x + w, e.Number("y") + 0.25 * size, text});
  }
  ASSERT_GT(boxes.size(), 20u);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const TextBox& a = boxes[i];
    EXPECT_TRUE(a.x0 >= left && a.y0 >= top && a.x1 <= left + width && a.y1 <= top + height)
        << '"' << a.text << "\" reaches beyond the page: " << a.x0 << "," << a.y0 << " to " << a.x1 << "," << a.y1;
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const TextBox& b = boxes[j];
      EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
          << '"' << a.text << "\" and \"" << b.text << "\" overlap";
    }
  }
}

// A scene of entities whose paths are given frame by frame, plotted.
class PlayerPlot : public ::testing::Test {
 protected:
  using Path = std::function<LuVector(int frame)>;

  HyCamera* Camera(const std::string& name, Path path) {
    HyCamera* camera = scene.CreateCamera(name);
    paths.push_back({camera, std::move(path)});
    return camera;
  }
  Hy3dEntity* Entity(const std::string& name, LuVector at) {
    Hy3dEntity* entity = scene.CreateEntity(name);
    entity->SetPosition(at);
    return entity;
  }
  // Runs the frames and returns the picture, checked by xmllint as XML.
  std::string Plot(int frames, const std::string& title = "scene.json") {
    for (int frame = 0; frame < frames; ++frame) {
      for (auto& [entity, path] : paths) entity->SetPosition(path(frame));
      plot.OnFrameEnd(frame);
    }
    std::ostringstream svg;
    plot.WriteSvg(svg, title);
    const std::string file = dir / "plot.svg", errors = dir / "xmllint.txt";
    WriteFile(file, svg.str());
    EXPECT_EQ(std::system(("xmllint --noout " + file + " 2>" + errors).c_str()), 0) << ReadFile(errors);
    return svg.str();
  }

  TempDir dir;
  HyLog log;
  HyHostScene scene{&log};
  PlotRecorder plot{scene};
  std::vector<std::pair<Hy3dEntity*, Path>> paths;
};

// A camera walking from (0, 0, -5) to (4, 0, -5) over 5 frames, 1 a frame.
LuVector Walk(int frame) { return {static_cast<float>(frame), 0.0f, -5.0f}; }

TEST_F(PlayerPlot, ControlCharactersAndMarkupInNamesAreEscaped) {
  Camera(std::string("Cam\x1B[31mred\0nul", 15), Walk);
  Entity("a<b&c\"d", {1, 0, 1});
  Entity("bad \xFF byte", {2, 0, 2});
  Entity("C1 \xC2\x9B", {3, 0, 3});  // U+009B, the one-character escape of some terminals
  const std::string svg = Plot(5, "scene\x1B.json");
  for (const char c : svg) {
    const auto u = static_cast<unsigned char>(c);
    ASSERT_TRUE(c == '\n' || (u >= 0x20 && u != 0x7F)) << "control character " << static_cast<int>(u);
  }
  EXPECT_EQ(svg.find("\xC2\x9B"), std::string::npos);
  EXPECT_NE(svg.find(">Cam\\x1B[31mred\\x00nul</text>"), std::string::npos);
  EXPECT_NE(svg.find(">a&lt;b&amp;c&quot;d</text>"), std::string::npos);
  EXPECT_NE(svg.find(">bad \uFFFD byte</text>"), std::string::npos);
  EXPECT_NE(svg.find(">C1 \\u009B</text>"), std::string::npos);
  EXPECT_NE(svg.find(">scene\\x1B.json</text>"), std::string::npos);
}

TEST_F(PlayerPlot, LegendExplainsTheMarksAndNamesTheCameras) {
  Camera("Walker", Walk);
  Camera("Still", [](int) { return LuVector{0, 1, 0}; });
  const std::string svg = Plot(5);
  std::vector<std::string> legend;
  for (const Element& e : Texts(svg, "legend")) legend.push_back(e.text);
  for (const char* entry : {"start", "end, with the final aim", "aim along the path", "a target camera's target",
                            "entity, at its end", "Walker", "Still"})
    EXPECT_NE(std::find(legend.begin(), legend.end(), entry), legend.end()) << entry;
}

// A view a block holds (a blend) is drawn as a path of its own, with its
// legend entry; a run drawn only from cameras shows neither.
TEST_F(PlayerPlot, AHeldViewIsDrawnAsThePicturesPath) {
  HyCamera* walker = Camera("Walker", Walk);
  Camera("Still", [](int) { return LuVector{0, 4, -5}; });
  HyHostRenderContext render(nullptr);
  render.SetActiveCamera(walker);
  plot.SetViewSource(&render);
  const std::string plain = Plot(5);
  EXPECT_EQ(plain.find("class=\"view\""), std::string::npos);
  EXPECT_EQ(plain.find("the picture's view"), std::string::npos);

  const int owner = 0;  // any address stands for the block that holds the view
  render.ClaimView(&owner);
  for (int frame = 5; frame < 10; ++frame) {
    // Halfway between the two cameras' places: (frame / 2, 2, -5).
    ASSERT_TRUE(
        render.SetFrameView(&owner, {{static_cast<float>(frame) / 2, 2, -5}, {0, 0, 1}, {0, 1, 0}, 1.0f}, *walker));
    plot.OnFrameEnd(frame);
  }
  std::ostringstream svg;
  plot.WriteSvg(svg, "scene.json");
  EXPECT_EQ(Texts(svg.str(), "view").size(), 0u);  // a path, not a text
  EXPECT_NE(svg.str().find("<polyline class=\"view\""), std::string::npos);
  std::vector<std::string> legend;
  for (const Element& e : Texts(svg.str(), "legend")) legend.push_back(e.text);
  EXPECT_NE(std::find(legend.begin(), legend.end(), "the picture's view (a blend)"), legend.end());
}

// Walker spans 4 units across, Still is 5 up from it: ticks every 1 unit
// (the larger span, 5 × 1.15, over 8 is 0.72, rounded up to 1) in both views.
TEST_F(PlayerPlot, AxesHaveTicksAtRoundNumbers) {
  Camera("Walker", Walk);
  Camera("Still", [](int) { return LuVector{2, 0, 0}; });
  const std::string svg = Plot(5);
  std::vector<double> ticks;
  for (const Element& e : Texts(svg, "tick")) ticks.push_back(std::stod(e.text));
  ASSERT_GE(ticks.size(), 4u * 4u);  // at least 4 on each of the 4 axes
  for (const double t : ticks) EXPECT_EQ(t, std::round(t));
  // The top view's X axis comes first: from below Walker's 0 to beyond its 4.
  EXPECT_LE(ticks.front(), 0.0);
  EXPECT_NE(std::find(ticks.begin(), ticks.end(), 4.0), ticks.end());
}

// Before, the view took in the far camera and every other one fell on one pixel.
TEST_F(PlayerPlot, AFarCameraIsCutOffWithANoteAndTheRestStaysInView) {
  Camera("Walker", Walk);
  Camera("Still", [](int) { return LuVector{2, 0, 0}; });
  Camera("Far", [](int) { return LuVector{3e38f, 0, 0}; });
  const std::string svg = Plot(5);
  const std::vector<Element> notes = Texts(svg, "note");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].text.find("Far at (3e+38, 0, 0)"), std::string::npos) << notes[0].text;
  for (const Element& e : Texts(svg, "tick")) EXPECT_LT(std::abs(std::stod(e.text)), 100.0) << e.text;
  // Walker's end dot (radius 4) and Still's, 2 units apart on X and 5 on Z,
  // are far apart on the page: at least 50 pixels a unit.
  std::vector<Element> ends;
  for (const Element& c : Elements(svg, "circle"))
    if (c.Is("r", "4")) ends.push_back(c);
  ASSERT_GE(ends.size(), 2u);
  EXPECT_GT(std::hypot(ends[0].Number("cx") - ends[1].Number("cx"), ends[0].Number("cy") - ends[1].Number("cy")),
            50.0 * std::hypot(2.0, 5.0));
}

// Each view's drawing is clipped to its panel: the clip rectangles are the
// panels, and each final aim (width 2.5) is drawn inside a clipped group.
TEST_F(PlayerPlot, AimLinesAreClippedToTheirPanels) {
  HyCamera* outward = Camera("Outward", Walk);
  outward->SetOrientation({1, 0, 0}, {0, 1, 0});  // aims off the edge of the top view
  const std::string svg = Plot(5);
  std::vector<Element> clips, panels;
  for (Element& r : Elements(svg, "rect"))
    if (!r.attributes.count("fill")) clips.push_back(r);
    else if (r.Is("fill", "#fafafa")) panels.push_back(r);
  ASSERT_EQ(clips.size(), 2u);
  ASSERT_EQ(panels.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    for (const char* a : {"x", "y", "width", "height"})
      EXPECT_EQ(clips[i].attributes.at(a), panels[i].attributes.at(a));

  std::vector<std::pair<std::size_t, std::size_t>> groups;  // where each clipped group opens and closes
  for (const Element& clip : Elements(svg, "clipPath")) {
    const std::size_t open = svg.find("<g clip-path=\"url(#" + clip.attributes.at("id") + ")\">");
    ASSERT_NE(open, std::string::npos) << clip.attributes.at("id");
    groups.emplace_back(open, svg.find("</g>", open));
  }
  ASSERT_EQ(groups.size(), 2u);
  const std::size_t legend = svg.rfind("</g>");  // the legend's sample of the mark comes after the views
  int clipped = 0;
  for (std::size_t at = svg.find("stroke-width=\"2.5\""); at != std::string::npos;
       at = svg.find("stroke-width=\"2.5\"", at + 1)) {
    const bool inside =
        std::any_of(groups.begin(), groups.end(), [&](auto g) { return at > g.first && at < g.second; });
    EXPECT_TRUE(inside || at > legend) << "a final aim outside the panels at " << at;
    clipped += inside;
  }
  EXPECT_EQ(clipped, 2);  // one in each view
}

// Six cameras within a tenth of a unit of each other, beside a wide walk:
// their names are placed around them without covering each other.
TEST_F(PlayerPlot, LabelsDoNotOverlap) {
  Camera("Walker", [](int frame) { return LuVector{5.0f * static_cast<float>(frame), 0, 0}; });
  for (int i = 0; i < 6; ++i) {
    const float d = 0.02f * static_cast<float>(i);
    Camera("Crowd" + std::to_string(i), [d](int) { return LuVector{d, d, d}; });
  }
  const std::string svg = Plot(5);
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<Box> boxes;  // as the plot estimates a label: 7 pixels a character, 14 high
  for (const Element& e : Texts(svg, "label"))
    boxes.push_back({e.Number("x"), e.Number("y") - 11, e.Number("x") + 7.0 * static_cast<double>(e.text.size()),
                     e.Number("y") + 3});
  EXPECT_GE(boxes.size(), 2u * 5u);  // most of the 7 names in each view
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) << "labels " << i << " and " << j;
    }
}

// The tour as the player plots it: before, the legend's last entry ran off
// the page and nothing kept the panels' texts apart.
TEST(PlayerPlotPage, TheToursTextsAreApartAndOnThePage) {
  TempDir dir;
  const HyplayResult run = RunHyplay({"run", ExamplePath("tour.json"), "--plot", dir / "tour.svg"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = ReadFile(dir / "tour.svg");
  ExpectTextsApartAndOnThePage(svg);
  EXPECT_NE(svg.find(">time (s)</text>"), std::string::npos);  // with its time panel
}

// Many cameras with long names, each live for a few frames, a held view, a
// far camera's note and a long title: the page widens to its longest text and
// the legend wraps in rows, and still no text covers another.
TEST_F(PlayerPlot, ManyCamerasTextsAreApartAndOnThePage) {
  std::vector<HyCamera*> cameras(30);
  for (int i = 0; i < 30; ++i) {
    const int column = i % 6, row = i / 6;  // in a grid of 6 a row, each walking along X
    cameras[static_cast<std::size_t>(i)] =
        Camera("Camera number " + std::to_string(i) + " with a very long name indeed", [column, row](int frame) {
          return LuVector{static_cast<float>(column) + 0.01f * static_cast<float>(frame), static_cast<float>(row), 0};
        });
  }
  Camera("Far", [](int) { return LuVector{3e38f, 0, 0}; });
  HyHostRenderContext render(nullptr);
  plot.SetViewSource(&render);
  const int owner = 0;
  for (int frame = 0; frame < 120; ++frame) {
    for (auto& [entity, path] : paths) entity->SetPosition(path(frame));
    render.SetActiveCamera(cameras[static_cast<std::size_t>(frame / 4) % cameras.size()]);
    if (frame == 60) render.ClaimView(&owner);
    if (frame >= 60 && frame < 70) {
      ASSERT_TRUE(render.SetFrameView(&owner, {{1, 1, 1}, {0, 0, 1}, {0, 1, 0}, 1.0f}, *cameras[0]));
    }
    if (frame == 70) render.ReleaseView(&owner);
    plot.OnFrameEnd(frame);
  }
  std::ostringstream svg;
  plot.WriteSvg(svg, std::string(200, 'T') + ".json");
  ExpectTextsApartAndOnThePage(svg.str());
  std::vector<std::string> legend;
  for (const Element& e : Texts(svg.str(), "legend")) legend.push_back(e.text);
  EXPECT_NE(std::find(legend.begin(), legend.end(), "the picture's view (a blend)"), legend.end());
  EXPECT_NE(std::find(legend.begin(), legend.end(), "a blend, under the strip of live cameras"), legend.end());
}

// Near, a target camera 4 units from its Ball, is live for 10 frames, then
// Wide (no target, 90 degrees) for 10: the strip has a band named after each,
// the field of view is drawn for both, the distance for Near only, at 4.
TEST_F(PlayerPlot, TheTimePanelShowsTheLiveCameraItsFieldOfViewAndDistance) {
  Hy3dEntity* ball = Entity("Ball", {0, 0, 4});
  HyTargetCamera* near = scene.CreateTargetCamera("Near");
  near->SetCameraTarget(ball);
  HyCamera* wide = Camera("Wide", [](int) { return LuVector{0, 3, 0}; });
  ASSERT_EQ(wide->SetFieldOfView(static_cast<float>(M_PI / 2)), HY_OK);
  HyHostRenderContext render(nullptr);
  plot.SetViewSource(&render);
  plot.SetFrameTime(50);
  for (int frame = 0; frame < 20; ++frame) {
    render.SetActiveCamera(frame < 10 ? static_cast<HyCamera*>(near) : wide);
    plot.OnFrameEnd(frame);
  }
  std::ostringstream out;
  plot.WriteSvg(out, "scene.json");
  const std::string svg = out.str();
  std::vector<std::string> strip;
  for (const Element& e : Texts(svg, "strip")) strip.push_back(e.text);
  EXPECT_EQ(strip, (std::vector<std::string>{"Near", "Wide"}));
  std::vector<Element> charts;
  for (Element& r : Elements(svg, "rect"))
    if (r.Is("fill", "#fcfcfc")) charts.push_back(r);
  ASSERT_EQ(charts.size(), 2u);            // the field of view's, then the distance's
  std::vector<std::vector<double>> ys(2);  // each line's heights, by chart
  for (const Element& line : Elements(svg, "path")) {
    std::istringstream d(line.attributes.at("d"));
    std::vector<double> heights;
    for (std::string point; d >> point;) d >> point, heights.push_back(std::stod(point));
    for (std::size_t c = 0; c < 2; ++c) {
      const double top = charts[c].Number("y"), bottom = top + charts[c].Number("height");
      if (heights.front() >= top && heights.front() <= bottom)
        ys[c].push_back(heights.front()), ys[c].push_back(bottom);
    }
  }
  ASSERT_EQ(ys[0].size(), 2u * 2u);  // a line for each camera
  ASSERT_EQ(ys[1].size(), 2u * 1u);  // Near's alone
  // A chart's top is its first tick past the largest value: 4 of 5 in 80
  // pixels (ticks every 1); Wide's 90 degrees of 100 (ticks every 50).
  EXPECT_NEAR(ys[1][1] - ys[1][0], 80.0 * 4 / 5, 0.2);
  EXPECT_NEAR(ys[0][1] - ys[0][2], 80.0 * 90 / 100, 0.2);
  EXPECT_NE(svg.find(">1.0</text>"), std::string::npos);  // 20 frames of 50 ms: a second
}

// 10,000 cameras, each on a circle of its own: well past the 1,000 paths drawn
// in full, so each path keeps 50,000 / 10,000 = 5 points, the legend names 12
// cameras and counts the rest, and the file stays a few megabytes.
TEST_F(PlayerPlot, TenThousandCamerasStayAPicture) {
  constexpr int kCameras = 10000;
  for (int i = 0; i < kCameras; ++i) {
    const float radius = 1.0f + static_cast<float>(i % 100);
    Camera("Cam" + std::to_string(i), [radius](int frame) {
      const float a = 0.1f * static_cast<float>(frame);
      return LuVector{radius * std::cos(a), 0, radius * std::sin(a)};
    });
  }
  const std::string svg = Plot(30);
  EXPECT_LT(svg.size(), 8u << 20);
  const std::vector<Element> legend = Texts(svg, "legend");
  ASSERT_FALSE(legend.empty());
  EXPECT_EQ(legend.back().text, "and 9988 more cameras");
  const std::vector<Element> notes = Texts(svg, "note");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text.rfind("10000 paths", 0), 0u) << notes[0].text;
  std::size_t most = 0;
  for (const Element& line : Elements(svg, "polyline")) {
    std::istringstream points(line.attributes.at("points"));
    std::size_t count = 0;
    for (std::string p; points >> p;) ++count;
    most = std::max(most, count);
  }
  EXPECT_LE(most, 5u + 1u);  // 5, and the end
  EXPECT_LE(Texts(svg, "label").size(), 2u * 40u);
}

// However long the run, a path keeps at most kKept samples, every
// Stride()-th frame from the first, and its last value exact; a run within
// kKept frames keeps them all.
TEST(PlotThinnedSeries, StaysWithinItsSizeAndKeepsEveryStridethFrame) {
  for (const std::size_t frames : {ThinnedSeries<int>::kKept, 3 * ThinnedSeries<int>::kKept + 5, std::size_t{100000}}) {
    SCOPED_TRACE(frames);
    ThinnedSeries<std::size_t> series;
    for (std::size_t frame = 0; frame < frames; ++frame) series.Add(frame);
    const std::vector<std::size_t>& kept = series.Kept();
    EXPECT_LE(kept.size(), ThinnedSeries<int>::kKept);
    EXPECT_LE(kept.capacity(), ThinnedSeries<int>::kKept);
    EXPECT_GT(kept.size(), ThinnedSeries<int>::kKept / 2);
    for (std::size_t k = 0; k < kept.size(); ++k) ASSERT_EQ(kept[k], k * series.Stride());
    EXPECT_EQ(series.Last(), frames - 1);
    EXPECT_EQ(series.Stride() == 1, frames == ThinnedSeries<int>::kKept);
  }
}

// A camera walking for longer than a path keeps: the path still starts and
// ends where the camera did, within the points a path is drawn with.
TEST_F(PlayerPlot, ALongRunsPathKeepsItsEnds) {
  constexpr int kFrames = 3 * static_cast<int>(ThinnedSeries<int>::kKept) + 7;
  Camera("Walker", [](int frame) { return LuVector{static_cast<float>(frame) / kFrames, 0.0f, 0.0f}; });
  const std::string svg = Plot(kFrames);
  const std::vector<Element> lines = Elements(svg, "polyline");
  ASSERT_EQ(lines.size(), 2u);  // one a view
  const std::vector<Element> circles = Elements(svg, "circle");
  std::istringstream points(lines[0].attributes.at("points"));
  std::vector<std::string> all;
  for (std::string point; points >> point;) all.push_back(point);
  ASSERT_GE(all.size(), 2u);
  EXPECT_LE(all.size(), 1501u);
  // The start's ring and the end's dot are where the path begins and ends.
  const auto at = [](const Element& c) { return c.attributes.at("cx") + "," + c.attributes.at("cy"); };
  EXPECT_EQ(all.front(), at(circles[0]));
  EXPECT_EQ(all.back(), at(circles[1]));
}

}  // namespace
