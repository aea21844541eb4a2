// The trace's text for each block instance, resolved once per scene rather
// than looked up on every line: its id as `,"behavior":"ID"` and the keys of
// its locals, kept by the instance's place in the context's list of instances.
// The frame loop's sweep tells the instances in that order, so the few after
// the last one found are looked at first; any other (a call a link started)
// is found by a binary search over the instances sorted by address.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hy2/Hy2.h"

struct Scene;

// The keys of the instance's locals in the trace, each as `"KEY":`: by name;
// by "#index" where the name is empty or an earlier local has it.
std::vector<std::string> TraceLocalKeys(const HyBehavior& behavior);

class TraceIds {
 public:
  struct Instance {
    std::string_view head;                   // ,"behavior":"ID"
    std::span<const std::string> localKeys;  // "KEY": for each local, by index
  };
  using Instances = std::span<const std::unique_ptr<HyBehavior>>;

  // Forgets the table (a new scene): the next Of builds it again.
  void Clear() { built_ = false; }
  // The instance's texts. The table is built from the context's instances
  // (in creation order) and the scene's ids when there is none yet, and again
  // when the context holds more instances than it does (some made since). An
  // instance not the context's has an empty id and no keys.
  Instance Of(const HyBehavior& behavior, Instances instances, const Scene& scene);

 private:
  struct Entry {
    std::uint32_t headAt, headSize;  // in heads_
    std::uint32_t keys;              // in keys_
  };
  void Build(Instances instances, const Scene& scene);
  // The instance's place in order_, or -1.
  std::ptrdiff_t Find(const HyBehavior* behavior);

  bool built_ = false;
  std::vector<const HyBehavior*> order_;                                 // the context's instances, in creation order
  std::vector<Entry> entries_;                                           // by place in order_
  std::string heads_;                                                    // every head, one after another
  std::vector<std::vector<std::string>> keys_;                           // the locals' keys, one list per block
  std::vector<std::pair<const HyBehavior*, std::uint32_t>> by_address_;  // sorted, with the place
  std::size_t cursor_ = 0;                                               // the place of the last instance found
};
