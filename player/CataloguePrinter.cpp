#include "player/CataloguePrinter.h"
#include "HyDeclarations.h"
#include "HyParameterHost.h"
#include "HyPrototypeHost.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "player/ClassNames.h"
#include "player/Messages.h"

namespace {

using Json = nlohmann::ordered_json;

std::string Hex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", value);
  return buffer;
}
std::string ShortHex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}
std::string Guid(HyGUID guid) {
  return std::string("(").append(Hex(guid.d1)).append(", ").append(Hex(guid.d2)).append(")");
}

std::string ManagerName(HyGUID guid) {
  if (guid == HY_INPUT_MANAGER_GUID) return "input manager " + Guid(guid);
  return "manager " + Guid(guid);
}

// The messages a callback mask selects, as "3, 11, 13".
std::string Messages(std::uint32_t mask) {
  static constexpr int kMessages[] = {HYMSG_CREATED, HYMSG_DELETED,        HYMSG_RESET,         HYMSG_PAUSE,
                                      HYMSG_RESUME,  HYMSG_SCENEACTIVATED, HYMSG_SETTINGSEDITED};
  std::string text;
  for (const int m : kMessages)
    if (mask & HyMessageMask(m)) text += (text.empty() ? "" : ", ") + std::to_string(m);
  return text.empty() ? "none" : text;
}

// One row of a parameter list, with its index in its own count.
struct Param {
  int index;
  const HyParameterDeclaration* declaration;
};

// Each declaration of the list with its index.
std::vector<Param> Params(const std::vector<HyParameterDeclaration>& declarations) {
  std::vector<Param> params;
  for (std::size_t i = 0; i < declarations.size(); ++i) params.push_back({static_cast<int>(i), &declarations[i]});
  return params;
}

struct Block {
  const HyObjectDeclaration* declaration;
  const HyBehaviorPrototype* prototype;
  std::vector<Param> in, out;
  std::vector<Param> locals, settings;  // split from the shared count, each keeping its index
};

// Whether b, one of blocks, starts a category: the first block does, and so
// does any whose category differs from the block's before it.
bool StartsCategory(const std::vector<Block>& blocks, const Block& b) {
  return &b == &blocks.front() ||
         HyDeclarationHost::GetCategory(*(&b - 1)->declaration) != HyDeclarationHost::GetCategory(*b.declaration);
}

class Writer {
 public:
  Writer(HyHostContext& context, std::ostream& out) : types_(*context.GetParameterManager()), out_(out) {}

  std::string TypeName(HyGUID guid) const {
    const HyParameterType* type = HyParameterHost::Find(types_, guid);
    return type ? type->name : "unregistered type " + Guid(guid);
  }

  void Text(const LoadedPlugin& plugin, const std::vector<Block>& blocks) {
    const HyPluginInfo* info = plugin.plugin->Info();
    out_ << OneLine(info->m_Summary.CStr()) << ": " << OneLine(info->m_Description.CStr()) << ", by "
         << OneLine(info->m_Author.CStr()) << ", version " << info->m_Version << "; " << blocks.size()
         << " blocks from " << plugin.path << "\n";
    for (const Block& b : blocks) {
      const HyObjectDeclaration& d = *b.declaration;
      const HyBehaviorPrototype& p = *b.prototype;
      if (StartsCategory(blocks, b)) out_ << "\n" << OneLine(HyDeclarationHost::GetCategory(d)) << "\n";
      out_ << "\n  " << OneLine(HyDeclarationHost::GetName(d)) << "\n";
      out_ << "    " << OneLine(HyDeclarationHost::GetDescription(d)) << "\n";
      out_ << "    identifier " << Guid(HyDeclarationHost::GetGuid(d)) << ", version "
           << ShortHex(HyDeclarationHost::GetVersion(d)) << ", class " << HyDeclarationHost::GetCompatibleClassId(d)
           << " (" << ClassNamesOf(HyDeclarationHost::GetCompatibleClassId(d)).reference << ")\n";
      for (const HyGUID& m : HyDeclarationHost::GetNeededManagers(d))
        out_ << "    needs the " << ManagerName(m) << "\n";
      out_ << "    flags " << ShortHex(HyPrototypeHost::GetFlags(p)) << ", behaviour flags "
           << ShortHex(HyPrototypeHost::GetBehaviorFlags(p)) << "\n";
      if (HyPrototypeHost::GetCallback(p))
        out_ << "    callback for messages " << Messages(HyPrototypeHost::GetCallbackMask(p)) << " (mask "
             << ShortHex(HyPrototypeHost::GetCallbackMask(p)) << ")\n";
      TextTriggers("inputs", HyPrototypeHost::Inputs(p));
      TextTriggers("outputs", HyPrototypeHost::Outputs(p));
      TextParams("input parameters", b.in);
      TextParams("output parameters", b.out);
      TextParams("locals", b.locals);
      TextParams("settings", b.settings);
    }
  }

