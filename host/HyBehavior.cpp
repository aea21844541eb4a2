/*
 * Collects what a block prototype declares and builds block instances from it. Each Declare call
 * appends to a list and returns the new entry's position; the instance's constructor turns those
 * lists into triggers and parameter slots in the same order, so the position addresses the same
 * item there. Triggers carry an on/off state, while slots carry a typed value, which an input may
 * instead read from a linked source. Accessors that take an index check it first and change
 * nothing when it is out of range.
 */
#include "host/HyBehavior.h"

#include <algorithm>
#include <new>

// --- HyBehaviorPrototype ---

namespace {
// A null text leaves default_text unset, meaning no default, whereas an empty text is a default
// that MakeSlots will parse.
int Append(std::vector<HyParameterDeclaration>& list, const char* name, HyGUID type, const char* text,
           bool setting) {
  HyParameterDeclaration declaration;
  declaration.name = name ? name : "";
  declaration.type = type;
  if (text) declaration.default_text = text;
  declaration.setting = setting;
  list.push_back(std::move(declaration));
  return static_cast<int>(list.size()) - 1;
}

// How many of the next CreateHyBehaviorPrototype calls return null: with 2, two calls fail and the
// third allocates.
int prototype_failures = 0;
}  // namespace

int HyBehaviorPrototype::DeclareInput(const char* name) {
  inputs_.emplace_back(name ? name : "");
  return static_cast<int>(inputs_.size()) - 1;
}

int HyBehaviorPrototype::DeclareOutput(const char* name) {
  outputs_.emplace_back(name ? name : "");
  return static_cast<int>(outputs_.size()) - 1;
}

int HyBehaviorPrototype::DeclareInParameter(const char* name, HyGUID type, const char* text) {
  return Append(in_params_, name, type, text, false);
}

int HyBehaviorPrototype::DeclareOutParameter(const char* name, HyGUID type, const char* text) {
  return Append(out_params_, name, type, text, false);
}

int HyBehaviorPrototype::DeclareLocalParameter(const char* name, HyGUID type, const char* text) {
  return Append(locals_, name, type, text, false);
}

// Settings share the locals' list and numbering: a local, a setting and another local get indexes
// 0, 1 and 2, and only the flag tells them apart.
int HyBehaviorPrototype::DeclareSetting(const char* name, HyGUID type, const char* text) {
  return Append(locals_, name, type, text, true);
}

// Returns null on a forced failure or, through nothrow, when memory runs out, so callers must
// check.
HyBehaviorPrototype* CreateHyBehaviorPrototype(const char* name) {
  if (prototype_failures > 0) {
    --prototype_failures;
    return nullptr;
  }
  return new (std::nothrow) HyBehaviorPrototype(name ? name : "");
}

void HySetPrototypeFailures(int count) { prototype_failures = count; }

// --- HyBehavior ---

