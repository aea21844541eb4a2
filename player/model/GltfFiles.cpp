/*
 * Gives the glTF loader its file callbacks: the existence test and writing stay tinygltf's own,
 * while path expansion and whole-file reading are replaced here. Access passes the object's
 * address as user data, which is how the static Expand reaches base_. The reader has no use for
 * that pointer and reports a failure by adding its reason to the loader's message.
 */
#include "player/model/GltfFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// err is written after the loader's "File read error : PATH : ".
bool ReadRegularFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void*) {
  const auto fail = [err](const std::string& problem) {
    if (err) *err += problem;
    return false;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat info {};
  const bool stated = ::fstat(fd, &info) == 0;
  // Saved at once, because the close below may overwrite errno.
  const int statError = errno;
  if (!stated || !S_ISREG(info.st_mode)) {
    ::close(fd);
    if (!stated) return fail(std::strerror(statError));
    return fail(S_ISDIR(info.st_mode) ? "is a directory, not a file" : "not a regular file");
  }
  out->resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < out->size()) {
    // A read may return fewer bytes than asked for, so the next one goes on from done.
    const ssize_t n = ::read(fd, out->data() + done, out->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int readError = n < 0 ? errno : 0;
      ::close(fd);
      return fail(readError ? std::strerror(readError) : "the file shrank while it was read");
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return true;
}

}  // namespace

GltfFiles::GltfFiles(const std::string& assetPath) {
  const std::size_t slash = assetPath.find_last_of('/');
  if (slash != std::string::npos) base_ = assetPath.substr(0, slash);
}

// The loader joins the directory and the uri with a "/": a uri of its own
// starting with "/" leaves two.
std::string GltfFiles::Expand(const std::string& joined, void* files) {
  const std::string& base = static_cast<GltfFiles*>(files)->base_;
  // With the base "a/b", "a/b//c.png" becomes "/c.png" and "a/b/c.png" stays as it is.
  if (!base.empty() && joined.size() > base.size() + 1 && joined.compare(0, base.size(), base) == 0 &&
      joined.compare(base.size(), 2, "//") == 0)
    return joined.substr(base.size() + 1);
  return joined;
}

tinygltf::FsCallbacks GltfFiles::Access() {
  return {&tinygltf::FileExists, &Expand, &ReadRegularFile, &tinygltf::WriteWholeFile, this};
}
