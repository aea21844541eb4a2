/*
 * Checks the texts a module hands over in its record, its declarations and its prototypes, and
 * describes the first problem found; an empty result means there was none. The checks pair texts
 * with labels saying where they belong and let FirstNotUtf8 stop at the first bad one. Offending
 * text enters a message through HyQuotedBytes, which keeps it printable whatever bytes it holds.
 */
#include "HyModuleText.h"
#include "HyDeclarations.h"
#include "HyPrototypeHost.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

std::string NotUtf8(const std::string& what, std::string_view text) {
  return what + " " + HyQuotedBytes(text) + " is not valid UTF-8";
}

// The first of the named texts that is not UTF-8, or empty.
struct NamedText {
  std::string what;
  // Only a view: the text must outlive the list, while the label is built on the spot and owned.
  std::string_view text;
};
std::string FirstNotUtf8(const std::vector<NamedText>& texts) {
  for (const NamedText& t : texts)
    if (!HyIsUtf8(t.text)) return NotUtf8(t.what, t.text);
  return {};
}

void AddParameters(std::vector<NamedText>& texts, const char* kind,
                   const std::vector<HyParameterDeclaration>& parameters) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const std::string which = std::string(kind) + " " + std::to_string(i);
    texts.push_back({which + "'s name", parameters[i].name});
    // A parameter without a default text adds only its name.
    if (parameters[i].default_text) texts.push_back({which + "'s default text", *parameters[i].default_text});
  }
}

}  // namespace

bool HyIsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The length of the sequence and the range of its second byte, which rules
    // out overlong forms, surrogates and code points beyond U+10FFFF.
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // E0 80 80 is overlong and fails because E0 needs a second byte of at least A0; ED A0 80 is
      // a surrogate and fails because ED allows at most 9F.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      // Continuation bytes (80 to BF), C0 and C1, which could only start overlong forms, and F5 to
      // FF cannot lead a sequence.
      return false;
    }
    // Must come before the reads below: E2 82 at the end of the text leaves 2 bytes where 3 are
    // needed.
    if (text.size() - i < length) return false;
    const auto second = static_cast<std::uint8_t>(text[i + 1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k)
      if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

std::string HyQuotedBytes(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Unsigned, so that a byte such as E9 compares as 233 and prints as two hex digits, not as a
    // sign-extended negative value.
    const auto byte = static_cast<unsigned char>(c);
    // Quotes and backslashes are escaped too, so the closing quote and the escapes stay
    // unambiguous.
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      quoted += c;
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    quoted += hex;
  }
  return quoted + "\"";
}

std::string HyRecordProblem(const HyPluginInfo& info) {
  if (info.m_Type != HYPLUGIN_BEHAVIOR)
    return "its record is of type " + std::to_string(info.m_Type) + ", not a behavior plug-in (" +
           std::to_string(HYPLUGIN_BEHAVIOR) + ")";
  // The field is a fixed array that may be filled without a terminating zero, so the view starts
  // at its full size. It is cut at the first zero; when there is none, find gives npos and substr
  // keeps it whole.
  const std::string_view extension(info.m_Extension, sizeof info.m_Extension);
  return FirstNotUtf8({{"its record's summary", info.m_Summary.CStr()},
                       {"its record's description", info.m_Description.CStr()},
                       {"its record's author", info.m_Author.CStr()},
                       {"its record's extension", extension.substr(0, extension.find('\0'))}});
}

std::string HyDeclarationsProblem(const HyDeclarationArray& declarations) {
  for (int i = 0; i < declarations.Size(); ++i) {
    const HyObjectDeclaration& d = *declarations[i];
    const std::string block = "block " + std::to_string(i);
    if (HyDeclarationHost::GetName(d).empty()) return block + " has an empty name: a scene finds a block by its name";
    if (!HyIsUtf8(HyDeclarationHost::GetName(d))) return NotUtf8(block + "'s name", HyDeclarationHost::GetName(d));
    // The name has passed its checks by now, so further messages identify the block by it instead
    // of by index.
    const std::string named = "block " + HyQuotedBytes(HyDeclarationHost::GetName(d));
    if (std::string why = FirstNotUtf8({{named + "'s description", HyDeclarationHost::GetDescription(d)},
                                        {named + "'s category", HyDeclarationHost::GetCategory(d)},
                                        {named + "'s author", HyDeclarationHost::GetAuthorName(d)}});
        !why.empty())
      return why;
  }
  return {};
}

std::string HyPrototypeProblem(const HyBehaviorPrototype& prototype) {
  std::vector<NamedText> texts{{"its name", HyPrototypeHost::GetName(prototype)}};
  for (std::size_t i = 0; i < HyPrototypeHost::Inputs(prototype).size(); ++i)
    texts.push_back({"input " + std::to_string(i) + "'s name", HyPrototypeHost::Inputs(prototype)[i]});
  for (std::size_t i = 0; i < HyPrototypeHost::Outputs(prototype).size(); ++i)
    texts.push_back({"output " + std::to_string(i) + "'s name", HyPrototypeHost::Outputs(prototype)[i]});
  AddParameters(texts, "input parameter", HyPrototypeHost::InParameters(prototype));
  AddParameters(texts, "output parameter", HyPrototypeHost::OutParameters(prototype));
  AddParameters(texts, "local", HyPrototypeHost::Locals(prototype));
  // The first bad text in gathering order is reported: name, inputs, outputs, input parameters,
  // output parameters, locals.
  return FirstNotUtf8(texts);
}
