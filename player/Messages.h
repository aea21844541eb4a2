// The text of hyplay's messages: each is one line, whatever text it quotes.
#pragma once

#include <string>
#include <string_view>

// The text with its control characters written as escapes (\n, \t, \x1B), so
// a message quoting an author's text stays on one line.
std::string OneLine(std::string_view text);

// "hyplay: warning: SCENE: WARNING", one line: a scene that loads but may not
// do what was meant (hyplay run and hyplay graph both say so).
std::string SceneWarningLine(std::string_view scene, std::string_view warning);
