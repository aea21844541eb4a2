/*
 * Keeps the text that repeats on an instance's trace lines, so names are escaped once per build.
 * Of is the way in: it builds the table on first use, asks Find for the instance's place, and
 * rebuilds when that fails and the context's list has changed size. The place indexes both order_
 * and entries_, and an entry leads to a stretch of heads_ and a list in keys_. The returned views
 * point into those two members, so they last until the next Build.
 */
#include "player/output/TraceIds.h"
#include "HyBehaviorHost.h"
#include "HyParameterSlotHost.h"

#include <algorithm>
#include <unordered_map>

#include "player/output/JsonText.h"
#include "player/scene/Scene.h"

namespace {

// How many instances past the last one found are looked at before searching:
// the sweep skips those not active this frame.
constexpr std::size_t kLookAhead = 16;

}  // namespace

std::vector<std::string> TraceLocalKeys(const HyBehavior& behavior) {
  std::vector<std::string> keys;
  const auto locals = HyBehaviorHost::Locals(behavior);
  for (std::size_t i = 0; i < locals.size(); ++i) {
    const std::string& name = HyParameterSlotHost::Name(locals[i]);
    // Locals named "A", "" and "A" get the keys "A", "#1" and "#2".
    const bool named =
        !name.empty() && std::none_of(locals.begin(), locals.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](const HyParameterSlot& l) { return HyParameterSlotHost::Name(l) == name; });
    std::string key = "#";
    if (named) key = name;
    else key.append(std::to_string(i));
    std::string text;
    AppendJsonString(text, key);
    keys.push_back(text.append(":"));
  }
  return keys;
}

void TraceIds::Build(Instances instances, const Scene& scene) {
  order_.clear();
  entries_.clear();
  heads_.clear();
  keys_.clear();
  by_address_.clear();
  cursor_ = 0;
  std::unordered_map<const HyBehaviorPrototype*, std::uint32_t> keysOf;  // once per build, not per line
  for (const auto& instance : instances) {
    const HyBehavior& behavior = *instance;
    // The index offered is keys_.size() before the push, just where a new prototype's list lands;
    // its later instances share that list.
    const auto [known, added] =
        keysOf.try_emplace(&HyBehaviorHost::Prototype(behavior), static_cast<std::uint32_t>(keys_.size()));
    if (added) keys_.push_back(TraceLocalKeys(behavior));
    // Offsets are stored rather than views, since heads_ may move as it grows.
    const std::size_t at = heads_.size();
    heads_.append(",\"behavior\":");
    AppendJsonString(heads_, scene.IdOf(behavior));
    by_address_.emplace_back(&behavior, static_cast<std::uint32_t>(order_.size()));
    order_.push_back(&behavior);
    entries_.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(heads_.size() - at), known->second});
  }
  std::sort(by_address_.begin(), by_address_.end());
  built_ = true;
}

std::ptrdiff_t TraceIds::Find(const HyBehavior* behavior) {
  // The last hit itself is tried first, then those after it: from place 10, places 10 to 25.
  for (std::size_t i = cursor_, end = std::min(order_.size(), cursor_ + kLookAhead); i < end; ++i)
    if (order_[i] == behavior) return static_cast<std::ptrdiff_t>(cursor_ = i);
  // Place 0 makes the probe sort no later than the entry with this address, so lower_bound cannot
  // step past it.
  const auto it = std::lower_bound(by_address_.begin(), by_address_.end(), std::make_pair(behavior, std::uint32_t{0}));
  if (it == by_address_.end() || it->first != behavior) return -1;
  return static_cast<std::ptrdiff_t>(cursor_ = it->second);
}

TraceIds::Instance TraceIds::Of(const HyBehavior& behavior, Instances instances, const Scene& scene) {
  if (!built_) Build(instances, scene);
  std::ptrdiff_t place = Find(&behavior);
  if (place < 0 && instances.size() != order_.size()) {  // made since the table was built
    Build(instances, scene);
    place = Find(&behavior);
  }
  if (place < 0) return {",\"behavior\":\"\"", {}};  // not the context's: no id, keys made by the caller
  const Entry& e = entries_[static_cast<std::size_t>(place)];
  return {std::string_view(heads_).substr(e.headAt, e.headSize), keys_[e.keys]};
}
