#include "player/scene/SceneGraph.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

// "id/Name" split at the first slash, as the loader reads link ends.
std::pair<std::string, std::string> SplitEnd(const std::string& text) {
  const std::size_t slash = text.find('/');
  return {text.substr(0, slash), text.substr(slash + 1)};
}

// Whether a chain of delay-0 links leads from node `from` to node `to`.
bool ReachesWithoutDelay(const std::vector<GraphLink>& links, std::size_t from, std::size_t to,
                         std::size_t node_count) {
  std::vector<bool> seen(node_count, false);
  std::vector<std::size_t> pending{from};
  seen[from] = true;
  while (!pending.empty()) {
    const std::size_t node = pending.back();
    pending.pop_back();
    if (node == to) return true;
    for (const GraphLink& link : links)
      if (link.delay == 0 && link.from == node && !seen[link.to]) {
        seen[link.to] = true;
        pending.push_back(link.to);
      }
  }
  return false;
}

// The declaration of a parameter or setting by name, or null.
const HyParameterDeclaration* Declared(const std::vector<HyParameterDeclaration>& list, const std::string& name) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d.name == name; });
  return it == list.end() ? nullptr : &*it;
}

// What the scene file gives the instance: its entry's "params" and
// "settings" (texts, or links to an output) and its "unset" names.
void AddValues(const Json& entry, const HyBehavior& behavior, GraphNode& node) {
  const HyBehaviorPrototype& prototype = behavior.Prototype();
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
      const HyParameterDeclaration* declared = Declared(setting ? prototype.Locals() : prototype.InParameters(), name);
      if (declared && declared->default_text == text) continue;
      const int index = setting ? -1 : behavior.FindInParameter(name);
      const HyValueKind kind =
          index >= 0 ? behavior.InParameters()[static_cast<std::size_t>(index)].Kind() : HyValueKind::Int;
      if (kind == HyValueKind::Entity || kind == HyValueKind::Camera) node.targets.push_back(text);
      else node.values.push_back(name + " = " + text);
    }
  }
  if (const auto unset = entry.find("unset"); unset != entry.end() && unset->is_array())
    for (const Json& name : *unset)
      if (name.is_string()) node.values.push_back(name.get<std::string>() + " unset");
}

}  // namespace

SceneGraph BuildSceneGraph(const Scene& scene) {
  SceneGraph graph;
  std::map<std::string_view, std::size_t> index_of_id;
  std::map<const HyBehavior*, std::size_t> index_of_behavior;
  for (const auto& [id, behavior] : scene.behaviors) {
    GraphNode node;
    node.id = id;
    node.block = behavior->Prototype().GetName();
    node.owner = behavior->GetTarget();
    for (int i = 0; i < behavior->GetInputCount(); ++i) node.inputs.push_back(behavior->GetInputName(i));
    for (int i = 0; i < behavior->GetOutputCount(); ++i) node.outputs.push_back(behavior->GetOutputName(i));
    index_of_id[id] = graph.nodes.size();
    index_of_behavior[behavior] = graph.nodes.size();
    graph.nodes.push_back(std::move(node));
  }
  if (const auto entries = scene.document.find("behaviors"); entries != scene.document.end())
    for (const Json& entry : *entries)
      if (const auto it = index_of_id.find(entry.value("id", "")); it != index_of_id.end())
        AddValues(entry, *scene.behaviors[it->second].second, graph.nodes[it->second]);

  if (const auto links = scene.document.find("links"); links != scene.document.end()) {
    for (const Json& l : *links) {
      const auto [from_id, output] = SplitEnd(l["from"].get<std::string>());
      const auto [to_id, input] = SplitEnd(l["to"].get<std::string>());
      GraphLink link;
      link.from = index_of_id.at(from_id);
      link.to = index_of_id.at(to_id);
      link.output = scene.behaviors[link.from].second->FindOutput(output);
      link.input = scene.behaviors[link.to].second->FindInput(input);
      link.delay = l.value("delay", 0);
      graph.links.push_back(link);
    }
  }
  // A delay-0 link is on a loop when its end leads back to its start without delay.
  for (GraphLink& link : graph.links)
    link.zero_delay_loop = link.delay == 0 && ReachesWithoutDelay(graph.links, link.to, link.from, graph.nodes.size());

  // Events come sorted by frame, so each input's frames are ascending.
  for (const SceneEvent& event : scene.events) {
    for (const SceneTrigger& trigger : event.activate) {
      std::vector<GraphNode::Start>& starts = graph.nodes[index_of_behavior.at(trigger.behavior)].starts;
      const std::string& input = trigger.name;
      auto start = std::find_if(starts.begin(), starts.end(), [&](const auto& s) { return s.input == input; });
      if (start == starts.end()) start = starts.insert(starts.end(), {input, {}});
      if (start->frames.empty() || start->frames.back() != event.frame) start->frames.push_back(event.frame);
    }
  }
  return graph;
}
