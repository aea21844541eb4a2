/*
 * Builds a block instance from its prototype and serves the reads, writes and links made on it by
 * index or name. The constructor turns the declared parameters into slots in one vector, and three
 * spans divide that vector into inputs, outputs and locals, so an index counts within its own
 * span. Writes to output parameters are noted in a list that the host reads and then clears, while
 * links are kept as source pointers beside the inputs. Index checks come first, so a bad index
 * changes nothing.
 */
#include "hy2/HyBehavior.h"
#include "HyParameterHost.h"
#include "HyParameterSlotHost.h"
#include "HyPrototypeHost.h"
#include "HyBehaviorHost.h"

#include <algorithm>

namespace {

// Appends the stored slots of a list of declared parameters to slots.
void MakeSlots(std::vector<HyParameterSlot>& slots, const std::vector<HyParameterDeclaration>& declarations,
               const HyParameterManager& types, bool zeroWithoutDefault, std::string* error) {
  for (const HyParameterDeclaration& d : declarations) {
    const HyParameterType* type = HyParameterHost::Find(types, d.type);
    // A slot is appended even when the type is unknown, with Int standing in, because the
    // constructor cuts the vector by declaration counts and a skipped slot would shift every later
    // index.
    HyParameterSlot& slot = slots.emplace_back(d, type ? type->kind : HyValueKind::Int);
    if (!type) {
      // Only the first failure is kept: a string that is no longer empty is left alone, and the
      // loop goes on to the remaining declarations.
      if (error && error->empty()) *error = "parameter \"" + d.name + "\" has an unknown type";
    } else if (d.default_text) {
      std::string why;
      HyValue value;
      if (HyParameterHost::Parse(types, *type, *d.default_text, value, why)) HyParameterSlotHost::Assign(slot, value);
      else if (error && error->empty()) *error = "default of parameter \"" + d.name + "\": " + why;
    } else {
      // Locals start at the type's zero value; inputs and settings stay without one.
      HyParameterSlotHost::SetHasValue(slot, zeroWithoutDefault && !d.setting);
    }
  }
}

// With duplicate names the first one wins.
int FindByName(const std::vector<std::string>& names, std::string_view name) {
  const auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

template <class Slots>
int FindSlot(const Slots& slots, std::string_view name) {
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (HyParameterSlotHost::Name(slots[i]) == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

HyBehavior::HyBehavior(const HyBehaviorPrototype& prototype, const HyParameterManager& types, HyBeObject* owner,
                       int version, std::string* error)
    : prototype_(&prototype), target_(owner), version_(version) {
  input_names_ = HyPrototypeHost::Inputs(prototype);
  output_names_ = HyPrototypeHost::Outputs(prototype);
  input_count_ = static_cast<std::uint32_t>(input_names_.size());
  input_states_.Resize(input_names_.size());
  output_states_.Resize(output_names_.size());
  const std::size_t in = HyPrototypeHost::InParameters(prototype).size(),
                    out = HyPrototypeHost::OutParameters(prototype).size();
  slots_.reserve(in + out + HyPrototypeHost::Locals(prototype).size());
  MakeSlots(slots_, HyPrototypeHost::InParameters(prototype), types, false, error);
  MakeSlots(slots_, HyPrototypeHost::OutParameters(prototype), types, false, error);
  MakeSlots(slots_, HyPrototypeHost::Locals(prototype), types, true, error);
  // The spans point into slots_, so they are taken after the last append, and slots_ must not grow
  // afterwards. With 2 inputs, 1 output and 3 locals, they cover slots 0-1, 2 and 3-5.
  const std::span<HyParameterSlot> all(slots_);
  in_params_ = all.subspan(0, in);
  out_params_ = all.subspan(in, out);
  locals_ = all.subspan(in + out);
  // Enough for good, since an index is listed at most once.
  written_.reserve(out);
}

HyBehavior::~HyBehavior() = default;

bool HyBehaviorHost::IsOutputActive(const HyBehavior& b, int index) {
  return HyBehavior::Valid(index, b.output_names_.size()) && b.output_states_.Get(static_cast<std::size_t>(index));
}

void HyBehaviorHost::ClearOutputs(HyBehavior& behavior) {
  if (!behavior.any_output_) return;
  behavior.output_states_.Clear();
  behavior.any_output_ = false;
}

int HyBehavior::SetOutputParameterValue(int index, const void* value, int) {
  if (!Valid(index, out_params_.size()) || !value) return HY_ERR_INDEX;
  HyParameterSlot& slot = out_params_[static_cast<std::size_t>(index)];
  slot.CopyFrom(value);
  slot.SetHasValue(true);
  // Keeps each index once, in order of first write: writing 2, 0, then 2 again leaves {2, 0}, with
  // the slot holding the latest value.
  if (std::find(written_.begin(), written_.end(), index) == written_.end()) written_.push_back(index);
  any_written_ = true;
  return HY_OK;
}

int HyBehavior::SetOutputParameterObject(int index, HyBeObject* object) {
  if (!Valid(index, out_params_.size())) return HY_ERR_INDEX;
  const HyValueKind kind = out_params_[static_cast<std::size_t>(index)].Kind();
  if (kind != HyValueKind::Entity && kind != HyValueKind::Camera) return HY_ERR_INDEX;
  // The address of the pointer is passed, not the object, so a null object gets past the null
  // check and still counts as a write.
  return SetOutputParameterValue(index, &object);
}

int HyBehaviorHost::LinkInParameter(HyBehavior& b, int index, const HyParameterSlot* source) {
  if (!HyBehavior::Valid(index, b.in_params_.size())) return HY_ERR_INDEX;
  // Sized on the first real link, so an instance that was never linked keeps this empty, and
  // unlinking it touches only the flag.
  if (source && b.sources_.empty()) b.sources_.resize(b.in_params_.size());
  if (!b.sources_.empty()) b.sources_[static_cast<std::size_t>(index)] = source;
  b.in_params_[static_cast<std::size_t>(index)].SetLinked(source != nullptr);
  return HY_OK;
}

const HyParameterSlot* HyBehaviorHost::InParameterSource(const HyBehavior& b, int index) {
  // The linked flag is tested before sources_ is indexed, as sources_ may still be empty;
  // LinkInParameter keeps the two in step.
  if (!HyBehavior::Valid(index, b.in_params_.size()) || !b.in_params_[static_cast<std::size_t>(index)].linked_)
    return nullptr;
  return b.sources_[static_cast<std::size_t>(index)];
}

int HyBehavior::EnableInputParameter(int index, bool enable) {
  if (!Valid(index, in_params_.size())) return HY_ERR_INDEX;
  in_params_[static_cast<std::size_t>(index)].enabled_ = enable;
  return HY_OK;
}

bool HyBehaviorHost::IsInputParameterEnabled(const HyBehavior& b, int index) {
  return HyBehavior::Valid(index, b.in_params_.size()) && b.in_params_[static_cast<std::size_t>(index)].enabled_;
}

int HyBehaviorHost::FindInput(const HyBehavior& b, std::string_view name) { return FindByName(b.input_names_, name); }
int HyBehaviorHost::FindOutput(const HyBehavior& b, std::string_view name) { return FindByName(b.output_names_, name); }
int HyBehaviorHost::FindInParameter(const HyBehavior& b, std::string_view name) { return FindSlot(b.in_params_, name); }
int HyBehaviorHost::FindOutParameter(const HyBehavior& b, std::string_view name) {
  return FindSlot(b.out_params_, name);
}
int HyBehaviorHost::FindLocal(const HyBehavior& b, std::string_view name) { return FindSlot(b.locals_, name); }
