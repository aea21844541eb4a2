// Small pieces of JSON text written by hand, where the exact number text
// matters: floats in their shortest form that reads back to the same float.
// Each is appended to a text being built, so a trace line costs no string of
// its own per piece.
#pragma once

#include <string>
#include <string_view>

// The shortest decimal text that parses back to exactly this float; "null"
// for a value JSON cannot hold (infinity, NaN).
void AppendJsonFloat(std::string& out, float value);
// A JSON string literal with the text escaped.
void AppendJsonString(std::string& out, std::string_view text);
// The integer in decimal.
void AppendJsonInt(std::string& out, long long value);

// The same pieces as texts of their own.
std::string JsonFloat(float value);
std::string JsonString(std::string_view text);