  void Markdown(const LoadedPlugin& plugin, const std::vector<Block>& blocks) {
    const HyPluginInfo* info = plugin.plugin->Info();
    out_ << "## " << OneLine(info->m_Summary.CStr()) << "\n\n"
         << OneLine(info->m_Description.CStr()) << ", by " << OneLine(info->m_Author.CStr()) << ", version "
         << info->m_Version << "; identifier `" << Guid(info->m_GUID) << "`; " << blocks.size() << " blocks.\n\n";
    out_ << "| # | Block | Category | Identifier | Version | Class |\n|---|---|---|---|---|---|\n";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const HyObjectDeclaration& d = *blocks[i].declaration;
      out_ << "| " << i + 1 << " | " << Cell(HyDeclarationHost::GetName(d)) << " | "
           << Cell(HyDeclarationHost::GetCategory(d)) << " | `" << Guid(HyDeclarationHost::GetGuid(d)) << "` | `"
           << ShortHex(HyDeclarationHost::GetVersion(d)) << "` | " << HyDeclarationHost::GetCompatibleClassId(d) << " "
           << ClassNamesOf(HyDeclarationHost::GetCompatibleClassId(d)).reference << " |\n";
    }
    for (const Block& b : blocks) {
      const HyObjectDeclaration& d = *b.declaration;
      const HyBehaviorPrototype& p = *b.prototype;
      if (StartsCategory(blocks, b)) out_ << "\n### " << OneLine(HyDeclarationHost::GetCategory(d)) << "\n";
      out_ << "\n#### " << OneLine(HyDeclarationHost::GetName(d)) << "\n\n"
           << OneLine(HyDeclarationHost::GetDescription(d)) << "\n\n";
      out_ << "- Identifier `" << Guid(HyDeclarationHost::GetGuid(d)) << "`, version `"
           << ShortHex(HyDeclarationHost::GetVersion(d)) << "`, class " << HyDeclarationHost::GetCompatibleClassId(d)
           << " (" << ClassNamesOf(HyDeclarationHost::GetCompatibleClassId(d)).reference << ")\n";
      for (const HyGUID& m : HyDeclarationHost::GetNeededManagers(d)) out_ << "- Needs the " << ManagerName(m) << "\n";
      out_ << "- Flags `" << ShortHex(HyPrototypeHost::GetFlags(p)) << "`, behaviour flags `"
           << ShortHex(HyPrototypeHost::GetBehaviorFlags(p)) << "`\n";
      if (HyPrototypeHost::GetCallback(p))
        out_ << "- Callback for messages " << Messages(HyPrototypeHost::GetCallbackMask(p)) << " (mask `"
             << ShortHex(HyPrototypeHost::GetCallbackMask(p)) << "`)\n";
      out_ << "\n| Kind | # | Name | Type | Default text |\n|---|---|---|---|---|\n";
      for (std::size_t i = 0; i < HyPrototypeHost::Inputs(p).size(); ++i)
        out_ << "| input | " << i << " | " << Cell(HyPrototypeHost::Inputs(p)[i]) << " | | |\n";
      for (std::size_t i = 0; i < HyPrototypeHost::Outputs(p).size(); ++i)
        out_ << "| output | " << i << " | " << Cell(HyPrototypeHost::Outputs(p)[i]) << " | | |\n";
      for (const Param& i : b.in) MarkdownParam("input parameter", i);
      for (const Param& o : b.out) MarkdownParam("output parameter", o);
      for (const Param& l : b.locals) MarkdownParam("local", l);
      for (const Param& s : b.settings) MarkdownParam("setting", s);
    }
  }

  Json JsonPlugin(const LoadedPlugin& plugin, const std::vector<Block>& blocks) const {
    const HyPluginInfo* info = plugin.plugin->Info();
    Json j;
    j["name"] = info->m_Summary.CStr();
    j["description"] = info->m_Description.CStr();
    j["author"] = info->m_Author.CStr();
    j["version"] = info->m_Version;
    j["identifier"] = JsonGuid(info->m_GUID);
    j["blocks"] = Json::array();
    for (const Block& b : blocks) {
      const HyObjectDeclaration& d = *b.declaration;
      const HyBehaviorPrototype& p = *b.prototype;
      Json block;
      block["name"] = HyDeclarationHost::GetName(d);
      block["category"] = HyDeclarationHost::GetCategory(d);
      block["description"] = HyDeclarationHost::GetDescription(d);
      block["identifier"] = JsonGuid(HyDeclarationHost::GetGuid(d));
      block["version"] = HyDeclarationHost::GetVersion(d);
      block["class"] = HyDeclarationHost::GetCompatibleClassId(d);
      block["class_name"] = ClassNamesOf(HyDeclarationHost::GetCompatibleClassId(d)).reference;
      block["author"] = HyDeclarationHost::GetAuthorName(d);
      block["author_identifier"] = JsonGuid(HyDeclarationHost::GetAuthorGuid(d));
      block["managers"] = Json::array();
      for (const HyGUID& m : HyDeclarationHost::GetNeededManagers(d)) block["managers"].push_back(JsonGuid(m));
      block["flags"] = HyPrototypeHost::GetFlags(p);
      block["behavior_flags"] = HyPrototypeHost::GetBehaviorFlags(p);
      block["callback_mask"] =
          HyPrototypeHost::GetCallback(p) ? Json(HyPrototypeHost::GetCallbackMask(p)) : Json(nullptr);
      block["inputs"] = HyPrototypeHost::Inputs(p);
      block["outputs"] = HyPrototypeHost::Outputs(p);
      block["input_parameters"] = JsonParams(b.in);
      block["output_parameters"] = JsonParams(b.out);
      block["locals"] = JsonParams(b.locals);
      block["settings"] = JsonParams(b.settings);
      j["blocks"].push_back(std::move(block));
    }
    return j;
  }

 private:
  static Json JsonGuid(HyGUID guid) { return Json::array({Hex(guid.d1), Hex(guid.d2)}); }

  Json JsonParams(const std::vector<Param>& params) const {
    Json list = Json::array();
    for (const Param& p : params) list.push_back(JsonParam(p));
    return list;
  }

  Json JsonParam(const Param& p) const {
    Json j;
    j["index"] = p.index;
    j["name"] = p.declaration->name.empty() ? Json(nullptr) : Json(p.declaration->name);
    j["type"] = TypeName(p.declaration->type);
    j["default"] = p.declaration->default_text ? Json(*p.declaration->default_text) : Json(nullptr);
    return j;
  }

  static std::string Cell(const std::string& text) {
    std::string out;
    for (const char c : OneLine(text)) {
      if (c == '|') out += "\\|";
      else out += c;
    }
    return out;
  }

  // The text in double quotes, its control characters shown as escapes.
  static std::string Quoted(const std::string& text) {
    return std::string(1, '"').append(OneLine(text)).append(1, '"');
  }

  static std::string Named(const HyParameterDeclaration& d) { return d.name.empty() ? "(no name)" : Quoted(d.name); }
  static std::string Default(const HyParameterDeclaration& d) {
    return d.default_text ? Quoted(*d.default_text) : "no default";
  }

  void TextTriggers(const char* title, const std::vector<std::string>& names) {
    out_ << "    " << title << ":";
    if (names.empty()) out_ << " none";
    for (std::size_t i = 0; i < names.size(); ++i) out_ << (i ? ", " : " ") << i << " \"" << OneLine(names[i]) << "\"";
    out_ << "\n";
  }

  void TextParams(const char* title, const std::vector<Param>& params) {
    if (params.empty()) return;
    out_ << "    " << title << ":\n";
    for (const Param& p : params)
      out_ << "      " << p.index << " " << Named(*p.declaration) << ": " << OneLine(TypeName(p.declaration->type))
           << ", " << Default(*p.declaration) << "\n";
  }

  void MarkdownParam(const char* kind, const Param& p) {
    const HyParameterDeclaration& d = *p.declaration;
    out_ << "| " << kind << " | " << p.index << " | " << (d.name.empty() ? "(no name)" : Cell(d.name)) << " | "
         << Cell(TypeName(d.type)) << " | "
         << (d.default_text
                 ? (d.default_text->empty() ? "`\"\"`" : std::string("`").append(Cell(*d.default_text)).append("`"))
                 : "none")
         << " |\n";
  }

  const HyParameterManager& types_;
  std::ostream& out_;
};

}  // namespace

