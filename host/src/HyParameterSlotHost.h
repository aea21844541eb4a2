// What the host, the player and the tests read and store of a block
// instance's parameter slot beyond a block's reads by index: its declared
// name and type, and its value as the parser gives it. Not installed.
#pragma once

#include <string>
#include <string_view>

#include "HyParameterHost.h"
#include "hy2/HyApi.h"
#include "hy2/HyParameterSlot.h"

struct HY_API HyParameterSlotHost {
  static const std::string& Name(const HyParameterSlot& slot) { return slot.declaration_->name; }
  static HyGUID Type(const HyParameterSlot& slot) { return slot.declaration_->type; }
  static bool IsSetting(const HyParameterSlot& slot) { return slot.declaration_->setting; }
  // Whether the slot holds a value (a linked input reads its source's instead).
  static bool HasValue(const HyParameterSlot& slot) { return slot.has_value_; }
  static void SetHasValue(HyParameterSlot& slot, bool has) { slot.has_value_ = has; }

  // The value as the parser gives it (a curve copied out).
  static HyValue Value(const HyParameterSlot& slot);
  // Stores a value of the slot's kind (from the parser, say) and marks it set.
  static void Assign(HyParameterSlot& slot, const HyValue& value);
  // Parses a string of the slot's type and stores it. On failure returns false,
  // keeps the value and sets error (an unregistered type, or the parser's message).
  static bool AssignText(HyParameterSlot& slot, const HyParameterManager& types, std::string_view text,
                         std::string& error, const HyObjectResolver& resolve = {});
};
