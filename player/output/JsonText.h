// Small pieces of JSON text written by hand, where the exact number text
// matters: floats in their shortest form that reads back to the same float.
// Each is appended to a text being built, so a trace line costs no string of
// its own per piece.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "hy2/LuMath.h"

// The shortest decimal text that parses back to exactly this float; "null"
// for a value JSON cannot hold (infinity, NaN).
void AppendJsonFloat(std::string& out, float value);
// [a,b,...] with each value as AppendJsonFloat.
void AppendJsonFloats(std::string& out, std::initializer_list<float> values);
// [x,y,z] with each component as AppendJsonFloat.
void AppendJsonVector(std::string& out, const LuVector& v);
// A JSON string literal with the text escaped.
void AppendJsonString(std::string& out, std::string_view text);
// The integer in decimal.
void AppendJsonInt(std::string& out, long long value);

// The same pieces as texts of their own.
std::string JsonFloat(float value);
std::string JsonString(std::string_view text);
