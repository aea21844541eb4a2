// What the host does to a block instance beyond what a block may: builds it,
// reads its triggers and parameters by name, keeps its frame loop's
// bookkeeping of fired outputs and written output parameters, asks for its
// cache lines, and links input parameters to outputs. Not installed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "HyLink.h"
#include "hy2/HyApi.h"
#include "hy2/HyBehavior.h"
#include "hy2/HyParameterSlot.h"

struct HY_API HyBehaviorHost {
  // Builds an instance of the prototype, which must outlive it. Default texts
  // are parsed with the manager; error is set and the instance has no value
  // for a default that does not parse. Locals declared without a default
  // start at the type's zero value; inputs and settings without one have no value.
  static std::unique_ptr<HyBehavior> Create(const HyBehaviorPrototype& prototype, const HyParameterManager& types,
                                            HyBeObject* owner, int version, std::string* error = nullptr) {
    return std::unique_ptr<HyBehavior>(new HyBehavior(prototype, types, owner, version, error));
  }

  static const HyBehaviorPrototype& Prototype(const HyBehavior& b) { return *b.prototype_; }
  static const std::string& GetInputName(const HyBehavior& b, int index) {
    return b.input_names_.at(static_cast<std::size_t>(index));
  }
  static const std::string& GetOutputName(const HyBehavior& b, int index) {
    return b.output_names_.at(static_cast<std::size_t>(index));
  }
  // Index by name, or -1.
  static int FindInput(const HyBehavior& b, std::string_view name);
  static int FindOutput(const HyBehavior& b, std::string_view name);
  static int FindInParameter(const HyBehavior& b, std::string_view name);
  static int FindOutParameter(const HyBehavior& b, std::string_view name);
  static int FindLocal(const HyBehavior& b, std::string_view name);  // settings included

  // The slots of each list, in declared order (all three in one block of memory).
  static std::span<HyParameterSlot> InParameters(HyBehavior& b) { return b.in_params_; }
  static std::span<HyParameterSlot> OutParameters(HyBehavior& b) { return b.out_params_; }
  static std::span<HyParameterSlot> Locals(HyBehavior& b) { return b.locals_; }
  static std::span<const HyParameterSlot> InParameters(const HyBehavior& b) { return b.in_params_; }
  static std::span<const HyParameterSlot> OutParameters(const HyBehavior& b) { return b.out_params_; }
  static std::span<const HyParameterSlot> Locals(const HyBehavior& b) { return b.locals_; }

  static bool IsInputParameterEnabled(const HyBehavior& b, int index);
  static bool IsOutputActive(const HyBehavior& b, int index);
  static bool AnyInputActive(const HyBehavior& b) { return b.input_states_.Any(); }

  // Makes an input parameter read an output parameter (of any instance; it must
  // outlive the link), or its own value again with null. HY_OK or HY_ERR_INDEX.
  static int LinkInParameter(HyBehavior& behavior, int index, const HyParameterSlot* source);
  // The output an input parameter reads, or null when it reads its own value.
  static const HyParameterSlot* InParameterSource(const HyBehavior& behavior, int index);

  // False when no output has fired since the last ClearOutputs: the host then
  // leaves the outputs untouched (most frames of most blocks fire nothing).
  static bool AnyOutputFired(const HyBehavior& behavior) { return behavior.any_output_; }
  // Outputs fired since the last call, cleared by the host after it passes them on.
  static void ClearOutputs(HyBehavior& behavior);
  // Output parameters written since the last call (by index), cleared likewise.
  static const std::vector<int>& WrittenOutParameters(const HyBehavior& behavior) { return behavior.written_; }
  static bool AnyOutParameterWritten(const HyBehavior& behavior) { return behavior.any_written_; }
  static void ClearWrittenOutParameters(HyBehavior& behavior) {
    if (!behavior.any_written_) return;  // no store into a cache line that has not changed
    behavior.written_.clear();
    behavior.any_written_ = false;
  }

  // Asks the caches for what a call reads, ahead of the call (hints only, no
  // effect on any value): first the instance's own two cache lines, then,
  // once they have arrived, its working set. That is its locals (a block's
  // state, read on every call), the first cache lines of its input parameters
  // (the rest are often read only on some frames, and a line asked for but not
  // read takes memory bandwidth from the instances after it) and the first two
  // cache lines of its target. Always inlined: docs/performance.md, "Host code
  // shaped by the compiler".
  [[gnu::always_inline]] static void PrefetchInstance(const HyBehavior& behavior) {
    __builtin_prefetch(&behavior);
    __builtin_prefetch(reinterpret_cast<const char*>(&behavior) + 64);
  }
  [[gnu::always_inline]] static void PrefetchWorkingSet(const HyBehavior& behavior) {
    PrefetchLines(behavior.in_params_, kPrefetchInputLines);
    PrefetchLines(behavior.locals_, kPrefetchLocalLines);
    if (behavior.target_) {
      __builtin_prefetch(behavior.target_);
      __builtin_prefetch(reinterpret_cast<const char*>(behavior.target_) + 64);
    }
  }
  static constexpr std::size_t kPrefetchLocalLines = 8;
  static constexpr std::size_t kPrefetchInputLines = 2;

 private:
  [[gnu::always_inline]] static void PrefetchLines(std::span<const HyParameterSlot> slots, std::size_t lines) {
    const char* first = reinterpret_cast<const char*>(slots.data());
    const std::size_t bytes = std::min(lines * 64, slots.size_bytes());
    for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(first + offset);
  }
};
