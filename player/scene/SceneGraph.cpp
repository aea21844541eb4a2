#include "player/scene/SceneGraph.h"
#include "HyBehaviorHost.h"
#include "HyPrototypeHost.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// "id/Name" split at the first slash, as the loader reads link ends.
std::pair<std::string, std::string> SplitEnd(const std::string& text) {
  const std::size_t slash = text.find('/');
  return {text.substr(0, slash), text.substr(slash + 1)};
}

// The strongly connected component of each node in the graph of delay-0
// links (Tarjan's algorithm, with a list of its own in place of recursion):
// a delay-0 link is on a loop of them when both its ends are in one. Each
// node and link is visited once, however long the chains.
std::vector<std::size_t> ZeroDelayComponents(const std::vector<GraphLink>& links, std::size_t nodeCount) {
  std::vector<std::vector<std::size_t>> next(nodeCount);
  for (const GraphLink& link : links)
    if (link.delay == 0) next[link.from].push_back(link.to);
  constexpr std::size_t kUnseen = static_cast<std::size_t>(-1);
  std::vector<std::size_t> order(nodeCount, kUnseen), low(nodeCount), component(nodeCount, kUnseen);
  std::vector<std::size_t> open;                          // nodes seen, not yet in a component
  std::vector<std::pair<std::size_t, std::size_t>> walk;  // a node and the next of its links to follow
  std::size_t seen = 0, components = 0;
  for (std::size_t start = 0; start < nodeCount; ++start) {
    if (order[start] != kUnseen) continue;
    walk.emplace_back(start, 0);
    while (!walk.empty()) {
      auto& [node, edge] = walk.back();
      if (edge == 0) {
        order[node] = low[node] = seen++;
        open.push_back(node);
      }
      if (edge < next[node].size()) {
        const std::size_t to = next[node][edge++];
        if (order[to] == kUnseen) walk.emplace_back(to, 0);
        else if (component[to] == kUnseen) low[node] = std::min(low[node], order[to]);
        continue;
      }
      const std::size_t done = node;
      walk.pop_back();
      if (!walk.empty()) low[walk.back().first] = std::min(low[walk.back().first], low[done]);
      if (low[done] != order[done]) continue;
      for (std::size_t member = kUnseen; member != done;) {
        member = open.back();
        open.pop_back();
        component[member] = components;
      }
      ++components;
    }
  }
  return component;
}

// The declaration of a parameter or setting by name, or null.
const HyParameterDeclaration* Declared(const std::vector<HyParameterDeclaration>& list, const std::string& name) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d.name == name; });
  return it == list.end() ? nullptr : &*it;
}

// What the scene file gives the instance: its entry's "params" and
// "settings" (texts, or links to an output) and its "unset" names.
void AddValues(const Json& entry, const HyBehavior& behavior, GraphNode& node) {
  const HyBehaviorPrototype& prototype = HyBehaviorHost::Prototype(behavior);
  for (const char* list : {"params", "settings"}) {
    const auto values = entry.find(list);
    if (values == entry.end() || !values->is_object()) continue;
    const bool setting = list[0] == 's';
    for (const auto& [name, value] : values->items()) {
      if (value.is_object()) {
        node.values.push_back(name + " <- " + value.value("from", ""));
        continue;
      }
      if (!value.is_string()) continue;
      const std::string text = value.get<std::string>();
      const HyParameterDeclaration* declared =
          Declared(setting ? HyPrototypeHost::Locals(prototype) : HyPrototypeHost::InParameters(prototype), name);
      if (declared && declared->default_text == text) continue;
      const int index = setting ? -1 : HyBehaviorHost::FindInParameter(behavior, name);
      const HyValueKind kind = index >= 0
                                   ? HyBehaviorHost::InParameters(behavior)[static_cast<std::size_t>(index)].Kind()
                                   : HyValueKind::Int;
      if (kind == HyValueKind::Entity || kind == HyValueKind::Camera) node.targets.push_back(text);
      else node.values.push_back(std::string(name).append(" = ").append(text));
    }
  }
  if (const auto unset = entry.find("unset"); unset != entry.end() && unset->is_array())
    for (const Json& name : *unset)
      if (name.is_string()) node.values.push_back(name.get<std::string>() + " unset");
}

}  // namespace

SceneGraph BuildSceneGraph(const Scene& scene) {
  SceneGraph graph;
  std::map<std::string_view, std::size_t> indexOfId;
  std::map<const HyBehavior*, std::size_t> indexOfBehavior;
  for (const auto& [id, behavior] : scene.behaviors) {
    GraphNode node;
    node.id = id;
    node.block = HyPrototypeHost::GetName(HyBehaviorHost::Prototype(*behavior));
    node.owner = behavior->GetTarget();
    for (int i = 0; i < behavior->GetInputCount(); ++i)
      node.inputs.push_back(HyBehaviorHost::GetInputName(*behavior, i));
    for (int i = 0; i < behavior->GetOutputCount(); ++i)
      node.outputs.push_back(HyBehaviorHost::GetOutputName(*behavior, i));
    indexOfId[id] = graph.nodes.size();
    indexOfBehavior[behavior] = graph.nodes.size();
    graph.nodes.push_back(std::move(node));
  }
  if (const auto entries = scene.document.find("behaviors"); entries != scene.document.end())
    for (const Json& entry : *entries)
      if (const auto it = indexOfId.find(entry.value("id", "")); it != indexOfId.end())
        AddValues(entry, *scene.behaviors[it->second].second, graph.nodes[it->second]);

  if (const auto links = scene.document.find("links"); links != scene.document.end()) {
    for (const Json& l : *links) {
      const auto [fromId, output] = SplitEnd(l["from"].get<std::string>());
      const auto [toId, input] = SplitEnd(l["to"].get<std::string>());
      GraphLink link;
      link.from = indexOfId.at(fromId);
      link.to = indexOfId.at(toId);
      link.output = HyBehaviorHost::FindOutput(*scene.behaviors[link.from].second, output);
      link.input = HyBehaviorHost::FindInput(*scene.behaviors[link.to].second, input);
      link.delay = l.value("delay", 0);
      graph.links.push_back(link);
    }
  }
  // A delay-0 link is on a loop when its end leads back to its start without delay.
  const std::vector<std::size_t> component = ZeroDelayComponents(graph.links, graph.nodes.size());
  for (GraphLink& link : graph.links)
    link.zeroDelayLoop = link.delay == 0 && component[link.from] == component[link.to];

  // Events come sorted by frame, so each input's frames are ascending.
  for (const SceneEvent& event : scene.events) {
    for (const SceneTrigger& trigger : event.activate) {
      std::vector<GraphNode::Start>& starts = graph.nodes[indexOfBehavior.at(trigger.behavior)].starts;
      const std::string& input = trigger.name;
      auto start = std::find_if(starts.begin(), starts.end(), [&](const auto& s) { return s.input == input; });
      if (start == starts.end()) start = starts.insert(starts.end(), {input, {}});
      if (start->frames.empty() || start->frames.back() != event.frame) start->frames.push_back(event.frame);
    }
  }
  return graph;
}
