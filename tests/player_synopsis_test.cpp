// The synopses of README.md and docs/hyplay.md name every option each
// subcommand's --help lists, so a reader of either finds the whole command.
#include <algorithm>
#include <regex>
#include <vector>

#include "tests/player_support.h"

namespace {

// The options a subcommand's --help lists, --help itself left out: each the
// names it goes by ("-o" and "--output").
std::vector<std::vector<std::string>> HelpOptions(const std::string& subcommand) {
  TempDir dir;
  const HyplayResult help = RunHyplay({subcommand, "--help"}, dir);
  EXPECT_EQ(help.status, 0) << help.err;
  std::vector<std::vector<std::string>> options;
  const std::regex option(R"(\n  (-[a-z],)?(--[a-z][a-z-]*))");
  for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it) {
    if ((*it)[2] == "--help") continue;
    options.push_back({(*it)[2]});
    if ((*it)[1].matched) options.back().push_back((*it)[1].str().substr(0, 2));
  }
  return options;
}

// Whether the synopsis names the option as a word of its own ("--gif" is not in "--gif-fps").
bool Names(const std::string& synopsis, const std::string& option) {
  return std::regex_search(synopsis, std::regex(option + "(?![a-z-])"));
}

// The synopsis line of "hyplay SUBCOMMAND" in the document, with the
// indented lines that carry it on.
std::string Synopsis(const std::string& document, const std::string& subcommand) {
  const std::string text = ReadFile(std::string(HY_SOURCE_DIR) + "/" + document);
  const std::size_t start = text.find("\n    hyplay " + subcommand + " ");
  if (start == std::string::npos) return "";
  std::size_t end = start + 1;
  do end = text.find('\n', end + 1);
  while (end != std::string::npos && text.compare(end, 14, "\n             ") == 0);
  return text.substr(start + 1, end - start - 1);
}

TEST(PlayerSynopsis, EveryOptionOfTheHelpIsInBothSynopses) {
  for (const char* document : {"README.md", "docs/hyplay.md"}) {
    for (const char* subcommand : {"run", "graph", "blocks"}) {
      SCOPED_TRACE(std::string(document) + ": hyplay " + subcommand);
      const std::string synopsis = Synopsis(document, subcommand);
      ASSERT_FALSE(synopsis.empty());
      const auto options = HelpOptions(subcommand);
      EXPECT_FALSE(options.empty());
      for (const auto& names : options)
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const auto& n) { return Names(synopsis, n); }))
            << names[0] << " is missing from\n"
            << synopsis;
    }
  }
}

}  // namespace
