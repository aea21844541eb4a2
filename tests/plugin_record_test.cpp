// The module as the host loads it: its exports, its description record, the
// enumeration types its init and exit functions manage, and its load hook.
#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/HostFixture.h"
#include "HyParameterHost.h"
#include "HyTestSwitches.h"

namespace {

// Exercises a loaded plugin module from the outside, through its exported functions, its symbol
// table and the function pointers in its description record. The record tests fetch the record
// repeatedly and compare it with copies taken after the first call. The enumeration tests call the
// record's init and exit functions on the fixture's host and watch that host's parameter manager;
// they start from the state the load left, with both types already registered.
constexpr HyGUID kProjectionMode{0x1EE22148, 0x602C1CA1};
constexpr HyGUID kMouseButton{0x1FF24D5A, 0x122F2C1F};

using PluginRecord = HostFixture;

// The record's texts, identifier and version are pinned by docs/blocks.md
// (PlayerBlocks.ReferenceInDocsIsCurrent); here, that repeated calls keep them.
TEST_F(PluginRecord, EveryIndexYieldsOneRecordThatRepeatedCallsLeaveIntact) {
  EXPECT_EQ(plugin.InfoCount()(), 1);
  HyGetPluginInfoFn get = plugin.GetInfo();
  HyPluginInfo* record = get(0);
  ASSERT_NE(record, nullptr);
  // Copies are needed because later calls return this same record: a kept pointer would compare
  // the record's text with itself.
  const std::string description = record->m_Description.CStr();
  const std::string author = record->m_Author.CStr();
  const std::string summary = record->m_Summary.CStr();
  const HyGUID guid = record->m_GUID;
  const std::uint32_t version = record->m_Version;
  // The count is 1, yet indexes 1 and -1 give the same record as 0, so the index does not select
  // anything.
  EXPECT_EQ(get(1), record);
  EXPECT_EQ(get(-1), record);
  for (int i = 0; i < 10; ++i) get(i);

  // Each assignment re-sizes the storage to the text plus its zero, so ten
  // calls neither append nor grow.
  const auto expectKept = [](const HyString& text, const std::string& first) {
    SCOPED_TRACE(first);
    // Without this, a record whose texts were all empty would pass the comparisons that follow.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(text.CStr(), first);
    EXPECT_EQ(text.Length(), first.size());
    // A text of 5 characters must have a capacity of exactly 6.
    EXPECT_EQ(text.Capacity(), first.size() + 1);
  };
  expectKept(record->m_Description, description);
  expectKept(record->m_Author, author);
  expectKept(record->m_Summary, summary);
  EXPECT_EQ(record->m_GUID, guid);
  EXPECT_EQ(record->m_Version, version);
  EXPECT_EQ(record->m_Extension[0], '\0');
  EXPECT_EQ(record->m_Type, 4);
  EXPECT_NE(record->m_InitInstanceFct, nullptr);
  EXPECT_NE(record->m_ExitInstanceFct, nullptr);
}

TEST_F(PluginRecord, LoadingTurnsOffPerThreadNotifications) {
  // The lookup by plain name also gives an address inside the module, from which the module itself
  // is found.
  void* address = dlsym(plugin.Handle(), "HyGetPluginInfo");
  ASSERT_NE(address, nullptr);
  EXPECT_TRUE(HyThreadCallsDisabled(HyModuleOf(address)));
}

// What `nm -D --defined-only` lists as the module's dynamic symbols.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  std::set<std::string> names;
  // The quotes keep a path with spaces in one argument. Error output is dropped, so a failing nm
  // shows up as an empty set, which the caller's comparison rejects.
  const std::string command = "nm -D --defined-only '" + path + "' 2>/dev/null";
  // The deleter closes the pipe on each return path and is not run for a null pipe.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::istringstream fields(line);
    // The name is the last column, as in "0000000000001139 T HyGetPluginInfo", so the last field
    // read is the one kept.
    std::string field, last;
    while (fields >> field) last = field;
    if (!last.empty()) names.insert(last);
  }
  return names;
}

TEST_F(PluginRecord, ModuleExportsExactlyItsThreeFunctions) {
  // Comparing whole sets makes an additional export fail just as a missing one does.
  const std::set<std::string> expected{"HyGetPluginInfoCount", "HyGetPluginInfo", "RegisterBehaviorDeclarations"};
  for (const std::string& module : {PluginPath(), RigsPluginPath()}) {
    SCOPED_TRACE(module);
    EXPECT_EQ(DefinedDynamicSymbols(module), expected);
  }
}

// The defaulted equality lets whole label lists be compared, order included.
struct Label {
  std::string label;
  int value;
  bool operator==(const Label&) const = default;
};

// An unregistered type gives an empty list, the same as a type without labels, so the callers
// assert first that the type is found.
std::vector<Label> LabelsOf(const HyParameterManager& types, HyGUID guid) {
  std::vector<Label> labels;
  if (const HyParameterType* type = HyParameterHost::Find(types, guid))
    for (const HyEnumLabel& l : type->labels) labels.push_back({l.label, l.value});
  return labels;
}

using PluginEnums = HostFixture;

TEST_F(PluginEnums, InitRegistersBothTypesWithTheirLabelsInOrder) {
  const HyParameterManager& types = *host.GetParameterManager();
  ASSERT_NE(HyParameterHost::Find(types, kProjectionMode), nullptr);
  EXPECT_EQ(HyParameterHost::Find(types, kProjectionMode)->name, "Projection Mode");
  EXPECT_EQ(LabelsOf(types, kProjectionMode), (std::vector<Label>{{"Perspective", 1}, {"Orthographic", 2}}));
  ASSERT_NE(HyParameterHost::Find(types, kMouseButton), nullptr);
  EXPECT_EQ(HyParameterHost::Find(types, kMouseButton)->name, "Mouse Button");
  // Labels keep their declared order, not the order of their values: Middle with 2 comes before
  // Right with 1.
  EXPECT_EQ(LabelsOf(types, kMouseButton), (std::vector<Label>{{"Left", 0}, {"Middle", 2}, {"Right", 1}}));
}

TEST_F(PluginEnums, InitAndExitReportSuccessWhateverTheHostAnswers) {
  HyPluginInfo& record = *plugin.GetInfo()(0);
  HyParameterManager& types = *host.GetParameterManager();
  // Baseline after the load; the checks below count against it, so types other than these two need
  // not be known.
  const std::size_t registered = HyParameterHost::Types(types).size();

  // Both types are registered by the load already: the host refuses them again.
  EXPECT_EQ(record.m_InitInstanceFct(&host), 0);
  // The refused second registration must not leave duplicates.
  EXPECT_EQ(HyParameterHost::Types(types).size(), registered);

  EXPECT_EQ(record.m_ExitInstanceFct(&host), 0);
  EXPECT_EQ(HyParameterHost::Find(types, kProjectionMode), nullptr);
  EXPECT_EQ(HyParameterHost::Find(types, kMouseButton), nullptr);
  // Exactly two fewer: exit removes its own types and leaves the others.
  EXPECT_EQ(HyParameterHost::Types(types).size(), registered - 2);
  // Neither is registered now.
  EXPECT_EQ(record.m_ExitInstanceFct(&host), 0);

  // After an exit, init must be able to register both types again.
  EXPECT_EQ(record.m_InitInstanceFct(&host), 0);
  EXPECT_NE(HyParameterHost::Find(types, kProjectionMode), nullptr);
  EXPECT_NE(HyParameterHost::Find(types, kMouseButton), nullptr);
}

}  // namespace