bool WriteCatalogue(HyHostContext& context, const std::vector<LoadedPlugin>& plugins, CatalogueFormat format,
                    std::ostream& out, std::string& error) {
  // Build every prototype first, so a failure leaves no partial output.
  std::vector<std::vector<Block>> blocks(plugins.size());
  for (std::size_t k = 0; k < plugins.size(); ++k) {
    for (int i = plugins[k].first; i < plugins[k].first + plugins[k].count; ++i) {
      const HyObjectDeclaration* declaration = context.Declarations()[i];
      std::string why;
      const HyBehaviorPrototype* prototype = declaration ? context.GetPrototype(*declaration, &why) : nullptr;
      if (!prototype) {
        error = plugins[k].path + ": block \"" +
                (declaration ? HyDeclarationHost::GetName(*declaration) : std::string("?")) + "\": no prototype" +
                (why.empty() ? std::string() : ": " + why);
        return false;
      }
      Block block{declaration,
                  prototype,
                  Params(HyPrototypeHost::InParameters(*prototype)),
                  Params(HyPrototypeHost::OutParameters(*prototype)),
                  {},
                  {}};
      for (std::size_t l = 0; l < HyPrototypeHost::Locals(*prototype).size(); ++l) {
        const HyParameterDeclaration& d = HyPrototypeHost::Locals(*prototype)[l];
        (d.setting ? block.settings : block.locals).push_back({static_cast<int>(l), &d});
      }
      blocks[k].push_back(std::move(block));
    }
  }
  Writer writer(context, out);
  switch (format) {
    case CatalogueFormat::Text:
      for (std::size_t k = 0; k < plugins.size(); ++k) {
        if (k) out << "\n";
        writer.Text(plugins[k], blocks[k]);
      }
      break;
    case CatalogueFormat::Markdown:
      out << "# Block reference\n\n"
          << "Generated from the built plug-in by `hyplay blocks --format markdown`; do not edit by hand.\n"
          << "Locals and settings share one count, so a setting's number follows the locals before it.\n\n";
      for (std::size_t k = 0; k < plugins.size(); ++k) {
        if (k) out << "\n";
        writer.Markdown(plugins[k], blocks[k]);
      }
      break;
    case CatalogueFormat::Json: {
      Json root;
      root["plugins"] = Json::array();
      for (std::size_t k = 0; k < plugins.size(); ++k)
        root["plugins"].push_back(writer.JsonPlugin(plugins[k], blocks[k]));
      // Texts are UTF-8 (the loader refuses a module's that are not): a byte
      // that is not is replaced rather than ending the listing.
      out << root.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
      break;
    }
  }
  return true;
}
