/*
 * Keeps the scene and each accepted output at matching indexes of two lists, and refuses a
 * newcomer that matches an entry.
 */
#include "player/output/OutputClaims.h"

#include <unistd.h>

#include "player/output/PngFrames.h"

OutputClaims::OutputClaims(const std::string& scene, std::string what) : scene_(scene), what_(std::move(what)) {
  // Index 0 is the scene, whose empty option name the messages never print.
  taken_.emplace_back("", IdentityOf(scene, STDIN_FILENO));
  paths_.push_back(scene);
}

bool OutputClaims::Claim(const std::string& option, const std::string& path, std::string& error) {
  // Here "-" means standard output, so it differs from a scene's "-" unless both descriptors share
  // a file.
  const FileIdentity identity = IdentityOf(path, STDOUT_FILENO);
  for (std::size_t i = 0; i < taken_.size(); ++i) {
    if (identity != taken_[i].second || identity.characterDevice) continue;
    error = path + ": " +
            (i == 0 ? option + " would overwrite " + what_ : "given to both " + taken_[i].first + " and " + option);
    return false;
  }
  taken_.emplace_back(option, identity);
  paths_.push_back(path);
  return true;
}

// Records nothing and sees only earlier claims, so it must follow the Claim calls.
bool OutputClaims::ClaimPictures(const std::string& option, const PngFrames& pictures, std::string& error) {
  for (std::size_t i = 0; i < taken_.size(); ++i) {
    if (pictures.FrameNamed(paths_[i]) < 0) continue;
    error = paths_[i] + ": " +
            (i == 0 ? option + " would overwrite " + what_ + " with a picture"
                    : "given to both " + taken_[i].first + " and " + option + "'s pictures");
    return false;
  }
  return true;
}
