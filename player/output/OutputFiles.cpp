#include "player/output/OutputFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "player/output/Temporaries.h"

namespace fs = std::filesystem;

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The file a chain of symbolic links ends at (the path itself when it is none).
fs::path FollowLinks(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::error_code ec;
    const fs::path link = fs::read_symlink(path, ec);
    if (ec) break;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path;
}

}  // namespace

std::string CannotWrite(const std::string& destination, int errorNumber) {
  return destination + ": cannot write (" + std::strerror(errorNumber) + ")";
}

bool NamesStandardOutput(const std::string& destination) {
  struct stat info {
  }, out{};
  return destination == "-" ||
         (::stat(destination.c_str(), &info) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 && SameFile(info, out));
}

FileIdentity IdentityOf(const std::string& path, int standardFd) {
  struct stat info {};
  if (path == "-" ? ::fstat(standardFd, &info) == 0 : ::stat(path.c_str(), &info) == 0)
    return {info.st_dev, info.st_ino, {}, S_ISCHR(info.st_mode)};
  return {0, 0, WhereLinksLead(path).string(), false};
}

fs::path WhereLinksLead(const std::string& path) {
  std::error_code ec;
  return fs::weakly_canonical(fs::absolute(FollowLinks(path), ec), ec);
}

OutputFile::~OutputFile() { Discard(); }

int OutputFile::Open(const std::string& destination, std::string& error) {
  destination_ = destination;
  struct stat info {};
  const bool found = ::stat(destination.c_str(), &info) == 0;
  if (found && S_ISDIR(info.st_mode)) {
    error = destination + ": is a directory";
    return -1;
  }
  // A loop of links leads nowhere: refused, the links left as they are.
  if (!found && errno == ELOOP) {
    error = CannotWrite(destination, ELOOP);
    return -1;
  }
  // Standard output, even a regular file (/dev/stdout redirected), is written as it stands.
  if (NamesStandardOutput(destination)) {
    fd_ = ::dup(STDOUT_FILENO);
    if (fd_ < 0) error = CannotWrite(destination, errno);
    return fd_;
  }
  const fs::path target = FollowLinks(destination);
  struct stat atTarget {};
  const bool exists = ::stat(destination.c_str(), &info) == 0;
  // A stream, or a name that leads elsewhere than its links say (such as /proc/self/fd/N): in place.
  if (exists && (!S_ISREG(info.st_mode) || ::stat(target.c_str(), &atTarget) != 0 || !SameFile(info, atTarget))) {
    fd_ = ::open(destination.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (S_ISREG(info.st_mode) ? O_TRUNC : 0));
    if (fd_ < 0) error = CannotWrite(destination, errno);
    return fd_;
  }
  // What a run that was killed left here goes first (once per directory).
  static std::vector<fs::path> swept;
  if (std::find(swept.begin(), swept.end(), target.parent_path()) == swept.end()) {
    RemoveStaleTemporaries(target.parent_path());
    swept.push_back(target.parent_path());
  }
  std::string temporary = TemporaryPattern(target);
  fd_ = ::mkostemps(temporary.data(), kTemporarySuffixLength, O_CLOEXEC);
  if (fd_ < 0) {
    error = CannotWrite(destination, errno);
    return fd_;
  }
  // mkstemp makes the file private; give it the mode of the file it replaces, or of any new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, exists ? info.st_mode & 07777 : 0666 & ~mask);
  target_ = target.string();
  temporary_ = std::move(temporary);
  return fd_;
}

bool OutputFile::Close(std::string& error) {
  if (fd_ < 0) return true;
  const bool synced = temporary_.empty() || ::fsync(fd_) == 0;
  const int syncError = errno;
  const bool closed = ::close(fd_) == 0;
  const int closeError = errno;
  fd_ = -1;
  if (synced && closed) return true;
  error = CannotWrite(destination_, synced ? closeError : syncError);
  return false;
}

bool OutputFile::Commit(std::string& error) {
  if (!Close(error)) {
    Discard();
    return false;
  }
  if (temporary_.empty()) return true;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = CannotWrite(destination_, errno);
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void OutputFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
}

int OutputFiles::Add(const std::string& destination, std::string& error) {
  const OutputFile* file = AddFile(destination, error);
  return file ? file->Descriptor() : -1;
}

OutputFile* OutputFiles::AddFile(const std::string& destination, std::string& error) {
  auto file = std::make_unique<OutputFile>();
  if (file->Open(destination, error) < 0) return nullptr;
  return files_.emplace_back(std::move(file)).get();
}

bool OutputFiles::Close(int fd, std::string& error) {
  // The last added is the one closed, as a run writes its pictures one by one.
  for (auto file = files_.rbegin(); file != files_.rend(); ++file)
    if ((*file)->Descriptor() == fd) return (*file)->Close(error);
  return true;
}

bool OutputFiles::Commit(std::string& error) {
  for (; committed_ < files_.size(); ++committed_) {
    if (!files_[committed_]->Commit(error)) {
      Discard();
      return false;
    }
  }
  return true;
}

void OutputFiles::Discard() {
  for (; committed_ < files_.size(); ++committed_) files_[committed_]->Discard();
}
