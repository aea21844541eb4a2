// Texts the parameter fuzzers found mishandled: each now parses to a finite
// value whose text form reads back, or is refused with an error.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "hy2/Hy2.h"
#include "HyParameterHost.h"

namespace {

const HyParameterType& TypeOf(const HyParameterManager& types, HyGUID guid) {
  const HyParameterType* type = HyParameterHost::Find(types, guid);
  EXPECT_NE(type, nullptr);
  return *type;
}

struct RefusedText {
  HyGUID type;
  const char* text;
  const char* was;  // what the parser did before
};

TEST(RegressionParameterText, TextsThatMustBeRefused) {
  const RefusedText cases[] = {
      // from_chars wrote the leading "0" before the whole text failed as a number.
      {HYP_KEY, "0,0;0.5,0.8;11", "read as scan code 0"},
      {HYP_KEY, "00", "read as scan code 0, whose text \"0\" reads back as the key \"0\" (0x0B)"},
      {HYP_KEY, "256", "out of 1..255"},
      // 6.7e42 percent is a finite double whose fraction 6.7e40 is beyond a float.
      {HYP_PERCENTAGE, "6666666666666666666666666666666666666666666", "read as infinity"},
      // 1e50 degrees is 1.7e48 radians, beyond a float.
      {HYP_ANGLE, "0:1e50", "read as infinity"},
  };
  HyParameterManager types;
  for (const RefusedText& c : cases) {
    SCOPED_TRACE(c.text);
    const HyParameterType& type = TypeOf(types, c.type);
    HyValue value;
    std::string error;
    EXPECT_FALSE(HyParameterHost::Parse(types, type, c.text, value, error)) << "was: " << c.was;
    EXPECT_NE(error.find(c.text), std::string::npos) << error;
    EXPECT_NE(error.find(type.name), std::string::npos) << error;
  }
}

TEST(RegressionParameterText, DigitTextsReadAsTheirKeys) {
  // "0" to "9" are key names (0x0B, 0x02..0x0A), never scan codes.
  HyParameterManager types;
  HyValue value;
  std::string error;
  ASSERT_TRUE(HyParameterHost::Parse(types, TypeOf(types, HYP_KEY), "0", value, error)) << error;
  EXPECT_EQ(value.i, 0x0B);
  ASSERT_TRUE(HyParameterHost::Parse(types, TypeOf(types, HYP_KEY), "1", value, error)) << error;
  EXPECT_EQ(value.i, 0x02);
}

struct RoundTrip {
  HyGUID type;
  const char* text;
  double expected;  // the value read, in the type's own unit (radians, fraction)
};

TEST(RegressionParameterText, ValuesNearTheFloatLimitPrintAndReadBack) {
  constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
  const RoundTrip cases[] = {
      // 4.4e39 degrees = 7.8e37 radians fits a float; its degrees did not, and printed as "0:inf".
      {HYP_ANGLE, "0:4444444444444444444444444444444444444444", 4.444444444444444e39 * kRadiansPerDegree},
      // 2e30 degrees: its 5.6e27 whole turns overflowed the int of the text form.
      {HYP_ANGLE, "0:2e30", 2e30 * kRadiansPerDegree},
      // 2.2e40 percent = 2.2e38 fits a float; its percent did not, and printed as "inf".
      {HYP_PERCENTAGE, "22222222221e30", 2.2222222221e40 / 100.0},
      {HYP_ANGLE, "-3:-20", -1100 * kRadiansPerDegree},  // an ordinary angle still prints as turns
  };
  HyParameterManager types;
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.text);
    const HyParameterType& type = TypeOf(types, c.type);
    HyValue value, again;
    std::string error;
    ASSERT_TRUE(HyParameterHost::Parse(types, type, c.text, value, error)) << error;
    EXPECT_FLOAT_EQ(value.f, static_cast<float>(c.expected));
    const std::string text = HyParameterHost::Format(types, type, value);
    ASSERT_TRUE(HyParameterHost::Parse(types, type, text, again, error)) << text << ": " << error;
    EXPECT_FLOAT_EQ(again.f, value.f) << text;
  }
}

TEST(RegressionParameterText, NonFiniteAnglesPrintWithoutOverflow) {
  // A block may write any float to an angle output; its text is traced.
  HyParameterManager types;
  const HyParameterType& angle = TypeOf(types, HYP_ANGLE);
  for (float f : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::max()}) {
    HyValue value;
    value.kind = HyValueKind::Angle;
    value.f = f;
    const std::string text = HyParameterHost::Format(types, angle, value);
    EXPECT_EQ(text.rfind("0:", 0), 0u) << text;  // no whole turns fit an int
  }
}

TEST(RegressionParameterText, CurveBetweenClosePointsOfFarValuesStaysBetweenThem) {
  // The slope from 8.3e11 at x 0.4 to 8.1e37 at x 0.5 is 8.1e38, beyond a
  // float: y(0.45) was -infinity. Monotone interpolation keeps it between.
  HyParameterManager types;
  HyValue value;
  std::string error;
  ASSERT_TRUE(HyParameterHost::Parse(types, TypeOf(types, HYP_2DCURVE),
                                     "0,111111111111112;.4,833366611111;.5,81111111111211111111111166833366611660",
                                     value, error))
      << error;
  for (float x : {0.2f, 0.45f, 0.49f}) {
    SCOPED_TRACE(x);
    const float y = value.curve.GetY(x);
    ASSERT_TRUE(std::isfinite(y));
    // Both segments start or end at 8.3e11; the first reaches up to 1.1e14, the second to 8.1e37.
    EXPECT_GE(y, 833366611111.0f);
    EXPECT_LE(y, x < 0.4f ? 111111111111112.0f : 81111111111211111111111166833366611660.0f);
  }
  // A two-point line across the whole float range: its rise overflowed a float.
  ASSERT_TRUE(HyParameterHost::Parse(types, TypeOf(types, HYP_2DCURVE), "0,-3e38;1,3e38", value, error)) << error;
  EXPECT_FLOAT_EQ(value.curve.GetY(0.5f), 0.0f);  // halfway between -3e38 and 3e38
}

TEST(RegressionEnumLabels, LabelTextsThatMustBeRefused) {
  const char* const cases[] = {
      "a=2147483647,b",  // b would be 2147483648: signed overflow
      "Low,High,Low",    // Low read back as 2, not 0
      "On,on",           // labels read ignoring case: one label for two values
  };
  for (const char* labels : cases) {
    HyParameterManager types;
    EXPECT_EQ(types.RegisterNewEnum({7, 7}, "Levels", labels), -1) << labels;
    EXPECT_EQ(HyParameterHost::Find(types, {7, 7}), nullptr) << labels;
  }
  HyParameterManager types;
  ASSERT_EQ(types.RegisterNewEnum({7, 7}, "Levels", "a=2147483647,b=-2147483648"), 0);
  EXPECT_EQ(HyParameterHost::Find(types, {7, 7})->labels.back().value, std::numeric_limits<int>::min());
}

}  // namespace
