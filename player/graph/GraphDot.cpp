#include "player/graph/GraphDot.h"

#include <algorithm>
#include <sstream>

#include "player/ClassNames.h"
#include "player/Messages.h"

namespace {

constexpr const char* kFont = "Helvetica";
constexpr const char* kHeaderColor = "#dde6f0";
constexpr const char* kStartColor = "#fff2c0";
constexpr const char* kClusterColor = "#f5f5f5";
constexpr const char* kLoopColor = "#d62728";

// The text for a DOT string, shown as written: no escape of Graphviz's own
// (\N, \G) takes effect, and control characters are shown as escapes (\n,
// \x01), which XML could not carry into the SVG.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : OneLine(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string Quoted(const std::string& text) {
  std::string out(1, '"');
  out += Escaped(text);
  return out += '"';
}

// The text for an HTML-like label: markup characters as entities, control
// characters shown as escapes (\n, \x01).
std::string Html(const std::string& text) {
  std::string out;
  for (const char c : OneLine(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// "frame 350, 370, 390", with " (On)" when the node has several inputs.
std::string StartText(const GraphNode& node) {
  std::string text = "starts: ";
  for (std::size_t s = 0; s < node.starts.size(); ++s) {
    const GraphNode::Start& start = node.starts[s];
    if (s) text += "; ";
    text += "frame ";
    for (std::size_t f = 0; f < start.frames.size(); ++f) text += (f ? ", " : "") + std::to_string(start.frames[f]);
    if (node.inputs.size() > 1) text += " (" + start.input + ")";
  }
  return text;
}

// " -> Ball" after the block's name: the objects its parameters name.
std::string TargetText(const GraphNode& node) {
  std::string text;
  for (const std::string& target : node.targets) text += (text.empty() ? " -> " : ", ") + target;
  return text;
}

std::string NodeLabel(const GraphNode& node) {
  std::ostringstream label;
  label << "<<TABLE BORDER=\"0\" CELLBORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"4\" BGCOLOR=\"white\">"
        << "<TR><TD COLSPAN=\"2\" BGCOLOR=\"" << kHeaderColor << "\"><B>" << Html(node.id) << "</B><BR/>"
        << Html(node.block) << Html(TargetText(node))
        << "<BR/><FONT POINT-SIZE=\"9\">owner: " << (node.owner ? Html(node.owner->GetName()) : "the scene")
        << "</FONT></TD></TR>";
  const std::size_t rows = std::max(node.inputs.size(), node.outputs.size());
  for (std::size_t r = 0; r < rows; ++r) {
    label << "<TR>";
    if (r < node.inputs.size())
      label << "<TD PORT=\"in" << r << "\" ALIGN=\"LEFT\">" << Html(node.inputs[r]) << "</TD>";
    else label << "<TD BORDER=\"0\"></TD>";
    if (r < node.outputs.size())
      label << "<TD PORT=\"out" << r << "\" ALIGN=\"RIGHT\">" << Html(node.outputs[r]) << "</TD>";
    else label << "<TD BORDER=\"0\"></TD>";
    label << "</TR>";
  }
  for (const std::string& value : node.values)
    label << "<TR><TD COLSPAN=\"2\" ALIGN=\"LEFT\"><FONT POINT-SIZE=\"9\">" << Html(value) << "</FONT></TD></TR>";
  if (!node.starts.empty())
    label << "<TR><TD COLSPAN=\"2\" BGCOLOR=\"" << kStartColor << "\">" << Html(StartText(node)) << "</TD></TR>";
  label << "</TABLE>>";
  return label.str();
}

void WriteNode(std::ostream& out, const GraphNode& node, const char* indent) {
  out << indent << Quoted(node.id) << " [label=" << NodeLabel(node) << "];\n";
}

// Nodes without links would all share the first rank, one tall column: they
// are laid out in rows of about the square root of their count instead, each
// row a chain of invisible edges (one rank further right per node).
void WriteGrid(std::ostream& out, const SceneGraph& graph) {
  std::vector<bool> linked(graph.nodes.size(), false);
  for (const GraphLink& link : graph.links) linked[link.from] = linked[link.to] = true;
  std::vector<std::size_t> alone;
  for (std::size_t i = 0; i < graph.nodes.size(); ++i)
    if (!linked[i]) alone.push_back(i);
  std::size_t columns = 1;
  while (columns * columns < alone.size()) ++columns;
  for (std::size_t i = 0; i + 1 < alone.size(); ++i)
    if ((i + 1) % columns != 0)
      out << "  " << Quoted(graph.nodes[alone[i]].id) << " -> " << Quoted(graph.nodes[alone[i + 1]].id)
          << " [style=invis];\n";
}

}  // namespace

std::string GraphDot(const SceneGraph& graph, const std::string& title) {
  bool anyLoop = false;
  for (const GraphLink& link : graph.links) anyLoop = anyLoop || link.zeroDelayLoop;

  std::ostringstream out;
  out << "digraph behaviors {\n"
      << "  rankdir=LR; labelloc=t; fontname=" << Quoted(kFont) << ";\n"
      << "  label=\"" << Escaped(title) << (anyLoop ? "\\nred: links on a loop of delay-0 links" : "") << "\";\n"
      << "  node [shape=plain, fontname=" << Quoted(kFont) << ", fontsize=11];\n"
      << "  edge [fontname=" << Quoted(kFont) << ", fontsize=10];\n";

  // The scene's own instances stand alone; the others go in a cluster per
  // owner, the owners in the order of their first instance.
  std::vector<const HyBeObject*> owners;
  for (const GraphNode& node : graph.nodes) {
    if (!node.owner) WriteNode(out, node, "  ");
    else if (std::find(owners.begin(), owners.end(), node.owner) == owners.end()) owners.push_back(node.owner);
  }
  for (std::size_t k = 0; k < owners.size(); ++k) {
    const HyBeObject& owner = *owners[k];
    out << "  subgraph cluster_" << k << " {\n"
        << "    label=" << Quoted(owner.GetName() + " (" + ClassNamesOf(owner.GetClassId()).reference + ")")
        << "; style=\"rounded,filled\"; fillcolor=" << Quoted(kClusterColor) << ";\n";
    for (const GraphNode& node : graph.nodes)
      if (node.owner == &owner) WriteNode(out, node, "    ");
    out << "  }\n";
  }

  // Each edge leaves its output on the right and enters its input on the
  // left; its id names it in the SVG by its place in the scene's links.
  for (std::size_t i = 0; i < graph.links.size(); ++i) {
    const GraphLink& link = graph.links[i];
    out << "  " << Quoted(graph.nodes[link.from].id) << ":out" << link.output << ":e -> "
        << Quoted(graph.nodes[link.to].id) << ":in" << link.input
        << ":w [label=" << Quoted("delay " + std::to_string(link.delay)) << ", id=\"link" << i << "\"";
    if (link.zeroDelayLoop)
      out << ", color=" << Quoted(kLoopColor) << ", fontcolor=" << Quoted(kLoopColor) << ", penwidth=2.5, style=bold";
    out << "];\n";
  }
  WriteGrid(out, graph);
  out << "}\n";
  return out.str();
}
