/*
 * Keeps one on/off bit per trigger, the first 64 in first_ and the rest in an array that Resize
 * reallocates only when its word count changes.
 */
#include "hy2/HyTriggerStates.h"

#include <algorithm>

void HyTriggerStates::Resize(std::size_t count) {
  // 64 triggers need no extra word, 65 to 128 need one.
  const std::uint32_t words = count > 64 ? static_cast<std::uint32_t>((count - 1) / 64) : 0;
  if (words != more_words_) {
    std::unique_ptr<std::uint64_t[]> more = words ? std::make_unique<std::uint64_t[]>(words) : nullptr;
    if (more_) std::copy_n(more_.get(), std::min(words, more_words_), more.get());
    more_ = std::move(more);
    more_words_ = words;
  }
  // Bits beyond the new count are cleared, so a trigger added later starts off.
  for (std::size_t i = count; i < 64 * (std::size_t{more_words_} + 1); ++i) Set(i, false);
}

void HyTriggerStates::Erase(std::size_t index, std::size_t count) {
  // Moves later states down one, keeping them aligned with their triggers' new indices.
  for (std::size_t i = index; i + 1 < count; ++i) Set(i, Get(i + 1));
  Resize(count > 0 ? count - 1 : 0);
}

void HyTriggerStates::Clear() {
  first_ = 0;
  std::fill_n(more_.get(), more_words_, 0);
}

bool HyTriggerStates::AnyBeyondFirst() const {
  return std::any_of(more_.get(), more_.get() + more_words_, [](std::uint64_t word) { return word != 0; });
}
