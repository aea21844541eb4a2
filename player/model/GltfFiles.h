// The files a glTF asset names (its buffers and images), found and read for
// the loader: a uri is a path relative to the asset's directory unless it
// starts with "/" (then it is the path), never a shell word; a regular file is
// read whole, anything else refused with what it is (a directory, a device),
// so "." or /dev/zero is reported as such, not as memory run out or a missing file.
#pragma once

#include <string>

#include <tiny_gltf.h>

class GltfFiles {
 public:
  explicit GltfFiles(const std::string& assetPath);
  // The loader's file access; this object must outlive the loading.
  tinygltf::FsCallbacks Access();

 private:
  static std::string Expand(const std::string& joined, void* files);
  std::string base_;  // the asset's directory as the loader joins a uri to it
};
