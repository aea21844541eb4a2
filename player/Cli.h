// The hyplay command line: `hyplay run SCENE ...`, `hyplay graph SCENE ...` and `hyplay blocks ...`.
#pragma once

#include <ostream>

// Parses the arguments and runs the command; returns the exit status.
int HyplayMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
