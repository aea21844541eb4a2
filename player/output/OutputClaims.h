// The one check that a command's outputs leave its input alone and do not
// share a file: each output claims the file its name leads to (told by what
// the name leads to, not by its text), and one that the scene or another
// output holds already is refused before anything is written. Terminals and
// /dev/null may be shared.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "player/output/OutputFiles.h"

class PngFrames;

class OutputClaims {
 public:
  // scene: the file the command reads ("-": standard input); what: how a
  // message names it ("the scene being played").
  OutputClaims(const std::string& scene, std::string what);

  // Claims path for option; false with error set to one line.
  bool Claim(const std::string& option, const std::string& path, std::string& error);
  // The pictures' names: none may be the scene or an output claimed so far.
  bool ClaimPictures(const std::string& option, const PngFrames& pictures, std::string& error);

 private:
  std::string scene_, what_;
  std::vector<std::pair<std::string, FileIdentity>> taken_;  // the scene first
  std::vector<std::string> paths_;                           // as given, in the order of taken_
};
