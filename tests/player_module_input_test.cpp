// Hostile modules: a file cut short or built for another machine is refused
// before it is mapped; a record or block names the loader cannot use is
// refused in one line naming the module; names with control characters and
// markup are shown escaped in every output that writes them.
#include <fstream>

#include "hy2/Hy2.h"
#include "HyParameterHost.h"
#include "tests/player_support.h"
#include "HyHostContext.h"

namespace {

namespace fs = std::filesystem;

constexpr char kCameras[] = HY_BINARY_DIR "/bin/cameras.so";
std::string Faulty(const char* module) { return std::string(HY_BINARY_DIR "/faulty-modules/") + module; }

// A copy of cameras.so as dir/name: its first keep bytes, with bytes put at an offset.
std::string DamagedCopy(const TempDir& dir, const char* name, std::size_t keep, std::size_t at = 0,
                        const std::string& bytes = "") {
  std::string image = ReadFile(kCameras);
  image.resize(std::min(keep, image.size()));
  image.replace(at, bytes.size(), bytes);
  std::string path = dir / name;
  WriteFile(path, image);
  return path;
}

struct BadModule {
  const char* name;
  std::string (*module)(const TempDir& dir);
  std::string message;  // what follows "hyplay: MODULE: " on the line
  bool atLoad = true;   // refused by run as well; else only when its prototype is made (as blocks does)
};
void PrintTo(const BadModule& m, std::ostream* os) { *os << m.name; }

const BadModule kBadModules[] = {
    // dlopen maps the segments as the headers give them: one beyond the end
    // of the file faults on its first touch.
    {"CutShort", [](const TempDir& d) { return DamagedCopy(d, "cut.so", 1000); },
     "cannot load the plug-in: the file is cut short (1000 bytes): segment 0 ends at byte "},
    {"CutWithinItsHeaders", [](const TempDir& d) { return DamagedCopy(d, "headers.so", 100); },
     "cannot load the plug-in: the file is cut short (100 bytes): "},
    {"OfAnotherProcessor",
     [](const TempDir& d) { return DamagedCopy(d, "arm.so", std::string::npos, 18, std::string("\xB7\x00", 2)); },
     "cannot load the plug-in: it is built for another processor (ELF machine 183; this host's is 62)"},
    {"OfAnotherClass", [](const TempDir& d) { return DamagedCopy(d, "class.so", std::string::npos, 4, "\x01"); },
     "cannot load the plug-in: it is a 32-bit module; this host is 64-bit"},
    {"NotASharedLibrary", [](const TempDir& d) { return DamagedCopy(d, "exec.so", std::string::npos, 16, "\x02"); },
     "cannot load the plug-in: it is not a shared library (ELF type 2)"},
    {"RecordOfType99", [](const TempDir&) { return Faulty("record_of_type_99.so"); },
     "not a plug-in of this host: its record is of type 99, not a behavior plug-in (4)"},
    {"BlockNameNotUtf8", [](const TempDir&) { return Faulty("name_not_utf8.so"); },
     "block 0's name \"Faulty \\xFF\" is not valid UTF-8"},
    {"EmptyBlockName", [](const TempDir&) { return Faulty("empty_name.so"); },
     "block 0 has an empty name: a scene finds a block by its name"},
    {"InputNameNotUtf8", [](const TempDir&) { return Faulty("input_not_utf8.so"); },
     "block \"Faulty\": no prototype: block \"Faulty\" could not create its prototype: input 0's name "
     "\"In\\xFF\" is not valid UTF-8",
     false},
};

class PlayerBadModule : public ::testing::TestWithParam<BadModule> {};

TEST_P(PlayerBadModule, IsRefusedInOneLineByEveryCommand) {
  TempDir dir;
  const std::string module = GetParam().module(dir);
  WriteFile(dir / "scene.json", R"({"objects": [{"name": "Cam", "class": "camera"}], "frames": 2})");
  std::vector<std::vector<std::string>> commands{{"blocks", "--plugin", module},
                                                 {"blocks", "--format", "json", "--plugin", module}};
  if (GetParam().atLoad) commands.push_back({"run", dir / "scene.json", "--plugin", module});
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const HyplayResult result = RunHyplay(args, dir);
    EXPECT_EQ(result.status, 2);
    const std::string expected = "hyplay: " + module + ": " + GetParam().message;
    EXPECT_EQ(result.err.substr(0, expected.size()), expected) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, PlayerBadModule, ::testing::ValuesIn(kBadModules),
                         [](const auto& test) { return std::string(test.param.name); });

// Whether text holds a control character other than the line ends between records.
bool HasControl(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\n') || u == 0x7F;
  });
}

