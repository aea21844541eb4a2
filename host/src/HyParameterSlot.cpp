/*
 * Stores one block parameter as raw payload bytes, moved in and out with memcpy at the size its
 * kind gives. A curve is the exception: the payload holds a pointer to a heap curve that the slot
 * owns from construction to destruction. The host side goes through HyValue, with text parsed
 * first and then assigned.
 */
#include "hy2/HyParameterSlot.h"
#include "HyParameterSlotHost.h"

#include <cstring>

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
    : declaration_(other.declaration_),
      kind_(other.kind_),
      size_(other.size_),
      linked_(other.linked_),
      has_value_(other.has_value_),
      enabled_(other.enabled_) {
  std::memcpy(payload_, other.payload_, sizeof payload_);
  // Both slots now hold the same curve pointer. Clearing the source's leaves its destructor a null
  // to delete, which does nothing, instead of freeing the curve twice.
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
  // Copies the contents, so the slot keeps its own curve and the caller keeps theirs. Null leaves
  // the curve unchanged, and the slot's own pointer needs no copy.
  if (from && from != own) *own = *from;
}

HyValue HyParameterSlotHost::Value(const HyParameterSlot& slot) {
  HyValue value;
  value.kind = slot.kind_;
  value.CopyFrom(slot.payload_);  // a curve kind copies the curve the payload points to
  return value;
}

void HyParameterSlotHost::Assign(HyParameterSlot& slot, const HyValue& value) {
  if (slot.kind_ == HyValueKind::Curve) {
    *slot.OwnCurve() = value.curve;
  } else {
    // The slot's kind, not the value's, decides which member is written and how many bytes, so the
    // write matches the payload.
    HyValue same = value;
    same.kind = slot.kind_;
    same.CopyTo(slot.payload_);
  }
  slot.SetHasValue(true);
}

bool HyParameterSlotHost::AssignText(HyParameterSlot& slot, const HyParameterManager& types, std::string_view text,
                                     std::string& error, const HyObjectResolver& resolve) {
  const HyParameterType* type = HyParameterHost::Find(types, Type(slot));
  if (!type) {
    error = "parameter \"" + Name(slot) + "\" has an unregistered type";
    return false;
  }
  HyValue value;
  // Parsing fills a local value, so a failure returns before the slot or its has-value flag
  // changes.
  if (!HyParameterHost::Parse(types, *type, text, value, error, resolve)) return false;
  Assign(slot, value);
  return true;
}
