#include "hy2/HyBehavior.h"
#include "HyTestSwitches.h"

#include <algorithm>
#include <new>

// --- HyBehaviorPrototype ---

namespace {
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

int HyBehaviorPrototype::DeclareSetting(const char* name, HyGUID type, const char* text) {
  return Append(locals_, name, type, text, true);
}

HyBehaviorPrototype* CreateHyBehaviorPrototype(const char* name) {
  if (prototype_failures > 0) {
    --prototype_failures;
    return nullptr;
  }
  return new (std::nothrow) HyBehaviorPrototype(name ? name : "");
}

void HySetPrototypeFailures(int count) { prototype_failures = count; }

// --- HyTriggerStates ---

void HyTriggerStates::Resize(std::size_t count) {
  const std::uint32_t words = count > 64 ? static_cast<std::uint32_t>((count - 1) / 64) : 0;
  if (words != more_words_) {
    std::unique_ptr<std::uint64_t[]> more = words ? std::make_unique<std::uint64_t[]>(words) : nullptr;
    if (more_) std::copy_n(more_.get(), std::min(words, more_words_), more.get());
    more_ = std::move(more);
    more_words_ = words;
  }
  // Bits beyond the new count are cleared, so a trigger added later starts off.
  for (std::size_t i = count; i < 64 * (std::size_t{more_words_} + 1); ++i) Set(i, false);
}

void HyTriggerStates::Erase(std::size_t index, std::size_t count) {
  for (std::size_t i = index; i + 1 < count; ++i) Set(i, Get(i + 1));
  Resize(count > 0 ? count - 1 : 0);
}

void HyTriggerStates::Clear() {
  first_ = 0;
  std::fill_n(more_.get(), more_words_, 0);
}

bool HyTriggerStates::AnyBeyondFirst() const {
  return std::any_of(more_.get(), more_.get() + more_words_, [](std::uint64_t word) { return word != 0; });
}

// --- HyParameterSlot ---

// Half a cache line: the slots a block reads every frame are few lines of memory.
static_assert(sizeof(HyParameterSlot) == 32);

HyParameterSlot::HyParameterSlot(const HyParameterDeclaration& declaration, HyValueKind kind)
    : declaration_(&declaration), kind_(kind), size_(static_cast<std::uint8_t>(HyValueSize(kind))) {
  if (kind_ == HyValueKind::Curve) {
    Hy2dCurve* curve = new Hy2dCurve();
    std::memcpy(payload_, &curve, sizeof curve);
  }
}

HyParameterSlot::~HyParameterSlot() {
  if (kind_ == HyValueKind::Curve) delete OwnCurve();
}

HyParameterSlot::HyParameterSlot(HyParameterSlot&& other) noexcept
    : declaration_(other.declaration_), kind_(other.kind_), size_(other.size_), linked_(other.linked_),
      has_value_(other.has_value_), own_read_size_(other.own_read_size_), enabled(other.enabled) {
  std::memcpy(payload_, other.payload_, sizeof payload_);
  if (kind_ == HyValueKind::Curve) {
    Hy2dCurve* none = nullptr;  // the curve is this slot's now
    std::memcpy(other.payload_, &none, sizeof none);
  }
}

Hy2dCurve* HyParameterSlot::OwnCurve() const {
  Hy2dCurve* curve = nullptr;
  std::memcpy(&curve, payload_, sizeof curve);
  return curve;
}

void HyParameterSlot::CopyTo(void* dest) const { std::memcpy(dest, payload_, size_); }

void HyParameterSlot::CopyFrom(const void* bytes) {
  if (kind_ != HyValueKind::Curve) {
    std::memcpy(payload_, bytes, size_);
    return;
  }
  const Hy2dCurve* from = nullptr;
  std::memcpy(&from, bytes, sizeof from);
  Hy2dCurve* own = OwnCurve();
  if (from && from != own) *own = *from;
}

HyValue HyParameterSlot::Value() const {
  HyValue value;
  value.kind = kind_;
  value.CopyFrom(payload_);  // a curve kind copies the curve the payload points to
  return value;
}

void HyParameterSlot::Assign(const HyValue& value) {
  if (kind_ == HyValueKind::Curve) {
    *OwnCurve() = value.curve;
  } else {
    HyValue same = value;
    same.kind = kind_;
    same.CopyTo(payload_);
  }
  SetHasValue(true);
}

// --- HyBehavior ---

namespace {

// Appends the stored slots of a list of declared parameters to slots.
void MakeSlots(std::vector<HyParameterSlot>& slots, const std::vector<HyParameterDeclaration>& declarations,
               const HyParameterManager& types, bool zeroWithoutDefault, std::string* error) {
  for (const HyParameterDeclaration& d : declarations) {
    const HyParameterType* type = types.Find(d.type);
    HyParameterSlot& slot = slots.emplace_back(d, type ? type->kind : HyValueKind::Int);
    if (!type) {
      if (error && error->empty()) *error = "parameter \"" + d.name + "\" has an unknown type";
    } else if (d.default_text) {
      std::string why;
      HyValue value;
      if (types.Parse(*type, *d.default_text, value, why)) slot.Assign(value);
      else if (error && error->empty()) *error = "default of parameter \"" + d.name + "\": " + why;
    } else {
      // Locals start at the type's zero value; inputs and settings stay without one.
      slot.SetHasValue(zeroWithoutDefault && !d.setting);
    }
  }
}

int FindByName(const std::vector<std::string>& names, std::string_view name) {
  const auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

template <class Slots>
int FindSlot(const Slots& slots, std::string_view name) {
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].Name() == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

bool HyParameterSlot::AssignText(const HyParameterManager& types, std::string_view text, std::string& error,
                                 const HyObjectResolver& resolve) {
  const HyParameterType* type = types.Find(Type());
  if (!type) {
    error = "parameter \"" + Name() + "\" has an unregistered type";
    return false;
  }
  HyValue value;
  if (!types.Parse(*type, text, value, error, resolve)) return false;
  Assign(value);
  return true;
}

HyBehavior::HyBehavior(const HyBehaviorPrototype& prototype, const HyParameterManager& types, HyBeObject* owner,
                       int version, std::string* error)
    : prototype_(&prototype), target_(owner), version_(version) {
  input_names_ = prototype.Inputs();
  output_names_ = prototype.Outputs();
  input_count_ = static_cast<std::uint32_t>(input_names_.size());
  input_states_.Resize(input_names_.size());
  output_states_.Resize(output_names_.size());
  const std::size_t in = prototype.InParameters().size(), out = prototype.OutParameters().size();
  slots_.reserve(in + out + prototype.Locals().size());
  MakeSlots(slots_, prototype.InParameters(), types, false, error);
  MakeSlots(slots_, prototype.OutParameters(), types, false, error);
  MakeSlots(slots_, prototype.Locals(), types, true, error);
  const std::span<HyParameterSlot> all(slots_);
  in_params_ = all.subspan(0, in);
  out_params_ = all.subspan(in, out);
  locals_ = all.subspan(in + out);
  written_.reserve(out);
}

bool HyBehavior::IsOutputActive(int index) const {
  return Valid(index, output_names_.size()) && output_states_.Get(static_cast<std::size_t>(index));
}

void HyBehavior::ClearOutputs() {
  if (!any_output_) return;
  output_states_.Clear();
  any_output_ = false;
}

int HyBehavior::SetOutputParameterValue(int index, const void* value, int) {
  if (!Valid(index, out_params_.size()) || !value) return HY_ERR_INDEX;
  HyParameterSlot& slot = out_params_[static_cast<std::size_t>(index)];
  slot.CopyFrom(value);
  slot.SetHasValue(true);
  if (std::find(written_.begin(), written_.end(), index) == written_.end()) written_.push_back(index);
  any_written_ = true;
  return HY_OK;
}

int HyBehavior::SetOutputParameterObject(int index, HyBeObject* object) {
  if (!Valid(index, out_params_.size())) return HY_ERR_INDEX;
  const HyValueKind kind = out_params_[static_cast<std::size_t>(index)].Kind();
  if (kind != HyValueKind::Entity && kind != HyValueKind::Camera) return HY_ERR_INDEX;
  return SetOutputParameterValue(index, &object);
}

int HyBehavior::LinkInParameter(int index, const HyParameterSlot* source) {
  if (!Valid(index, in_params_.size())) return HY_ERR_INDEX;
  if (source && sources_.empty()) sources_.resize(in_params_.size());
  if (!sources_.empty()) sources_[static_cast<std::size_t>(index)] = source;
  in_params_[static_cast<std::size_t>(index)].SetLinked(source != nullptr);
  return HY_OK;
}

const HyParameterSlot* HyBehavior::InParameterSource(int index) const {
  if (!Valid(index, in_params_.size()) || !in_params_[static_cast<std::size_t>(index)].linked_) return nullptr;
  return sources_[static_cast<std::size_t>(index)];
}

int HyBehavior::EnableInputParameter(int index, bool enable) {
  if (!Valid(index, in_params_.size())) return HY_ERR_INDEX;
  in_params_[static_cast<std::size_t>(index)].enabled = enable;
  return HY_OK;
}

bool HyBehavior::IsInputParameterEnabled(int index) const {
  return Valid(index, in_params_.size()) && in_params_[static_cast<std::size_t>(index)].enabled;
}

int HyBehavior::AddInput(const char* name) {
  input_names_.emplace_back(name ? name : "");
  input_count_ = static_cast<std::uint32_t>(input_names_.size());
  input_states_.Resize(input_count_);
  return static_cast<int>(input_count_) - 1;
}

int HyBehavior::AddOutput(const char* name) {
  output_names_.emplace_back(name ? name : "");
  output_states_.Resize(output_names_.size());
  return static_cast<int>(output_names_.size()) - 1;
}

int HyBehavior::DeleteInput(int index) {
  if (!Valid(index, input_count_)) return HY_ERR_INDEX;
  input_states_.Erase(Index(index), input_count_);
  input_names_.erase(input_names_.begin() + index);
  input_count_ = static_cast<std::uint32_t>(input_names_.size());
  return HY_OK;
}

int HyBehavior::DeleteOutput(int index) {
  if (!Valid(index, output_names_.size())) return HY_ERR_INDEX;
  output_states_.Erase(Index(index), output_names_.size());
  output_names_.erase(output_names_.begin() + index);
  return HY_OK;
}

int HyBehavior::FindInput(std::string_view name) const { return FindByName(input_names_, name); }
int HyBehavior::FindOutput(std::string_view name) const { return FindByName(output_names_, name); }
int HyBehavior::FindInParameter(std::string_view name) const { return FindSlot(in_params_, name); }
int HyBehavior::FindOutParameter(std::string_view name) const { return FindSlot(out_params_, name); }
int HyBehavior::FindLocal(std::string_view name) const { return FindSlot(locals_, name); }
