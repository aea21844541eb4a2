// The prototypes of all fifteen blocks as the host builds them: triggers,
// parameters, locals and settings with exact names, types and default texts in
// declared order (the order blocks address them by), flags and callbacks.
#include <optional>
#include <string>
#include <vector>

#include "tests/support/HostFixture.h"

namespace {

constexpr HyGUID kProjectionMode{0x1EE22148, 0x602C1CA1};

struct Param {
  std::string name;
  HyGUID type;
  std::optional<std::string> text;  // none: declared without a default
  bool setting = false;
};

std::vector<Param> Concat(std::vector<Param> a, const std::vector<Param>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What the three device orbits share.
const std::vector<Param> kOrbitIn{
    {"Target Position", HYP_VECTOR, std::nullopt}, {"Target Referential", HYP_3DENTITY, std::nullopt},
    {"Move Speed", HYP_ANGLE, "0:100"},             {"Return Speed", HYP_ANGLE, "0:200"},
    {"Min Horizontal", HYP_ANGLE, "0:-180"},        {"Max Horizontal", HYP_ANGLE, "0:180"},
    {"Min Vertical", HYP_ANGLE, "0:-180"},          {"Max Vertical", HYP_ANGLE, "0:180"},
    {"Zoom Speed", HYP_FLOAT, "40"},                {"Zoom Min", HYP_FLOAT, "-40"},
    {"Zoom Max", HYP_FLOAT, "10"},
};
const std::vector<Param> kOrbitLocals{
    {"Initial Angles & Radius", HYP_VECTOR, std::nullopt},
    {"Rotation Angles & Radius", HYP_VECTOR, std::nullopt},
    {"Stopping", HYP_BOOL, "FALSE"},
    {"Limits", HYP_BOOL, "TRUE", true},
    {"Returns", HYP_BOOL, "TRUE", true},
};

struct ExpectedPrototype {
  const char* block;
  std::vector<std::string> inputs, outputs;
  std::vector<Param> in, out, locals;
  std::uint32_t behaviorFlags;  // 0x40000: acts on its target
  bool callback;                // messages 3, 11 and 13 (mask 0xA04)
};

const std::vector<std::string> kInOut{"In"};
const std::vector<std::string> kOutOnly{"Out"};

const ExpectedPrototype kPrototypes[] = {
    {"Dolly", kInOut, kOutOnly, {{"Translation Value", HYP_FLOAT, "1.0"}, {"Hierarchy", HYP_BOOL, "TRUE"}}, {}, {},
     0x40000, false},
    {"Orthographic Zoom", kInOut, kOutOnly, {{"Zoom", HYP_FLOAT, "1"}}, {}, {}, 0x40000, false},
    {"Set Camera Target", kInOut, kOutOnly, {{"Target", HYP_3DENTITY, std::nullopt}}, {}, {}, 0x40000, false},
    {"Set Clipping Planes", kInOut, kOutOnly, {{"Near Clip", HYP_FLOAT, "0.1"}, {"Far Clip", HYP_FLOAT, "200"}}, {},
     {}, 0x40000, false},
    {"Set FOV", kInOut, kOutOnly, {{"Angle", HYP_ANGLE, "0:50"}}, {}, {}, 0x40000, false},
    {"Set Projection", kInOut, kOutOnly, {{"Projection Type", kProjectionMode, "Orthographic"}}, {}, {}, 0x40000, false},
    {"Set Zoom", kInOut, kOutOnly, {{"Focal Length (mm)", HYP_FLOAT, "50"}}, {}, {}, 0x40000, false},
    {"Camera Color Filter",
     {"On", "Off"},
     {"Exit On", "Exit Off"},
     {{"Filter Color", HYP_COLOR, "255,0,0,0"}, {"Density", HYP_PERCENTAGE, "20"}, {"Hard Light", HYP_BOOL, std::nullopt}},
     {},
     {},
     0x40000, false},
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
     0x40000, false},
    {"Get Current Camera", kInOut, kOutOnly, {}, {{"Current Camera", HYP_CAMERA, std::nullopt}}, {}, 0, false},
    {"Set As Active Camera", kInOut, kOutOnly, {}, {}, {}, 0x40000, false},
    {"Camera Orbit",
     {"In"},
     {"Out"},
     {{"Target", HYP_3DENTITY, std::nullopt}},
     {{"Distance", HYP_FLOAT, std::nullopt}},
     {{"Key Zoom In", HYP_KEY, "Numpad -", true},
      {"Key Zoom Out", HYP_KEY, "Numpad +", true},
      {"Key Rotate Up", HYP_KEY, "Up Arrow", true},
      {"Key Rotate Down", HYP_KEY, "Down Arrow", true},
      {"Key Rotate Left", HYP_KEY, "Left Arrow", true},
      {"Key Rotate Right", HYP_KEY, "Right Arrow", true},
      {"Key Speed x2", HYP_KEY, "Right Shift", true}},
     0x40000, false},
    {"Keyboard Camera Orbit",
     {"On", "Off"},
     {"Exit On", "Exit Off"},
     kOrbitIn,
     {},
     Concat(kOrbitLocals, {{"Key Rotate Left", HYP_KEY, "Left Arrow", true},
                           {"Key Rotate Right", HYP_KEY, "Right Arrow", true},
                           {"Key Rotate Up", HYP_KEY, "Up Arrow", true},
                           {"Key Rotate Down", HYP_KEY, "Down Arrow", true},
                           {"Key Zoom In", HYP_KEY, "PREVIOUS", true},
                           {"Key Zoom Out", HYP_KEY, "NEXT", true}}),
     0x40000, true},
    {"Mouse Camera Orbit",
     {"On", "Off", "Resume"},
     {"Exit On", "Exit Off", "Exit Resume"},
     kOrbitIn,
     {},
     kOrbitLocals,
     0x40000, true},
    {"Joystick Camera Orbit",
     {"On", "Off"},
     {"Exit On", "Exit Off"},
     kOrbitIn,
     {},
     Concat(kOrbitLocals, {{"Joystick Number", HYP_INT, "0", true},
                           {"Zoom In Button", HYP_INT, "1", true},
                           {"Zoom Out Button", HYP_INT, "2", true},
                           {"Inverse Up / Down", HYP_BOOL, "FALSE", true},
                           {"Threshold", HYP_FLOAT, "0.1", true}}),
     0x40000, true},
};

void ExpectParams(const std::vector<HyParameterDeclaration>& actual, const std::vector<Param>& expected,
                  const char* kind) {
  SCOPED_TRACE(kind);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].name, expected[i].name) << "position " << i;
    EXPECT_EQ(actual[i].type, expected[i].type) << expected[i].name;
    EXPECT_EQ(actual[i].default_text, expected[i].text) << expected[i].name;
    EXPECT_EQ(actual[i].setting, expected[i].setting) << expected[i].name;
  }
}

