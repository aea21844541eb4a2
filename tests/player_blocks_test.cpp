// `hyplay blocks`: the catalogue as the built plug-in declares it, in three
// formats, and the committed block reference kept current.
#include <cstdio>

#include "hy2/Hy2.h"
#include "HyDeclarations.h"
#include "HyParameterHost.h"
#include "HyPrototypeHost.h"
#include "HyPlugin.h"
#include "tests/player_support.h"
#include "HyHostContext.h"

namespace {

using Json = nlohmann::json;

std::string Hex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", value);
  return buffer;
}

class PlayerBlocks : public ::testing::Test {
 protected:
  std::string Blocks(const std::string& format) {
    const HyplayResult result = RunHyplay({"blocks", "--format", format}, dir);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
  }

  TempDir dir;
};

TEST_F(PlayerBlocks, ReferenceInDocsIsCurrent) {
  const std::string generated = Blocks("markdown");
  const std::string committed = ReadFile(std::string(HY_SOURCE_DIR) + "/docs/blocks.md");
  EXPECT_TRUE(generated == committed)
      << "docs/blocks.md is out of date; regenerate it with: hyplay blocks --format markdown > docs/blocks.md";
}

// Checks one module's listing against the declarations and prototypes it
// gives a host of its own, field by field.
void ExpectListedAsDeclared(const Json& blocks, const std::string& module) {
  HyHostContext host;
  HyPlugin plugin;
  std::string error;
  ASSERT_TRUE(plugin.Load(module, host, error)) << error;
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(host.Declarations().Size()));
  const auto typeName = [&](HyGUID guid) { return HyParameterHost::Find(*host.GetParameterManager(), guid)->name; };
  const auto checkParams = [&](const Json& listed, const std::vector<HyParameterDeclaration>& declared, bool settings,
                               const std::string& block) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < declared.size(); ++i) {
      if (declared[i].setting != settings) continue;
      ASSERT_LT(n, listed.size()) << block;
      const Json& p = listed[n++];
      EXPECT_EQ(p["index"], i) << block;
      EXPECT_EQ(p["name"], declared[i].name.empty() ? Json(nullptr) : Json(declared[i].name)) << block;
      EXPECT_EQ(p["type"], typeName(declared[i].type)) << block;
      EXPECT_EQ(p["default"], declared[i].default_text ? Json(*declared[i].default_text) : Json(nullptr)) << block;
    }
    EXPECT_EQ(n, listed.size()) << block;
  };
  for (int i = 0; i < host.Declarations().Size(); ++i) {
    const HyObjectDeclaration& d = *host.Declarations()[i];
    const HyBehaviorPrototype* p = host.GetPrototype(d, &error);
    ASSERT_NE(p, nullptr) << error;
    const Json& b = blocks[static_cast<std::size_t>(i)];
    const std::string& name = HyDeclarationHost::GetName(d);
    EXPECT_EQ(b["name"], name);
    EXPECT_EQ(b["category"], HyDeclarationHost::GetCategory(d)) << name;
    EXPECT_EQ(b["description"], HyDeclarationHost::GetDescription(d)) << name;
    EXPECT_EQ(b["identifier"],
              Json::array({Hex(HyDeclarationHost::GetGuid(d).d1), Hex(HyDeclarationHost::GetGuid(d).d2)}))
        << name;
    EXPECT_EQ(b["version"], HyDeclarationHost::GetVersion(d)) << name;
    EXPECT_EQ(b["class"], HyDeclarationHost::GetCompatibleClassId(d)) << name;
    EXPECT_EQ(b["managers"].size(), HyDeclarationHost::GetNeededManagers(d).size()) << name;
    EXPECT_EQ(b["inputs"], HyPrototypeHost::Inputs(*p)) << name;
    EXPECT_EQ(b["outputs"], HyPrototypeHost::Outputs(*p)) << name;
    EXPECT_EQ(b["callback_mask"],
              HyPrototypeHost::GetCallback(*p) ? Json(HyPrototypeHost::GetCallbackMask(*p)) : Json(nullptr))
        << name;
    checkParams(b["input_parameters"], HyPrototypeHost::InParameters(*p), false, name);
    checkParams(b["output_parameters"], HyPrototypeHost::OutParameters(*p), false, name);
    checkParams(b["locals"], HyPrototypeHost::Locals(*p), false, name);
    checkParams(b["settings"], HyPrototypeHost::Locals(*p), true, name);
  }
}

// The JSON listing matches what each module declares: the player prints it as is.
TEST_F(PlayerBlocks, JsonMatchesTheModulesOwnDeclarations) {
  const Json listing = Json::parse(Blocks("json"));
  // Every module built beside hyplay, the camera module first.
  const char* modules[] = {"cameras.so", "camera-rigs.so"};
  ASSERT_EQ(listing["plugins"].size(), std::size(modules));
  for (std::size_t m = 0; m < std::size(modules); ++m) {
    SCOPED_TRACE(modules[m]);
    ExpectListedAsDeclared(listing["plugins"][m]["blocks"], std::string(HY_BINARY_DIR) + "/bin/" + modules[m]);
  }
}

// A few rows as an author reads them, so a printer that drops the enum's
// name, the unnamed locals or the shared count of settings shows up.
TEST_F(PlayerBlocks, TextShowsTypesDefaultsAndTheSharedCount) {
  const std::string text = Blocks("text");
  const char* rows[] = {
      "0 \"Projection Type\": Projection Mode, \"Orthographic\"",  // a plug-in enumeration by name
      "0 \"Target\": 3D Entity, no default",
      "4 (no name): Vector, no default",  // Vertigo's last local
      "3 \"Limits\": Boolean, \"TRUE\"",  // settings count on after the three locals
      "9 \"Key Zoom In\": Keyboard Key, \"PREVIOUS\"",
      "callback for messages 3, 11, 13 (mask 0xA04)",
      "needs the input manager (0xF787C904, 0x00000000)",
      "inputs: 0 \"On\", 1 \"Off\", 2 \"Resume\"",
  };
  for (const char* row : rows) EXPECT_NE(text.find(row), std::string::npos) << row;
  // Catalogue order, not alphabetical: Keyboard before Mouse before Joystick.
  const std::size_t keyboard = text.find("\n  Keyboard Camera Orbit\n"), mouse = text.find("\n  Mouse Camera Orbit\n"),
                    joystick = text.find("\n  Joystick Camera Orbit\n");
  ASSERT_NE(joystick, std::string::npos);
  EXPECT_LT(keyboard, mouse);
  EXPECT_LT(mouse, joystick);
}

}  // namespace
