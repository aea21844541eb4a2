// The prototypes of the basic, montage and fx blocks as the host builds them:
// triggers, parameters and locals with exact names, types and default texts in
// declared order, which is the order blocks address them by.
#include <optional>
#include <string>
#include <vector>

#include "tests/support/HostFixture.h"

namespace {

// Compares the prototypes of a set of blocks with a table of expectations. For each row the test
// looks up the prototype by block name, compares its trigger names, passes its input, output and
// local parameter lists in turn to one shared helper, and ends with the flags and function
// pointers. No block function is called; only declarations are read. The trace scopes nest the
// list kind inside the block name, so a failure message gives both.
constexpr HyGUID kProjectionMode{0x1EE22148, 0x602C1CA1};

struct Param {
  std::string name;
  HyGUID type;
  // The optional keeps a missing default apart from an empty one: std::nullopt does not match a
  // declared text of "".
  std::optional<std::string> text;  // none: declared without a default
};

struct ExpectedPrototype {
  const char* block;
  std::vector<std::string> inputs, outputs;
  std::vector<Param> in, out, locals;
  std::uint32_t behaviorFlags;  // 0x40000: acts on its target
};

const std::vector<std::string> kInOut{"In"};
const std::vector<std::string> kOutOnly{"Out"};

// Vertigo's locals have empty names, so position and type are all that identifies them; moving one
// in the declaration means moving its entry here too.
const ExpectedPrototype kPrototypes[] = {
    {"Dolly", kInOut, kOutOnly, {{"Translation Value", HYP_FLOAT, "1.0"}, {"Hierarchy", HYP_BOOL, "TRUE"}}, {}, {},
     0x40000},
    {"Orthographic Zoom", kInOut, kOutOnly, {{"Zoom", HYP_FLOAT, "1"}}, {}, {}, 0x40000},
    {"Set Camera Target", kInOut, kOutOnly, {{"Target", HYP_3DENTITY, std::nullopt}}, {}, {}, 0x40000},
    {"Set Clipping Planes", kInOut, kOutOnly, {{"Near Clip", HYP_FLOAT, "0.1"}, {"Far Clip", HYP_FLOAT, "200"}}, {},
     {}, 0x40000},
    {"Set FOV", kInOut, kOutOnly, {{"Angle", HYP_ANGLE, "0:50"}}, {}, {}, 0x40000},
    {"Set Projection", kInOut, kOutOnly, {{"Projection Type", kProjectionMode, "Orthographic"}}, {}, {}, 0x40000},
    {"Set Zoom", kInOut, kOutOnly, {{"Focal Length (mm)", HYP_FLOAT, "50"}}, {}, {}, 0x40000},
    {"Camera Color Filter",
     {"On", "Off"},
     {"Exit On", "Exit Off"},
     {{"Filter Color", HYP_COLOR, "255,0,0,0"}, {"Density", HYP_PERCENTAGE, "20"}, {"Hard Light", HYP_BOOL, std::nullopt}},
     {},
     {},
     0x40000},
    {"Vertigo",
     {"In", "Loop In"},
     {"Out", "Loop Out"},
     {{"Focal Point", HYP_3DENTITY, std::nullopt},
      {"Number of Frames", HYP_INT, "100"},
      {"Forward", HYP_BOOL, "TRUE"},
      {"Distortion Amount", HYP_PERCENTAGE, "50"},
      {"Progression Curve", HYP_2DCURVE, std::nullopt}},
     {},
     // frames remaining, half-width, curve position, curve step, movement
     {{"", HYP_INT, std::nullopt},
      {"", HYP_FLOAT, std::nullopt},
      {"", HYP_FLOAT, std::nullopt},
      {"", HYP_FLOAT, std::nullopt},
      {"", HYP_VECTOR, std::nullopt}},
     0x40000},
    {"Get Current Camera", kInOut, kOutOnly, {}, {{"Current Camera", HYP_CAMERA, std::nullopt}}, {}, 0},
    {"Set As Active Camera", kInOut, kOutOnly, {}, {}, {}, 0x40000},
};

// A fatal failure returns from this helper only, so a list of the wrong length is reported once
// and the caller still checks the remaining lists.
void ExpectParams(const std::vector<HyParameterDeclaration>& actual, const std::vector<Param>& expected,
                  const char* kind) {
  SCOPED_TRACE(kind);
  // This has to stay fatal: the loop below indexes actual up to the expected size and would read
  // past the end of a shorter list.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The position is printed because the name itself is in doubt here.
    EXPECT_EQ(actual[i].name, expected[i].name) << "position " << i;
    EXPECT_EQ(actual[i].type, expected[i].type) << expected[i].name;
    EXPECT_EQ(actual[i].default_text, expected[i].text) << expected[i].name;
    EXPECT_FALSE(actual[i].setting) << expected[i].name;
  }
}

using Prototypes = HostFixture;

TEST_F(Prototypes, DeclareTriggersAndParametersInOrder) {
  for (const ExpectedPrototype& e : kPrototypes) {
    SCOPED_TRACE(e.block);
    const HyBehaviorPrototype& p = PrototypeOf(e.block);
    EXPECT_EQ(p.GetName(), e.block);
    EXPECT_EQ(p.Inputs(), e.inputs);
    EXPECT_EQ(p.Outputs(), e.outputs);
    ExpectParams(p.InParameters(), e.in, "input parameters");
    ExpectParams(p.OutParameters(), e.out, "output parameters");
    ExpectParams(p.Locals(), e.locals, "locals");
    // Separate from the behavior flags below: this value is the same for every row, so the table
    // has no column for it.
    EXPECT_EQ(p.GetFlags(), 1u);
    EXPECT_EQ(p.GetBehaviorFlags(), e.behaviorFlags);
    EXPECT_NE(p.GetFunction(), nullptr);
    EXPECT_EQ(p.GetCallback(), nullptr);
  }
}

}  // namespace
