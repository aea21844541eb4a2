// `hyplay graph`: the behaviour graph of a scene loaded by the real loader,
// drawn by Graphviz as SVG or written as DOT text.
#include <cstdio>
#include <cstdlib>

#include "player/graph/GraphSvg.h"
#include "tests/player_support.h"

namespace {

// Two cameras' instances and one of the scene's own. lead and follow start
// each other without delay: a loop. follow also starts tail without delay,
// but tail leads back to lead only after two frames, so that link is on no
// loop of delay-0 links.
constexpr const char* kScene = R"({
  "objects": [{"name": "Front", "class": "camera"}, {"name": "Side", "class": "camera"}],
  "behaviors": [
    {"id": "lead", "block": "Set As Active Camera", "owner": "Front"},
    {"id": "follow", "block": "Set As Active Camera", "owner": "Side"},
    {"id": "tail", "block": "Set As Active Camera", "owner": "Side"},
    {"id": "free", "block": "Set FOV"}
  ],
  "links": [
    {"from": "lead/Out", "to": "follow/In"},
    {"from": "follow/Out", "to": "lead/In", "delay": 0},
    {"from": "follow/Out", "to": "tail/In"},
    {"from": "tail/Out", "to": "lead/In", "delay": 2}
  ],
  "events": [{"frame": 50, "activate": "lead/In"}, {"frame": 0, "activate": "lead/In"}]
})";

struct LinkCase {
  const char* from;  // node and port as the DOT text names them
  const char* to;
  int delay;
  bool loop;
};

const LinkCase kLinks[] = {
    {.from = "lead:out0", .to = "follow:in0", .delay = 0, .loop = true},
    {.from = "follow:out0", .to = "lead:in0", .delay = 0, .loop = true},
    {.from = "follow:out0", .to = "tail:in0", .delay = 0, .loop = false},
    {.from = "tail:out0", .to = "lead:in0", .delay = 2, .loop = false},
};

const char* const kIds[] = {"lead", "follow", "tail", "free"};

// "lead:out0" as DOT text quotes it: "lead":out0
std::string DotEnd(const std::string& end) {
  const std::size_t colon = end.find(':');
  std::string quoted = "\"";
  quoted.append(end, 0, colon).append("\"").append(end, colon);
  return quoted;
}

// The line of the DOT text that holds the text, or empty.
std::string LineWith(const std::string& text, const std::string& part) {
  const std::size_t at = text.find(part);
  if (at == std::string::npos) return {};
  const std::size_t start = text.rfind('\n', at) + 1;
  return text.substr(start, text.find('\n', at) - start);
}

class PlayerGraph : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(scene, kScene); }

  HyplayResult Graph(const std::vector<std::string>& more) {
    std::vector<std::string> args{"graph", scene};
    args.insert(args.end(), more.begin(), more.end());
    return RunHyplay(args, dir);
  }

  TempDir dir;
  std::string scene = dir / "scene.json";
};

// A scene that loads with a warning is drawn, with the warning a run gives.
TEST_F(PlayerGraph, WarnsAsARunDoes) {
  WriteFile(scene, R"({"objects": [{"name": "Cam", "class": "camera"}],
    "behaviors": [{"id": "v", "block": "Vertigo", "owner": "Cam"}]})");
  const std::string warning = "hyplay: warning: " + scene + ": Vertigo v fires Loop Out, which nothing links back\n";
  const HyplayResult graph = Graph({"--format", "dot"});
  ASSERT_EQ(graph.status, 0) << graph.err;
  EXPECT_EQ(graph.err, warning);
  EXPECT_NE(graph.out.find("digraph"), std::string::npos);
  const HyplayResult run = RunHyplay({"run", scene, "--frames", "1"}, dir);
  EXPECT_EQ(run.err.substr(0, warning.size()), warning);
}

