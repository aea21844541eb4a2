// Parameter types: every built-in type's text form, good and bad, enumerations,
// and what a block reads when a parameter has no value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "hy2/Hy2.h"
#include "HyParameterSlotHost.h"
#include "HyParameterHost.h"
#include "HyLog.h"
#include "HyHostScene.h"
#include "HyBehaviorHost.h"

namespace {

constexpr float kDegree = 3.14159265358979f / 180.0f;

struct GoodText {
  HyGUID type;
  const char* text;
  HyValue expected;
};

HyValue F(float f, HyValueKind kind = HyValueKind::Float) {
  HyValue v;
  v.kind = kind;
  v.f = f;
  return v;
}
HyValue I(int i, HyValueKind kind) {
  HyValue v;
  v.kind = kind;
  v.i = i;
  return v;
}
HyValue V(float x, float y, float z) {
  HyValue v;
  v.kind = HyValueKind::Vector;
  v.v = {x, y, z};
  return v;
}
HyValue C(float r, float g, float b, float a) {
  HyValue v;
  v.kind = HyValueKind::Color;
  v.c = {r, g, b, a};
  return v;
}

void ExpectSameValue(const HyValue& expected, const HyValue& got, const char* text) {
  SCOPED_TRACE(text);
  ASSERT_EQ(expected.kind, got.kind);
  switch (expected.kind) {
    case HyValueKind::Float:
    case HyValueKind::Angle:
    case HyValueKind::Percentage: EXPECT_FLOAT_EQ(expected.f, got.f); break;
    case HyValueKind::Vector: EXPECT_EQ(expected.v, got.v); break;
    case HyValueKind::Color:
      EXPECT_FLOAT_EQ(expected.c.r, got.c.r);
      EXPECT_FLOAT_EQ(expected.c.g, got.c.g);
      EXPECT_FLOAT_EQ(expected.c.b, got.c.b);
      EXPECT_FLOAT_EQ(expected.c.a, got.c.a);
      break;
    default: EXPECT_EQ(expected.i, got.i);
  }
}

TEST(ParameterText, GoodTextsParseAndPrintBack) {
  const GoodText cases[] = {
      {HYP_FLOAT, "0.1", F(0.1f)},
      {HYP_FLOAT, " -40 ", F(-40.0f)},
      {HYP_FLOAT, "1e3", F(1000.0f)},
      {HYP_BOOL, "TRUE", I(1, HyValueKind::Bool)},
      {HYP_BOOL, "FALSE", I(0, HyValueKind::Bool)},
      {HYP_BOOL, "true", I(1, HyValueKind::Bool)},
      {HYP_INT, "100", I(100, HyValueKind::Int)},
      {HYP_INT, "-3", I(-3, HyValueKind::Int)},
      {HYP_ANGLE, "0:50", F(50 * kDegree, HyValueKind::Angle)},      // 0.8726646 rad
      {HYP_ANGLE, "0:-180", F(-180 * kDegree, HyValueKind::Angle)},  // -pi
      {HYP_ANGLE, "1:30", F(390 * kDegree, HyValueKind::Angle)},     // a turn and 30 degrees
      {HYP_PERCENTAGE, "20", F(0.2f, HyValueKind::Percentage)},
      {HYP_PERCENTAGE, "150", F(1.5f, HyValueKind::Percentage)},
      {HYP_COLOR, "255,0,0,0", C(1, 0, 0, 0)},
      {HYP_COLOR, "0,51,255", C(0, 0.2f, 1, 1)},  // no alpha: opaque
      {HYP_VECTOR, "1,2,3", V(1, 2, 3)},
      {HYP_VECTOR, "-0.5, 0, 1e2", V(-0.5f, 0, 100)},
      {HYP_KEY, "Left Arrow", I(203, HyValueKind::Key)},
      {HYP_KEY, "Right Arrow", I(205, HyValueKind::Key)},
      {HYP_KEY, "Up Arrow", I(200, HyValueKind::Key)},
      {HYP_KEY, "Down Arrow", I(208, HyValueKind::Key)},
      {HYP_KEY, "PREVIOUS", I(201, HyValueKind::Key)},
      {HYP_KEY, "NEXT", I(209, HyValueKind::Key)},
      {HYP_KEY, "Numpad -", I(0x4A, HyValueKind::Key)},
      {HYP_KEY, "Numpad +", I(0x4E, HyValueKind::Key)},
      {HYP_KEY, "Right Shift", I(0x36, HyValueKind::Key)},
      {HYP_KEY, "A", I(0x1E, HyValueKind::Key)},
      {HYP_KEY, "space", I(0x39, HyValueKind::Key)},
      {HYP_KEY, "F12", I(0x58, HyValueKind::Key)},
      {HYP_KEY, "57", I(57, HyValueKind::Key)},  // a bare scan code
  };
  HyParameterManager types;
  for (const GoodText& c : cases) {
    const HyParameterType* type = HyParameterHost::Find(types, c.type);
    ASSERT_NE(type, nullptr);
    HyValue value;
    std::string error;
    ASSERT_TRUE(HyParameterHost::Parse(types, *type, c.text, value, error)) << c.text << ": " << error;
    ExpectSameValue(c.expected, value, c.text);
    // The printed form parses back to the same value.
    HyValue again;
    ASSERT_TRUE(HyParameterHost::Parse(types, *type, HyParameterHost::Format(types, *type, value), again, error))
        << error;
    ExpectSameValue(value, again, c.text);
  }
}

TEST(ParameterText, BadTextsAreErrorsNamingTypeAndText) {
  const std::pair<HyGUID, const char*> cases[] = {
      {HYP_FLOAT, ""},      {HYP_FLOAT, "abc"},      {HYP_FLOAT, "1.0x"},      {HYP_FLOAT, "nan"},
      {HYP_FLOAT, "inf"},   {HYP_BOOL, "yes"},       {HYP_INT, "1.5"},         {HYP_INT, "99999999999"},
      {HYP_ANGLE, "50"},    {HYP_ANGLE, "0:"},       {HYP_ANGLE, "a:b"},       {HYP_PERCENTAGE, "20%"},
      {HYP_COLOR, "255,0"}, {HYP_COLOR, "256,0,0"},  {HYP_COLOR, "-1,0,0"},    {HYP_VECTOR, "1,2"},
      {HYP_VECTOR, "1,,3"}, {HYP_VECTOR, "1,2,3,4"}, {HYP_2DCURVE, "0,0;0,1"}, {HYP_2DCURVE, "0,0;1"},
      {HYP_KEY, "Hyper"},   {HYP_KEY, "300"},        {HYP_3DENTITY, "Nobody"},
  };
  HyParameterManager types;
  for (const auto& [guid, text] : cases) {
    const HyParameterType* type = HyParameterHost::Find(types, guid);
    ASSERT_NE(type, nullptr);
    HyValue value;
    std::string error;
    EXPECT_FALSE(HyParameterHost::Parse(types, *type, text, value, error)) << type->name << " \"" << text << "\"";
    EXPECT_NE(error.find(type->name), std::string::npos) << error;
    EXPECT_NE(error.find(std::string("\"") + text + "\""), std::string::npos) << error;
  }
}

TEST(ParameterText, ObjectsByNameWithTheirClass) {
  HyLog log;
  HyHostScene scene(&log);
  Hy3dEntity* box = scene.CreateEntity("Box");
  HyCamera* camera = scene.CreateCamera("Cam");
  HyParameterManager types;
  const HyObjectResolver resolve = [&](std::string_view name) { return scene.Find(name); };
  HyValue value;
  std::string error;
  ASSERT_TRUE(HyParameterHost::Parse(types, *HyParameterHost::Find(types, HYP_3DENTITY), "Box", value, error, resolve));
  EXPECT_EQ(value.object, box);
  ASSERT_TRUE(HyParameterHost::Parse(types, *HyParameterHost::Find(types, HYP_3DENTITY), "Cam", value, error,
                                     resolve));  // a camera is an entity
  EXPECT_EQ(value.object, camera);
  ASSERT_TRUE(HyParameterHost::Parse(types, *HyParameterHost::Find(types, HYP_CAMERA), "Cam", value, error, resolve));
  EXPECT_FALSE(HyParameterHost::Parse(types, *HyParameterHost::Find(types, HYP_CAMERA), "Box", value, error, resolve));
  EXPECT_NE(error.find("not a camera"), std::string::npos);
  ASSERT_TRUE(HyParameterHost::Parse(types, *HyParameterHost::Find(types, HYP_CAMERA), "", value, error,
                                     resolve));  // empty: no object
  EXPECT_EQ(value.object, nullptr);
}

TEST(Enumerations, RegisterReadByLabelOrNumberAndRemove) {
  HyParameterManager types;
  const HyGUID mode{0x1EE22148, 0x602C1CA1};
  ASSERT_EQ(types.RegisterNewEnum(mode, "Projection Mode", "Perspective=1,Orthographic=2"), 0);
  EXPECT_EQ(types.RegisterNewEnum(mode, "Projection Mode", "Perspective=1"), -1);  // taken
  const HyParameterType* type = HyParameterHost::Find(types, mode);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(HyParameterHost::FindByName(types, "Projection Mode"), type);
  HyValue value;
  std::string error;
  ASSERT_TRUE(HyParameterHost::Parse(types, *type, "Orthographic", value, error));
  EXPECT_EQ(value.i, 2);
  ASSERT_TRUE(HyParameterHost::Parse(types, *type, "1", value, error));
  EXPECT_EQ(value.i, 1);
  EXPECT_EQ(HyParameterHost::Format(types, *type, value), "Perspective");
  EXPECT_FALSE(HyParameterHost::Parse(types, *type, "3", value, error));  // not one of its values
  EXPECT_FALSE(HyParameterHost::Parse(types, *type, "Isometric", value, error));
  EXPECT_NE(error.find("Projection Mode"), std::string::npos);

  EXPECT_EQ(types.UnRegisterParameterType(mode), 0);
  EXPECT_EQ(HyParameterHost::Find(types, mode), nullptr);
  EXPECT_EQ(types.UnRegisterParameterType(mode), -1);
  EXPECT_EQ(types.UnRegisterParameterType(HYP_FLOAT), -1);  // built-ins stay
}

TEST(Enumerations, LabelsWithoutNumbersCountOn) {
  HyParameterManager types;
  ASSERT_EQ(types.RegisterNewEnum({1, 2}, "Mouse Button", "Left=0,Middle=2,Right=1"), 0);
  ASSERT_EQ(types.RegisterNewEnum({1, 3}, "Steps", "One=1,Two,Three"), 0);
  HyValue value;
  std::string error;
  ASSERT_TRUE(HyParameterHost::Parse(types, *HyParameterHost::Find(types, {1, 3}), "Three", value, error));
  EXPECT_EQ(value.i, 3);
  EXPECT_EQ(types.RegisterNewEnum({1, 4}, "Broken", "=1,B"), -1);
}

TEST(Curve, PassesThroughPointsWithoutOvershoot) {
  const Hy2dCurve line({{0, 0}, {1, 1}});
  EXPECT_FLOAT_EQ(line.GetY(0.25f), 0.25f);
  EXPECT_FLOAT_EQ(line.GetY(-1.0f), 0.0f);  // held at the ends
  EXPECT_FLOAT_EQ(line.GetY(2.0f), 1.0f);
  const Hy2dCurve ease({{0, 0}, {0.5f, 0.1f}, {0.6f, 0.9f}, {1, 1}});
  float previous = 0;
  for (int i = 0; i <= 100; ++i) {
    const float y = ease.GetY(static_cast<float>(i) / 100.0f);
    EXPECT_GE(y, previous - 1e-6f);  // monotone data stays monotone
    EXPECT_LE(y, 1.0f + 1e-6f);
    previous = y;
  }
  EXPECT_FLOAT_EQ(ease.GetY(0.5f), 0.1f);
  EXPECT_FLOAT_EQ(Hy2dCurve().GetY(0.3f), 0.0f);
}

// A prototype with one parameter of each situation: default text, none.
class ParameterValues : public ::testing::Test {
 protected:
  ParameterValues() {
    prototype.DeclareInput("In");
    prototype.DeclareInParameter("With Default", HYP_FLOAT, "2.5");
    prototype.DeclareInParameter("No Default", HYP_FLOAT);
    prototype.DeclareOutParameter("Result", HYP_FLOAT);
    prototype.DeclareLocalParameter(nullptr, HYP_VECTOR);
    prototype.DeclareSetting("Flag", HYP_BOOL);
  }
  HyParameterManager types;
  HyBehaviorPrototype prototype{"Probe"};
};

TEST_F(ParameterValues, FallbackStaysWithoutAValue) {
  const auto behavior_instance = HyBehaviorHost::Create(prototype, types, nullptr, 0x10000);
  HyBehavior& behavior = *behavior_instance;
  float value = -1.0f;
  EXPECT_EQ(behavior.GetInputParameterValue(0, &value), HY_OK);
  EXPECT_FLOAT_EQ(value, 2.5f);
  value = -1.0f;
  EXPECT_EQ(behavior.GetInputParameterValue(1, &value), HY_ERR_NOVALUE);
  EXPECT_FLOAT_EQ(value, -1.0f);  // the caller's fallback is untouched
  int flag = 7;
  EXPECT_EQ(behavior.GetLocalParameterValue(1, &flag), HY_ERR_NOVALUE);  // a setting without default
  EXPECT_EQ(flag, 7);
  LuVector local{9, 9, 9};
  EXPECT_EQ(behavior.GetLocalParameterValue(0, &local), HY_OK);  // locals start at zero
  EXPECT_EQ(local, LuVector{});
  EXPECT_EQ(behavior.GetInputParameterValue(5, &value), HY_ERR_INDEX);
}

TEST_F(ParameterValues, LinkedSourceGivesItsValue) {
  const auto producer_instance = HyBehaviorHost::Create(prototype, types, nullptr, 0x10000);
  HyBehavior& producer = *producer_instance;
  const auto consumer_instance = HyBehaviorHost::Create(prototype, types, nullptr, 0x10000);
  HyBehavior& consumer = *consumer_instance;
  ASSERT_EQ(HyBehaviorHost::LinkInParameter(consumer, 1, &HyBehaviorHost::OutParameters(producer)[0]), HY_OK);
  float value = -1.0f;
  EXPECT_EQ(consumer.GetInputParameterValue(1, &value), HY_ERR_NOVALUE);  // nothing written yet
  const float written = 4.0f;
  producer.SetOutputParameterValue(0, &written);
  EXPECT_EQ(consumer.GetInputParameterValue(1, &value), HY_OK);
  EXPECT_FLOAT_EQ(value, 4.0f);
  EXPECT_EQ(HyBehaviorHost::InParameterSource(consumer, 1), &HyBehaviorHost::OutParameters(producer)[0]);
  ASSERT_EQ(HyBehaviorHost::LinkInParameter(consumer, 1, nullptr), HY_OK);  // its own value again: none
  EXPECT_EQ(consumer.GetInputParameterValue(1, &value), HY_ERR_NOVALUE);
  EXPECT_EQ(HyBehaviorHost::InParameterSource(consumer, 1), nullptr);
  EXPECT_EQ(HyBehaviorHost::LinkInParameter(consumer, 2, &HyBehaviorHost::OutParameters(producer)[0]), HY_ERR_INDEX);

  // An input with a value of its own reads the source while linked, and its own value again after.
  ASSERT_EQ(HyBehaviorHost::LinkInParameter(consumer, 0, &HyBehaviorHost::OutParameters(producer)[0]), HY_OK);
  EXPECT_EQ(consumer.GetInputParameterValue(0, &value), HY_OK);
  EXPECT_FLOAT_EQ(value, 4.0f);
  ASSERT_EQ(HyBehaviorHost::LinkInParameter(consumer, 0, nullptr), HY_OK);
  EXPECT_EQ(consumer.GetInputParameterValue(0, &value), HY_OK);
  EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(ParameterValues, TriggersCanBeAddedAndDeleted) {
  const auto behavior_instance = HyBehaviorHost::Create(prototype, types, nullptr, 0x10000);
  HyBehavior& behavior = *behavior_instance;
  EXPECT_EQ(behavior.AddInput("Resume"), 1);
  EXPECT_EQ(behavior.GetInputCount(), 2);
  behavior.ActivateInput(1);
  EXPECT_TRUE(behavior.IsInputActive(1));
  EXPECT_EQ(behavior.DeleteInput(1), HY_OK);
  EXPECT_EQ(behavior.GetInputCount(), 1);
  EXPECT_EQ(behavior.DeleteInput(1), HY_ERR_INDEX);
  EXPECT_FALSE(behavior.IsInputActive(1));
  EXPECT_EQ(behavior.ActivateOutput(3), HY_ERR_INDEX);
}

// The first 64 trigger states live in one word, the rest in words of their
// own: states on either side of that edge keep their trigger when an earlier
// one is deleted, and a trigger added after a deletion starts off.
TEST_F(ParameterValues, TriggerStatesBeyondTheFirst64MoveWithTheirTriggers) {
  const auto behavior_instance = HyBehaviorHost::Create(prototype, types, nullptr, 0x10000);
  HyBehavior& behavior = *behavior_instance;
  while (behavior.GetInputCount() < 130) behavior.AddInput("More");
  for (int on : {0, 63, 64, 65, 129}) behavior.ActivateInput(on);
  ASSERT_EQ(behavior.DeleteInput(10), HY_OK);  // everything after it moves down by one
  std::vector<int> active;
  for (int i = 0; i < behavior.GetInputCount(); ++i)
    if (behavior.IsInputActive(i)) active.push_back(i);
  EXPECT_EQ(active, (std::vector<int>{0, 62, 63, 64, 128}));
  for (int i : active) behavior.ActivateInput(i, false);
  EXPECT_FALSE(HyBehaviorHost::AnyInputActive(behavior));
  behavior.ActivateInput(128);
  EXPECT_TRUE(HyBehaviorHost::AnyInputActive(behavior));  // seen in a word beyond the first
  ASSERT_EQ(behavior.DeleteInput(128), HY_OK);
  EXPECT_EQ(behavior.AddInput("Again"), 128);
  EXPECT_FALSE(behavior.IsInputActive(128));
  EXPECT_FALSE(HyBehaviorHost::AnyInputActive(behavior));
}

// Blocks read through the typed inline path; tools and C callers through void*.
// Both must give the same bytes for every kind, and a curve must read as the
// instance's own copy, which stays valid after the curve that was written is gone.
TEST(ParameterSlots, TypedAndUntypedReadsAgreeAndCurvesAreOwned) {
  HyParameterManager types;
  HyBehaviorPrototype prototype{"Probe"};
  prototype.DeclareInParameter("Speed", HYP_ANGLE, "0:90");
  prototype.DeclareInParameter("Tint", HYP_COLOR, "255,0,0,128");
  prototype.DeclareInParameter("Where", HYP_VECTOR, "1,2,3");
  prototype.DeclareLocalParameter("Ease", HYP_2DCURVE, "0,0;1,1");
  prototype.DeclareLocalParameter("Count", HYP_INT, "7");
  const auto behavior_instance = HyBehaviorHost::Create(prototype, types, nullptr, 0x10000);
  HyBehavior& behavior = *behavior_instance;

  float speed = 0, speedBytes = 0;
  LuColor tint, tintBytes;
  LuVector where, whereBytes;
  EXPECT_EQ(behavior.GetInputParameterValue(0, &speed), HY_OK);
  EXPECT_EQ(behavior.GetInputParameterValue(0, static_cast<void*>(&speedBytes)), HY_OK);
  EXPECT_EQ(behavior.GetInputParameterValue(1, &tint), HY_OK);
  EXPECT_EQ(behavior.GetInputParameterValue(1, static_cast<void*>(&tintBytes)), HY_OK);
  EXPECT_EQ(behavior.GetInputParameterValue(2, &where), HY_OK);
  EXPECT_EQ(behavior.GetInputParameterValue(2, static_cast<void*>(&whereBytes)), HY_OK);
  EXPECT_FLOAT_EQ(speed, 1.5707964f);
  EXPECT_EQ(speed, speedBytes);
  EXPECT_EQ(tint, tintBytes);
  EXPECT_FLOAT_EQ(tint.a, 128.0f / 255.0f);
  EXPECT_EQ(where, (LuVector{1, 2, 3}));
  EXPECT_EQ(where, whereBytes);

  const Hy2dCurve* ease = nullptr;
  ASSERT_EQ(behavior.GetLocalParameterValue(0, &ease), HY_OK);
  ASSERT_NE(ease, nullptr);
  EXPECT_FLOAT_EQ(ease->GetY(0.25f), 0.25f);
  {
    const Hy2dCurve steep({{0, 0}, {0.5f, 1}});
    const Hy2dCurve* written = &steep;
    EXPECT_EQ(behavior.SetLocalParameterValue(0, &written), HY_OK);
  }  // the written curve is gone; the instance kept a copy in the same place
  const Hy2dCurve* again = nullptr;
  ASSERT_EQ(behavior.GetLocalParameterValue(0, static_cast<void*>(&again)), HY_OK);
  EXPECT_EQ(again, ease);
  EXPECT_FLOAT_EQ(again->GetY(0.25f), 0.5f);
  EXPECT_EQ(HyParameterSlotHost::Value(HyBehaviorHost::Locals(behavior)[0]).curve, Hy2dCurve({{0, 0}, {0.5f, 1}}));

  const int eight = 8;
  EXPECT_EQ(behavior.SetLocalParameterValue(1, &eight), HY_OK);
  int count = 0;
  EXPECT_EQ(behavior.GetLocalParameterValue(1, &count), HY_OK);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(behavior.GetLocalParameterValue(-1, &count), HY_ERR_INDEX);
  EXPECT_EQ(behavior.SetLocalParameterValue(2, &eight), HY_ERR_INDEX);
}

// A typed place of another size than the parameter's kind: a read fills only
// what fits and keeps the rest, a write stores only the bytes it has, and a
// curve takes nothing that is not a pointer. Nothing beside the place changes.
TEST(ParameterSlots, PlacesOfAnotherSizeNeitherOverrunNorOverRead) {
  HyParameterManager types;
  HyBehaviorPrototype prototype{"Probe"};
  prototype.DeclareInParameter("Where", HYP_VECTOR, "1,2,3");
  prototype.DeclareLocalParameter("Count", HYP_INT, "7");
  prototype.DeclareLocalParameter("Ease", HYP_2DCURVE, "0,0;1,1");
  const auto behavior_instance = HyBehaviorHost::Create(prototype, types, nullptr, 0x10000);
  HyBehavior& behavior = *behavior_instance;

  struct Guarded {
    float value = -1.0f;
    float after[3] = {9, 9, 9};
  } narrow;
  ASSERT_EQ(behavior.GetInputParameterValue(0, &narrow.value), HY_OK);  // a vector into a float
  EXPECT_FLOAT_EQ(narrow.value, 1.0f);
  EXPECT_FLOAT_EQ(narrow.after[0], 9.0f);
  EXPECT_FLOAT_EQ(narrow.after[2], 9.0f);

  LuVector wide{5, 6, 7};
  ASSERT_EQ(behavior.GetLocalParameterValue(0, &wide), HY_OK);  // an int into a vector
  int seven = 0;
  std::memcpy(&seven, &wide.x, sizeof seven);
  EXPECT_EQ(seven, 7);
  EXPECT_FLOAT_EQ(wide.y, 6.0f);
  EXPECT_FLOAT_EQ(wide.z, 7.0f);

  const char one = 1;
  ASSERT_EQ(behavior.SetLocalParameterValue(0, &one), HY_OK);  // one byte into an int
  int count = 0;
  ASSERT_EQ(behavior.GetLocalParameterValue(0, &count), HY_OK);
  EXPECT_EQ(count, 1);  // the low byte was written (a little-endian host), the others were 0

  const float notACurve = 0.5f;
  ASSERT_EQ(behavior.SetLocalParameterValue(1, &notACurve), HY_OK);
  const Hy2dCurve* ease = nullptr;
  ASSERT_EQ(behavior.GetLocalParameterValue(1, &ease), HY_OK);
  EXPECT_FLOAT_EQ(ease->GetY(0.25f), 0.25f);  // still the default curve
}

TEST_F(ParameterValues, LinkedSourceOfAnotherKindGivesNoValue) {
  HyBehaviorPrototype other{"Other"};
  other.DeclareOutParameter("Where", HYP_VECTOR, "1,2,3");
  const auto producer_instance = HyBehaviorHost::Create(other, types, nullptr, 0x10000);
  HyBehavior& producer = *producer_instance;
  const auto consumer_instance = HyBehaviorHost::Create(prototype, types, nullptr, 0x10000);
  HyBehavior& consumer = *consumer_instance;
  ASSERT_EQ(HyBehaviorHost::LinkInParameter(consumer, 0, &HyBehaviorHost::OutParameters(producer)[0]), HY_OK);
  float value = -1.0f;
  EXPECT_EQ(consumer.GetInputParameterValue(0, &value), HY_ERR_NOVALUE);
  EXPECT_EQ(consumer.GetInputParameterValue(0, static_cast<void*>(&value)), HY_ERR_NOVALUE);
  EXPECT_FLOAT_EQ(value, -1.0f);
}

TEST(LuMath, PackingNormalisingAndFilling) {
  EXPECT_EQ(RGBAFTOCOLOR({1, 0, 0, 1}), 0xFFFF0000u);
  EXPECT_EQ(RGBAFTOCOLOR({0.2f, 0, 0, 1}), 0xFF330000u);     // 0.2 * 255 = 51 = 0x33
  EXPECT_EQ(RGBAFTOCOLOR({2, -1, NAN, 0.5f}), 0x80FF0000u);  // clamped; NaN packs as 0
  LuVector v{3, 0, 4};
  Normalize(v);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  LuVector zero;
  Normalize(zero);
  EXPECT_EQ(zero, LuVector{});  // no direction: left as it is, not NaN
  std::uint32_t out[6] = {};
  const std::uint32_t color = 0xAABBCCDD;
  LuFillStructure(3, out, 8, 4, &color);  // every other slot
  EXPECT_EQ(out[0], color);
  EXPECT_EQ(out[1], 0u);
  EXPECT_EQ(out[4], color);
}

void ExpectNear(const LuVector& got, const LuVector& want) {
  EXPECT_NEAR(got.x, want.x, 1e-6f);
  EXPECT_NEAR(got.y, want.y, 1e-6f);
  EXPECT_NEAR(got.z, want.z, 1e-6f);
}

// Rotations in the host's left-handed frames: each row turns a vector about an
// axis, and the entity turned by the same quaternion looks the same way.
TEST(LuMath, AxisAngleRotationsTurnAsTheFrameIs) {
  constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
  struct Case {
    LuVector axis;
    float angle;
    LuVector from, to;
  } const cases[] = {
      {axisY, kQuarter, axisZ, axisX},           // a turn to the right
      {axisY * 5.0f, -kQuarter, axisZ, -axisX},  // any axis length; a turn to the left
      {axisX, kQuarter, axisZ, -axisY},          // a nod down
      {axisZ, kQuarter, axisX, axisY},           // a roll
      {axis0, kQuarter, axisZ, axisZ},           // no axis: no rotation
      {axisY, std::numeric_limits<float>::quiet_NaN(), axisZ, axisZ},
  };
  HyLog log;
  for (const Case& c : cases) {
    const HyQuat q = LuQuatFromAxisAngle(c.axis, c.angle);
    ExpectNear(LuRotate(q, c.from), c.to);
    if (c.from == axisZ) {
      Hy3dEntity entity("e", &log);
      ASSERT_EQ(entity.SetRotation(q), HY_OK);
      LuVector direction;
      entity.GetAxes(&direction, nullptr, nullptr);
      ExpectNear(direction, c.to);
    }
  }
}

// The product turns by the right factor first, then the left one.
TEST(LuMath, QuaternionProductComposesRightToLeft) {
  constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
  const HyQuat yaw = LuQuatFromAxisAngle(axisY, kQuarter);   // +Z to +X
  const HyQuat roll = LuQuatFromAxisAngle(axisZ, kQuarter);  // +X to +Y
  ExpectNear(LuRotate(roll * yaw, axisZ), axisY);            // yaw, then roll
  ExpectNear(LuRotate(yaw * roll, axisZ), axisX);            // roll leaves +Z, then yaw
  const HyQuat identity;
  ExpectNear(LuRotate(identity * yaw, axisX), LuRotate(yaw, axisX));
  const HyQuat half = LuQuatFromAxisAngle(axisY, kQuarter / 2.0f);
  ExpectNear(LuRotate(half * half, axisZ), axisX);  // two eighths make a quarter
}

}  // namespace
