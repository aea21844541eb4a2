#include "player/graph/GraphSvg.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <memory>

namespace {

// Graphviz's messages while a drawing is made; its error function has no
// argument for a place of ours, so they gather here.
std::string graphvizMessages;

int KeepMessage(char* message) {
  graphvizMessages += message;
  return 0;
}

// Sends Graphviz's messages to KeepMessage while it lives.
class CapturedMessages {
 public:
  CapturedMessages() : previous_(agseterrf(KeepMessage)) { graphvizMessages.clear(); }
  ~CapturedMessages() { agseterrf(previous_); }
  CapturedMessages(const CapturedMessages&) = delete;
  CapturedMessages& operator=(const CapturedMessages&) = delete;

  // The first line Graphviz gave, or fallback when it gave none.
  static std::string First(const std::string& fallback) {
    const std::string line = graphvizMessages.substr(0, graphvizMessages.find('\n'));
    return line.empty() ? fallback : std::string("Graphviz: ").append(line);
  }

 private:
  agusererrf previous_;
};

}  // namespace

bool GraphSvg(const std::string& dot, std::string& svg, std::string& error) {
  const CapturedMessages messages;
  const std::unique_ptr<GVC_t, decltype(&gvFreeContext)> gvc(gvContext(), gvFreeContext);
  if (!gvc) {
    error = CapturedMessages::First("Graphviz: cannot start");
    return false;
  }
  const std::unique_ptr<Agraph_t, decltype(&agclose)> graph(agmemread(dot.c_str()), agclose);
  if (!graph) {
    error = CapturedMessages::First("Graphviz: cannot read the graph");
    return false;
  }
  // The layout is freed before the graph is closed, whether or not it was made whole.
  const bool laidOut = gvLayout(gvc.get(), graph.get(), "dot") == 0;
  char* data = nullptr;
  unsigned int length = 0;
  const bool drawn = laidOut && gvRenderData(gvc.get(), graph.get(), "svg", &data, &length) == 0 && data;
  if (drawn) svg.assign(data, length);
  gvFreeRenderData(data);
  gvFreeLayout(gvc.get(), graph.get());
  if (!drawn) {
    error = CapturedMessages::First(laidOut ? "Graphviz: cannot draw SVG" : "Graphviz: cannot lay out the graph");
    return false;
  }
  return true;
}
