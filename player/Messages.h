// The text of hyplay's messages: each is one line, whatever text it quotes.
#pragma once

#include <string>
#include <string_view>

// The text with its control characters written as escapes (\n, \t, \x1B), so
// a message quoting an author's text stays on one line.
std::string OneLine(std::string_view text);