using Prototypes = HostFixture;

TEST_F(Prototypes, DeclareTriggersParametersAndSettingsInOrder) {
  for (const ExpectedPrototype& e : kPrototypes) {
    SCOPED_TRACE(e.block);
    const HyBehaviorPrototype& p = PrototypeOf(e.block);
    EXPECT_EQ(p.GetName(), e.block);
    EXPECT_EQ(p.Inputs(), e.inputs);
    EXPECT_EQ(p.Outputs(), e.outputs);
    ExpectParams(p.InParameters(), e.in, "input parameters");
    ExpectParams(p.OutParameters(), e.out, "output parameters");
    ExpectParams(p.Locals(), e.locals, "locals and settings");
    EXPECT_EQ(p.GetFlags(), 1u);
    EXPECT_EQ(p.GetBehaviorFlags(), e.behaviorFlags);
    EXPECT_NE(p.GetFunction(), nullptr);
    EXPECT_EQ(p.GetCallback() != nullptr, e.callback);
    EXPECT_EQ(p.GetCallbackMask(), e.callback ? 0xA04u : 0u);
    EXPECT_EQ(p.GetCallbackArgument(), nullptr);
  }
}

TEST_F(Prototypes, EveryDefaultTextParses) {
  // An instance whose defaults did not parse would be refused by the host.
  for (const ExpectedPrototype& e : kPrototypes) {
    SCOPED_TRACE(e.block);
    HyBehavior& b = Make(e.block, nullptr);
    for (const HyParameterSlot& slot : b.Locals()) {
      if (slot.IsSetting()) {
        EXPECT_TRUE(slot.HasValue()) << slot.Name();
      }
    }
  }
}

}  // namespace
