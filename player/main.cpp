// hyplay: the command-line player.
#include <iostream>

#include "player/Cli.h"

int main(int argc, char** argv) { return HyplayMain(argc, argv, std::cout, std::cerr); }
