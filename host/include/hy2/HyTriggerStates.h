// The on/off states of a block instance's triggers, kept inside the instance
// (a block reads and sets them through HyBehavior).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "hy2/HyApi.h"

// The on/off states of a list of triggers, by position. The first 64 sit in
// one word inside the block instance, so the frame loop and a block's
// IsInputActive read them without following a pointer; a longer list keeps
// the rest in words of its own.
class HY_API HyTriggerStates {
 public:
  bool Get(std::size_t index) const { return (Word(index) >> (index % 64)) & 1u; }
  void Set(std::size_t index, bool on) {
    std::uint64_t& word = index < 64 ? first_ : more_[index / 64 - 1];
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    word = on ? word | bit : word & ~bit;
  }
  bool Any() const { return first_ != 0 || (more_ && AnyBeyondFirst()); }
  // Room for count triggers; those added start off.
  void Resize(std::size_t count);
  // Removes the trigger at index of count: the later ones move down by one.
  void Erase(std::size_t index, std::size_t count);
  void Clear();

 private:
  friend struct HyAbiLayout;  // pins this layout (host/src/HyAbiLayout.cpp)
  std::uint64_t Word(std::size_t index) const { return index < 64 ? first_ : more_[index / 64 - 1]; }
  bool AnyBeyondFirst() const;

  std::uint64_t first_ = 0;
  std::unique_ptr<std::uint64_t[]> more_;  // words for triggers 64 and on; null without
  std::uint32_t more_words_ = 0;
};
