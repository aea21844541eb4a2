// Output files that never destroy what their names point at and appear whole
// or not at all. A destination that exists and is not a regular file (a pipe,
// a terminal, a device, standard output as "-") is written in place, as a
// stream; a symbolic link is followed to its target. Any other destination is
// written under a hidden temporary name beside its target and renamed onto it
// only when the whole run has succeeded; whatever is not committed is removed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// "DESTINATION: cannot write (the system's reason)".
std::string CannotWrite(const std::string& destination, int errorNumber);

// The destination is this process's standard output: "-", or a name for the
// same file (/dev/stdout).
bool NamesStandardOutput(const std::string& destination);

// What a path names, so that two names for one file are told apart from two
// files: an existing file's device and inode, otherwise the path its links
// lead to. "-" names the standard descriptor given (0 for a scene, 1 for an output).
struct FileIdentity {
  unsigned long long device = 0, inode = 0;
  std::string path;
  bool characterDevice = false;  // a terminal or /dev/null: outputs may share it
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::string& path, int standardFd);
// The absolute path a name leads to, its links followed as far as they go.
std::filesystem::path WhereLinksLead(const std::string& path);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // Discard()
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the file to write for destination and returns its descriptor, which
  // this object owns; -1 with error set (one line naming the destination).
  int Open(const std::string& destination, std::string& error);
  // Closes the descriptor, syncing a temporary to disk first; false with error set.
  bool Close(std::string& error);
  // Closes, then renames the temporary onto its target; false with error set,
  // the temporary removed.
  bool Commit(std::string& error);
  // Closes and removes the temporary (a stream keeps what it was sent).
  void Discard();

  const std::string& Destination() const { return destination_; }
  int Descriptor() const { return fd_; }

 private:
  std::string destination_;  // as the user gave it
  std::string target_;       // the file renamed onto; empty for a stream
  std::string temporary_;    // empty for a stream, or once committed or removed
  int fd_ = -1;
};

// A run's outputs, committed together in the order added.
class OutputFiles {
 public:
  // Reserves destination and returns the descriptor to write, owned by this
  // object; -1 with error set. The file is opened at once, so an unwritable
  // place is found before any work is done.
  int Add(const std::string& destination, std::string& error);
  // The same, returning the file itself (null with error set): a worker
  // writing it closes it, while the run goes on adding others.
  OutputFile* AddFile(const std::string& destination, std::string& error);
  // Closes the output opened as fd (a run of many pictures keeps few open).
  bool Close(int fd, std::string& error);
  // Commits every output, in the order added. On failure sets error, removes
  // the temporaries that remain and returns false.
  bool Commit(std::string& error);
  // Removes every temporary file that was not committed.
  void Discard();

 private:
  std::vector<std::unique_ptr<OutputFile>> files_;
  std::size_t committed_ = 0;
};