TEST_F(PlayerGraph, SvgIsXmlWithEveryIdAndAPathPerLink) {
  const HyplayResult result = Graph({"-o", dir / "graph.svg"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "");
  // Written whole under its own name: no temporary file stays.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"graph.svg", "scene.json"}));
  const std::string svg = ReadFile(dir / "graph.svg");
  EXPECT_EQ(std::system(("xmllint --noout --nonet '" + dir / "graph.svg" + "'").c_str()), 0);
  for (const char* id : kIds) EXPECT_NE(svg.find(std::string(">") + id + "</text>"), std::string::npos) << id;
  // Each edge is a group with the id of its place in the links, holding its path.
  for (std::size_t i = 0; i < std::size(kLinks); ++i) {
    const std::size_t at = svg.find("<g id=\"link" + std::to_string(i) + "\" class=\"edge\">");
    ASSERT_NE(at, std::string::npos) << "link " << i;
    EXPECT_LT(svg.find("<path", at), svg.find("</g>", at)) << "link " << i;
  }
}

TEST_F(PlayerGraph, DotListsEveryLinkWithItsDelayAndHighlightsZeroDelayLoops) {
  const HyplayResult result = Graph({"--format", "dot"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string& dot = result.out;
  for (const LinkCase& link : kLinks) {
    const std::string edge =
        DotEnd(link.from) + ":e -> " + DotEnd(link.to) + ":w [label=\"delay " + std::to_string(link.delay) + "\"";
    const std::string line = LineWith(dot, edge);
    ASSERT_NE(line, "") << edge << "\n" << dot;
    EXPECT_EQ(line.find("color=\"#d62728\"") != std::string::npos, link.loop) << line;
  }
  // The events, out of order in the file, start lead at frames 0 and 50.
  EXPECT_NE(LineWith(dot, "\"lead\" [label=").find("starts: frame 0, 50"), std::string::npos);
  // One cluster per owner; the scene's own instance stands outside them.
  EXPECT_NE(dot.find("label=\"Front (camera)\""), std::string::npos);
  EXPECT_NE(dot.find("label=\"Side (camera)\""), std::string::npos);
  EXPECT_EQ(dot.find("subgraph cluster_2"), std::string::npos);
  EXPECT_LT(dot.find("\"free\" [label="), dot.find("subgraph cluster_0"));
  // An output named *.gv gets the same text without --format.
  ASSERT_EQ(Graph({"-o", dir / "graph.gv"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "graph.gv"), dot);
}

// Each node shows what the scene gives its instance: the objects it names
// after the block's name, and each other value unless it is the default.
TEST_F(PlayerGraph, NodesShowTheirTargetsAndTheValuesTheSceneGives) {
  WriteFile(scene, R"({
    "objects": [{"name": "Rig", "class": "target_camera"}, {"name": "Ball"}],
    "behaviors": [
      {"id": "aim", "block": "Set Camera Target", "owner": "Rig", "params": {"Target": "Ball"}},
      {"id": "clip", "block": "Set Clipping Planes", "owner": "Rig", "params": {"Near Clip": "0.5"}},
      {"id": "orbit", "block": "Keyboard Camera Orbit", "owner": "Rig",
       "params": {"Target Position": "0,1,0"}, "settings": {"Returns": "FALSE"}, "unset": ["Target Referential"]}
    ]})");
  const HyplayResult result = Graph({"--format", "dot"});
  ASSERT_EQ(result.status, 0) << result.err;
  struct Case {
    const char* node;
    const char* shown;
  } cases[] = {
      {.node = "aim", .shown = "Set Camera Target -&gt; Ball<BR/>"}, {.node = "clip", .shown = ">Near Clip = 0.5<"},
      {.node = "orbit", .shown = ">Target Position = 0,1,0<"},       {.node = "orbit", .shown = ">Returns = FALSE<"},
      {.node = "orbit", .shown = ">Target Referential unset<"},
  };
  for (const Case& c : cases)
    EXPECT_NE(LineWith(result.out, std::string("\"") + c.node + "\" [label=").find(c.shown), std::string::npos)
        << c.node << ": " << c.shown << "\n"
        << result.out;
  // Set Clipping Planes' Far Clip keeps its default: not shown.
  EXPECT_EQ(result.out.find("Far Clip"), std::string::npos);
}

// Nodes without links are laid out in rows, not stacked in one column: nine
// of them make a grid of three by three, wider than it is tall (a node's
// table is wider than it is tall), where one column would be nine times as
// tall as it is wide.
TEST_F(PlayerGraph, UnlinkedNodesMakeAGrid) {
  std::string behaviors;
  for (int i = 0; i < 9; ++i)
    behaviors += std::string(i ? "," : "") + R"({"id": "fov)" + std::to_string(i) + R"(", "block": "Set FOV"})";
  WriteFile(scene, R"({"objects": [], "behaviors": [)" + behaviors + "]}");
  const HyplayResult result = Graph({"-o", dir / "graph.svg"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string svg = ReadFile(dir / "graph.svg");
  float width = 0, height = 0;
  const std::size_t at = svg.find("<svg width=\"");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(std::sscanf(svg.c_str() + at, "<svg width=\"%fpt\" height=\"%fpt\"", &width, &height), 2) << svg;
  EXPECT_GT(width, height) << width << " x " << height;
}

TEST_F(PlayerGraph, BadSceneGivesTheRunnersLineAndExitTwo) {
  WriteFile(scene, R"({"objects": [], "behaviors": [{"id": "x", "block": "Nope"}]})");
  const HyplayResult graph = Graph({"-o", dir / "graph.svg"});
  EXPECT_EQ(graph.status, 2);
  EXPECT_EQ(graph.err,
            "hyplay: " + scene +
                ": behaviors[0].block: no loaded plug-in declares a block named \"Nope\" (hyplay blocks lists "
                "those there are)\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"scene.json"});
  EXPECT_EQ(RunHyplay({"run", scene}, dir).err, graph.err);
}

// Graphviz reports through its error function, never on the standard error.
TEST(GraphSvg, GraphvizErrorIsOneLineAndNothingReachesStandardError) {
  std::string svg, error;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(GraphSvg("digraph { a -> }", svg, error));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(error.rfind("Graphviz: ", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

}  // namespace