namespace {

bool Valid(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// Builds the stored slots of a list of declared parameters.
std::vector<HyParameterSlot> MakeSlots(const std::vector<HyParameterDeclaration>& declarations,
                                       const HyParameterManager& types, bool zeroWithoutDefault,
                                       std::string* error) {
  // One slot is made for each declaration, even a faulty one, so that slot indexes keep matching
  // the declared ones.
  std::vector<HyParameterSlot> slots;
  slots.reserve(declarations.size());
  for (const HyParameterDeclaration& d : declarations) {
    HyParameterSlot slot;
    slot.name = d.name;
    slot.type = d.type;
    slot.setting = d.setting;
    const HyParameterType* type = types.Find(d.type);
    slot.value.kind = type ? type->kind : HyValueKind::Int;
    if (!type) {
      // Only the first problem is kept, also across the constructor's three calls, which share one
      // error string; it must start out empty to receive anything.
      if (error && error->empty()) *error = "parameter \"" + d.name + "\" has an unknown type";
    } else if (d.default_text) {
      std::string why;
      // A default that fails to parse leaves the slot in place without a value, so reads of it
      // give HY_ERR_NOVALUE.
      slot.has_value = types.Parse(*type, *d.default_text, slot.value, why);
      if (!slot.has_value && error && error->empty())
        *error = "default of parameter \"" + d.name + "\": " + why;
    } else {
      // Locals start at the type's zero value; inputs and settings stay without one.
      slot.has_value = zeroWithoutDefault && !d.setting;
    }
    slots.push_back(std::move(slot));
  }
  return slots;
}

// Among duplicate names the lowest index wins. The -1 for no match is an index that Valid rejects,
// so passing it on to an accessor is refused there.
template <class List>
int FindByName(const List& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

// Names and defaults are copied into the instance, but the prototype itself is kept by address and
// must outlive it.
HyBehavior::HyBehavior(const HyBehaviorPrototype& prototype, const HyParameterManager& types, HyBeObject* owner,
                       int version, std::string* error)
    : prototype_(&prototype), target_(owner), version_(version) {
  for (const std::string& name : prototype.Inputs()) inputs_.push_back({name, false});
  for (const std::string& name : prototype.Outputs()) outputs_.push_back({name, false});
  in_params_ = MakeSlots(prototype.InParameters(), types, false, error);
  out_params_ = MakeSlots(prototype.OutParameters(), types, false, error);
  locals_ = MakeSlots(prototype.Locals(), types, true, error);
  // written_ takes each output index at most once, so this capacity is enough for every output and
  // later writes need not allocate.
  written_.reserve(out_params_.size());
}

int HyBehavior::IsInputActive(int index) const {
  return Valid(index, inputs_.size()) && inputs_[static_cast<std::size_t>(index)].active ? 1 : 0;
}

int HyBehavior::ActivateInput(int index, bool active) {
  if (!Valid(index, inputs_.size())) return HY_ERR_INDEX;
  inputs_[static_cast<std::size_t>(index)].active = active;
  return HY_OK;
}

int HyBehavior::ActivateOutput(int index, bool active) {
  if (!Valid(index, outputs_.size())) return HY_ERR_INDEX;
  outputs_[static_cast<std::size_t>(index)].active = active;
  return HY_OK;
}

bool HyBehavior::IsOutputActive(int index) const {
  return Valid(index, outputs_.size()) && outputs_[static_cast<std::size_t>(index)].active;
}

bool HyBehavior::AnyInputActive() const {
  for (const Trigger& t : inputs_)
    if (t.active) return true;
  return false;
}

// Switches off the triggers only; output parameters keep their values and written_ stays as it is.
void HyBehavior::ClearOutputs() {
  for (Trigger& t : outputs_) t.active = false;
}

// Reads through the link at the time of the call, so a new value in the source is seen at once. A
// linked input never falls back to its own default when the source has no value. On any error dest
// is left untouched.
int HyBehavior::GetInputParameterValue(int index, void* dest) const {
  if (!Valid(index, in_params_.size()) || !dest) return HY_ERR_INDEX;
  const HyParameterSlot& own = in_params_[static_cast<std::size_t>(index)];
  const HyParameterSlot& slot = own.source ? *own.source : own;
  // A linked source of another kind gives no value: its bytes mean something else.
  if (!slot.has_value || slot.value.kind != own.value.kind) return HY_ERR_NOVALUE;
  slot.value.CopyTo(dest);
  return HY_OK;
}

HyBeObject* HyBehavior::GetInputParameterObject(int index) const {
  if (!Valid(index, in_params_.size())) return nullptr;
  const HyParameterSlot& own = in_params_[static_cast<std::size_t>(index)];
  const HyParameterSlot& slot = own.source ? *own.source : own;
  // The kind tested is that of the slot actually read, so a linked source that holds no object
  // gives null.
  const bool object = slot.value.kind == HyValueKind::Entity || slot.value.kind == HyValueKind::Camera;
  return slot.has_value && object ? slot.value.object : nullptr;
}

int HyBehavior::GetLocalParameterValue(int index, void* dest) const {
  if (!Valid(index, locals_.size()) || !dest) return HY_ERR_INDEX;
  const HyParameterSlot& slot = locals_[static_cast<std::size_t>(index)];
  if (!slot.has_value) return HY_ERR_NOVALUE;
  slot.value.CopyTo(dest);
  return HY_OK;
}

// The slot's kind decides how value is read and the last argument is ignored, so value must point
// to data of that kind.
int HyBehavior::SetLocalParameterValue(int index, const void* value, int) {
  if (!Valid(index, locals_.size()) || !value) return HY_ERR_INDEX;
  HyParameterSlot& slot = locals_[static_cast<std::size_t>(index)];
  slot.value.CopyFrom(value);
  slot.has_value = true;
  return HY_OK;
}

int HyBehavior::SetOutputParameterValue(int index, const void* value, int) {
  if (!Valid(index, out_params_.size()) || !value) return HY_ERR_INDEX;
  HyParameterSlot& slot = out_params_[static_cast<std::size_t>(index)];
  slot.value.CopyFrom(value);
  slot.has_value = true;
  // Records the output once however often it is written: writing 2, 0, 2 leaves 2, 0.
  if (std::find(written_.begin(), written_.end(), index) == written_.end()) written_.push_back(index);
  return HY_OK;
}

int HyBehavior::SetOutputParameterObject(int index, HyBeObject* object) {
  if (!Valid(index, out_params_.size())) return HY_ERR_INDEX;
  HyParameterSlot& slot = out_params_[static_cast<std::size_t>(index)];
  if (slot.value.kind != HyValueKind::Entity && slot.value.kind != HyValueKind::Camera) return HY_ERR_INDEX;
  // Passes the address of the pointer, because the value here is the pointer itself. A null object
  // is therefore stored as a value, not refused as a null value would be.
  return SetOutputParameterValue(index, &object);
}

int HyBehavior::EnableInputParameter(int index, bool enable) {
  if (!Valid(index, in_params_.size())) return HY_ERR_INDEX;
  in_params_[static_cast<std::size_t>(index)].enabled = enable;
  return HY_OK;
}

bool HyBehavior::IsInputParameterEnabled(int index) const {
  return Valid(index, in_params_.size()) && in_params_[static_cast<std::size_t>(index)].enabled;
}

// Extends this instance only; the prototype and its other instances keep their triggers.
int HyBehavior::AddInput(const char* name) {
  inputs_.push_back({name ? name : "", false});
  return static_cast<int>(inputs_.size()) - 1;
}

int HyBehavior::AddOutput(const char* name) {
  outputs_.push_back({name ? name : "", false});
  return static_cast<int>(outputs_.size()) - 1;
}

// Later inputs move down with their states: after deleting 1 of 0, 1, 2, the former 2 answers to
// 1, so indexes held by callers must be adjusted.
int HyBehavior::DeleteInput(int index) {
  if (!Valid(index, inputs_.size())) return HY_ERR_INDEX;
  inputs_.erase(inputs_.begin() + index);
  return HY_OK;
}

int HyBehavior::DeleteOutput(int index) {
  if (!Valid(index, outputs_.size())) return HY_ERR_INDEX;
  outputs_.erase(outputs_.begin() + index);
  return HY_OK;
}

int HyBehavior::FindInput(std::string_view name) const { return FindByName(inputs_, name); }
int HyBehavior::FindOutput(std::string_view name) const { return FindByName(outputs_, name); }
int HyBehavior::FindInParameter(std::string_view name) const { return FindByName(in_params_, name); }
int HyBehavior::FindOutParameter(std::string_view name) const { return FindByName(out_params_, name); }
int HyBehavior::FindLocal(std::string_view name) const { return FindByName(locals_, name); }
