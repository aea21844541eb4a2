// Output files that appear whole or not at all: each is written under a
// temporary name beside its destination and renamed into place only when the
// whole run has succeeded. Whatever is not committed is removed.
#pragma once

#include <string>
#include <vector>

class OutputFiles {
 public:
  OutputFiles() = default;
  ~OutputFiles();  // removes every temporary file that was not committed
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Reserves a destination and returns the temporary path to write instead.
  // The temporary file is created empty at once, so an unwritable place is
  // found before any work is done; on failure returns an empty string and
  // sets error to one line naming the destination and the problem.
  std::string Add(const std::string& destination, std::string& error);

  // Renames every temporary file onto its destination, in the order added.
  // On failure sets error, removes the temporaries that remain and returns false.
  bool Commit(std::string& error);
  // Removes every temporary file that was not committed.
  void Discard();

  const std::vector<std::string>& Destinations() const { return destinations_; }

 private:
  std::vector<std::string> destinations_;
  std::vector<std::string> temporaries_;
  std::size_t committed_ = 0;
};
