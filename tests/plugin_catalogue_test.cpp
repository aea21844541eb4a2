// The block catalogue as the host receives it: what every declaration carries,
// fresh sets in the same order on every registration, a row the host cannot
// declare left out, and the creation functions' answers. Each block's own
// data (name, description, category, identifier, version, class, needed
// managers) and the catalogue order are pinned by docs/blocks.md, which
// PlayerBlocks.ReferenceInDocsIsCurrent checks against the loaded module; here
// the declarations the host holds after loading are the reference.
#include "tests/support/HostFixture.h"
#include "HyPrototypeHost.h"
#include "HyTestSwitches.h"
#include "HyDeclarations.h"

namespace {

constexpr int kBlocks = 15;

// What every declaration carries whatever its block.
void ExpectCommonFields(const HyObjectDeclaration& d) {
  EXPECT_EQ(HyDeclarationHost::GetType(d), 4);
  EXPECT_EQ(HyDeclarationHost::GetAuthorGuid(d), (HyGUID{0x48414C56, 0x4F52454E}));
  EXPECT_EQ(HyDeclarationHost::GetAuthorName(d), "Halvoren");
  EXPECT_NE(HyDeclarationHost::GetCreationFunction(d), nullptr);
}

void ExpectSameBlock(const HyObjectDeclaration& actual, const HyObjectDeclaration& expected) {
  EXPECT_EQ(HyDeclarationHost::GetName(actual), HyDeclarationHost::GetName(expected));
  EXPECT_EQ(HyDeclarationHost::GetDescription(actual), HyDeclarationHost::GetDescription(expected));
  EXPECT_EQ(HyDeclarationHost::GetCategory(actual), HyDeclarationHost::GetCategory(expected));
  EXPECT_EQ(HyDeclarationHost::GetGuid(actual), HyDeclarationHost::GetGuid(expected));
  EXPECT_EQ(HyDeclarationHost::GetVersion(actual), HyDeclarationHost::GetVersion(expected));
  EXPECT_EQ(HyDeclarationHost::GetCompatibleClassId(actual), HyDeclarationHost::GetCompatibleClassId(expected));
  EXPECT_EQ(HyDeclarationHost::GetNeededManagers(actual), HyDeclarationHost::GetNeededManagers(expected));
  EXPECT_EQ(HyDeclarationHost::GetCreationFunction(actual), HyDeclarationHost::GetCreationFunction(expected));
  ExpectCommonFields(actual);
}

class Catalogue : public HostFixture {
 protected:
  // count declarations from first on match the loaded ones from row on.
  void ExpectRows(const HyDeclarationArray& declarations, int first, int row, int count) {
    ASSERT_GE(declarations.Size(), first + count);
    ASSERT_GE(host.Declarations().Size(), row + count);
    for (int i = 0; i < count; ++i) {
      const HyObjectDeclaration& expected = *host.Declarations()[row + i];
      SCOPED_TRACE(HyDeclarationHost::GetName(expected));
      ExpectSameBlock(*declarations[first + i], expected);
    }
  }
};

TEST_F(Catalogue, LoadingHandsTheHostEveryBlock) {
  ASSERT_EQ(host.Declarations().Size(), kBlocks);
  for (const HyObjectDeclaration* d : host.Declarations()) {
    SCOPED_TRACE(HyDeclarationHost::GetName(*d));
    ExpectCommonFields(*d);
  }
}

TEST_F(Catalogue, EachRegistrationAppendsAFreshSet) {
  HyDeclarationArray declarations;
  plugin.Register()(&declarations);
  plugin.Register()(&declarations);
  EXPECT_EQ(declarations.Size(), 2 * kBlocks);
  ExpectRows(declarations, 0, 0, kBlocks);
  ExpectRows(declarations, kBlocks, 0, kBlocks);
  for (int i = 0; i < kBlocks && i + kBlocks < declarations.Size(); ++i)
    EXPECT_NE(declarations[i], declarations[i + kBlocks]);
  HyFreeDeclarations(&declarations);
}

TEST_F(Catalogue, ARowTheHostCannotDeclareIsLeftOutAndTheRestFollow) {
  HyDeclarationArray declarations;
  HySetDeclarationFailures(1);  // the first row
  plugin.Register()(&declarations);
  HySetDeclarationFailures(0);
  EXPECT_EQ(declarations.Size(), kBlocks - 1);
  ExpectRows(declarations, 0, 1, kBlocks - 1);
  HyFreeDeclarations(&declarations);
}

TEST_F(Catalogue, CreationFunctionsBuildAPrototypeOfTheirOwnName) {
  for (const HyObjectDeclaration* d : host.Declarations()) {
    SCOPED_TRACE(HyDeclarationHost::GetName(*d));
    HyBehaviorPrototype* prototype = nullptr;
    EXPECT_EQ(HyDeclarationHost::GetCreationFunction(*d)(&prototype), 0);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(HyPrototypeHost::GetName(*prototype), HyDeclarationHost::GetName(*d));
    EXPECT_EQ(HyPrototypeHost::GetFlags(*prototype), 1u);
    EXPECT_NE(HyPrototypeHost::GetFunction(*prototype), nullptr);
    delete prototype;
  }
}

TEST_F(Catalogue, CreationFunctionsAnswerMinusSixWithoutAPrototypeAndLeaveThePointer) {
  HyBehaviorPrototype* const untouched = reinterpret_cast<HyBehaviorPrototype*>(0x5EED);
  for (const HyObjectDeclaration* d : host.Declarations()) {
    SCOPED_TRACE(HyDeclarationHost::GetName(*d));
    HyBehaviorPrototype* prototype = untouched;
    HySetPrototypeFailures(1);
    EXPECT_EQ(HyDeclarationHost::GetCreationFunction(*d)(&prototype), -6);
    HySetPrototypeFailures(0);
    EXPECT_EQ(prototype, untouched);
  }
}

// What the modules tell the player of their blocks beyond the declarations:
// every block of both modules, those with facts listed, the rest with none.
using BlockFacts = RigsFixture;

TEST_F(BlockFacts, TheModulesDeclareWhatThePlayerNeedsToKnow) {
  const struct {
    std::string_view block;
    std::uint32_t flags;
    std::string_view loopOutput;
  } kWithFacts[] = {
      {"Mouse Camera Orbit", HYFACT_READS_MOUSE, ""},
      {"Vertigo", 0, "Loop Out"},
      {"Camera Orbit", 0, "Out"},
      {"Camera Collision", HYFACT_RUNS_AFTER_CAMERA_MOVES, ""},
      {"Compose", HYFACT_COMPOSES_SCREEN, ""},
  };
  // A target camera sits where every block of both modules may.
  HyBeObject* owner = host.Scene().CreateTargetCamera("Cam");
  int withFacts = 0;
  for (const HyObjectDeclaration* d : host.Declarations()) {
    SCOPED_TRACE(HyDeclarationHost::GetName(*d));
    const HyHostContext::BlockFacts& facts = host.FactsOf(Make(HyDeclarationHost::GetName(*d), owner));
    std::uint32_t flags = 0;
    std::string_view loopOutput;
    for (const auto& row : kWithFacts)
      if (row.block == HyDeclarationHost::GetName(*d)) flags = row.flags, loopOutput = row.loopOutput, ++withFacts;
    EXPECT_EQ(facts.flags, flags);
    EXPECT_EQ(facts.loopOutput, loopOutput);
  }
  EXPECT_EQ(withFacts, static_cast<int>(std::size(kWithFacts)));
}

TEST_F(BlockFacts, AModuleMayDeclareItsOwnAndBadArgumentsRecordNothing) {
  const HyObjectDeclaration* dolly = host.FindDeclaration("Dolly");
  ASSERT_NE(dolly, nullptr);
  HyBehavior& instance = Make("Dolly", host.Scene().CreateTargetCamera("Cam"));
  const HyBlockFacts facts[] = {{HyDeclarationHost::GetGuid(*dolly), HYFACT_READS_MOUSE, "Out"}};
  EXPECT_EQ(HyDeclareBlockFacts(nullptr, facts, 1), HY_ERR_INDEX);
  EXPECT_EQ(HyDeclareBlockFacts(&host, facts, -1), HY_ERR_INDEX);
  EXPECT_EQ(HyDeclareBlockFacts(&host, nullptr, 1), HY_ERR_INDEX);
  EXPECT_EQ(HyDeclareBlockFacts(&host, nullptr, 0), HY_OK);
  EXPECT_FALSE(host.HasFact(instance, HYFACT_READS_MOUSE));
  ASSERT_EQ(HyDeclareBlockFacts(&host, facts, 1), HY_OK);
  EXPECT_TRUE(host.HasFact(instance, HYFACT_READS_MOUSE));
  EXPECT_EQ(host.FactsOf(instance).loopOutput, "Out");
  // A later declaration for the same block replaces the earlier.
  const HyBlockFacts later[] = {{HyDeclarationHost::GetGuid(*dolly), HYFACT_RUNS_AFTER_CAMERA_MOVES}};
  ASSERT_EQ(HyDeclareBlockFacts(&host, later, 1), HY_OK);
  EXPECT_FALSE(host.HasFact(instance, HYFACT_READS_MOUSE));
  EXPECT_TRUE(host.HasFact(instance, HYFACT_RUNS_AFTER_CAMERA_MOVES));
  EXPECT_EQ(host.FactsOf(instance).loopOutput, "");
}

}  // namespace
