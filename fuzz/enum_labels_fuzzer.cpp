// Feeds arbitrary label texts to RegisterNewEnum and checks the enumeration it
// registers: every label reads back by its label and by its number, each
// value's text form reads back to that value, a value text either parses or
// is an error naming the type and the text, and the type can be removed.
//
// Input: "labels" or "labels\nvalue text".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "HyParameterHost.h"
#include "hy2/HyParameter.h"

namespace {

constexpr HyGUID kFuzzEnum{0x0F0F0F0F, 0x12345678};

[[noreturn]] void Fault(std::string_view labels, const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "labels \"%.*s\": %s %s\n", static_cast<int>(labels.size()), labels.data(), what,
               detail.c_str());
  std::abort();
}

// Parses text as the enumeration; on success the value must format and parse back to itself.
void CheckText(const HyParameterManager& types, const HyParameterType& type, std::string_view labels,
               std::string_view text, bool mustParse) {
  HyValue value;
  std::string error;
  if (!HyParameterHost::Parse(types, type, text, value, error)) {
    if (mustParse) Fault(labels, "does not read back:", std::string(text) + " (" + error + ")");
    if (error.find(type.name) == std::string::npos || error.find(text) == std::string::npos)
      Fault(labels, "error does not name the type and the text:", error);
    return;
  }
  const std::string formatted = HyParameterHost::Format(types, type, value);
  HyValue again;
  if (!HyParameterHost::Parse(types, type, formatted, again, error) || again.i != value.i)
    Fault(labels, "a value's text form does not read back to it:",
          std::string(text) + " -> " + std::to_string(value.i) + " -> \"" + formatted + "\" -> " +
              std::to_string(again.i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  // The label text is a C string: it ends at the first zero byte.
  const std::string labels(input.substr(0, newline).substr(0, input.substr(0, newline).find('\0')));
  const std::string_view text = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  HyParameterManager types;
  if (types.RegisterNewEnum(kFuzzEnum, "Fuzz Enum", labels.c_str()) != 0) {
    if (HyParameterHost::Find(types, kFuzzEnum) || HyParameterHost::FindByName(types, "Fuzz Enum"))
      Fault(labels, "refused, yet registered");
    return 0;
  }
  const HyParameterType* type = HyParameterHost::Find(types, kFuzzEnum);
  if (!type || type != HyParameterHost::FindByName(types, "Fuzz Enum")) Fault(labels, "registered, yet not found");
  if (type->kind != HyValueKind::Enum || type->labels.empty()) Fault(labels, "registered without labels");
  // A second registration of the same identifier or name is refused.
  if (types.RegisterNewEnum(kFuzzEnum, "Other", "A") == 0 || types.RegisterNewEnum({1, 2}, "Fuzz Enum", "A") == 0)
    Fault(labels, "a second registration was accepted");

  for (const HyEnumLabel& label : type->labels) {
    if (label.label.empty()) Fault(labels, "an empty label was registered");
    CheckText(types, *type, labels, label.label, true);
    CheckText(types, *type, labels, std::to_string(label.value), true);
  }
  if (newline != std::string_view::npos) CheckText(types, *type, labels, text, false);

  if (types.UnRegisterParameterType(kFuzzEnum) != 0 || HyParameterHost::Find(types, kFuzzEnum))
    Fault(labels, "the enumeration could not be removed");
  return 0;
}