// The block of controls_in_names.so, named with control characters and markup.
constexpr char kControlBlock[] = "Faulty\x01 <b>&\"\n";
constexpr char kControlScene[] = R"({"objects": [{"name": "Cam", "class": "camera"}], "frames": 2,
  "behaviors": [{"id": "f\u0001<x>", "block": "Faulty\u0001 <b>&\"\n", "owner": "Cam"}],
  "events": [{"frame": 0, "activate": "f\u0001<x>/In\u0001<&>\""}]})";

TEST(PlayerModuleNames, ControlCharactersAreEscapedInEveryOutput) {
  TempDir dir;
  const std::string module = Faulty("controls_in_names.so");
  WriteFile(dir / "scene.json", kControlScene);
  // The text and Markdown catalogues show them as escapes.
  for (const char* format : {"text", "markdown"}) {
    const HyplayResult blocks = RunHyplay({"blocks", "--format", format, "--plugin", module}, dir);
    ASSERT_EQ(blocks.status, 0) << blocks.err;
    EXPECT_FALSE(HasControl(blocks.out)) << format;
    EXPECT_NE(blocks.out.find("Faulty\\x01 <b>&\"\\n"), std::string::npos) << blocks.out;
    EXPECT_NE(blocks.out.find("Out\\ttab\\nline"), std::string::npos) << blocks.out;
  }
  // JSON carries them as they are.
  const HyplayResult json = RunHyplay({"blocks", "--format", "json", "--plugin", module}, dir);
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out)["plugins"][0]["blocks"][0]["name"], kControlBlock);
  // The graph's DOT shows them as escapes, and its SVG stays well-formed XML.
  const HyplayResult dot = RunHyplay({"graph", dir / "scene.json", "--format", "dot", "--plugin", module}, dir);
  ASSERT_EQ(dot.status, 0) << dot.err;
  EXPECT_FALSE(HasControl(dot.out)) << dot.out;
  ASSERT_EQ(RunHyplay({"graph", dir / "scene.json", "-o", dir / "graph.svg", "--plugin", module}, dir).status, 0);
  EXPECT_FALSE(HasControl(ReadFile(dir / "graph.svg")));
  EXPECT_EQ(std::system(("xmllint --noout --nonet '" + dir / "graph.svg" + "'").c_str()), 0);
  // The trace is JSON a line, each line whole.
  const HyplayResult run =
      RunHyplay({"run", dir / "scene.json", "--trace", dir / "trace.jsonl", "--plugin", module}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(ReadTrace(dir / "trace.jsonl").empty());
}

// An enumeration a module registers names a type and labels every output shows.
TEST(ModuleEnumerations, NamesAndLabelsNotUtf8AreRefused) {
  HyHostContext context;
  HyParameterManager& types = *context.GetParameterManager();
  EXPECT_EQ(types.RegisterNewEnum({0x0FA017ED, 1}, "Mode \xFF", "A,B"), -1);
  EXPECT_EQ(types.RegisterNewEnum({0x0FA017ED, 2}, "Mode", "A,\xC3\x28"), -1);
  EXPECT_EQ(HyParameterHost::Find(types, {0x0FA017ED, 1}), nullptr);
  EXPECT_EQ(types.RegisterNewEnum({0x0FA017ED, 3}, "Mod\xC3\xA9", "\xC3\x89t\xC3\xA9=1"), 0);  // UTF-8 is welcome
}

}  // namespace
