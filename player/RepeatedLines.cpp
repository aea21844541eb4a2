/*
 * Merges consecutive equal lines into one counted write.
 */
#include "player/RepeatedLines.h"

void RepeatedLines::Add(const std::string& line) {
  if (count_ > 0 && line == held_) {
    ++count_;
    return;
  }
  Flush();
  held_ = line;
  count_ = 1;
}

void RepeatedLines::Flush() {
  if (count_ == 0) return;
  write_(count_ == 1 ? held_ : held_ + " (" + std::to_string(count_) + " times)");
  // held_ keeps its old text; only the zero count marks it written.
  count_ = 0;
}
