// Small pieces of JSON text written by hand, where the exact number text
// matters: floats in their shortest form that reads back to the same float.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "hy2/LuMath.h"

// The shortest decimal text that parses back to exactly this float; "null"
// for a value JSON cannot hold (infinity, NaN).
std::string JsonFloat(float value);
// [a,b,...] with each value as JsonFloat.
std::string JsonFloats(std::initializer_list<float> values);
// [x,y,z] with each component as JsonFloat.
std::string JsonVector(const LuVector& v);
// A JSON string literal with the text escaped.
std::string JsonString(std::string_view text);
