// A series sampled once a frame, kept within a fixed size however long the
// run: every value while there are at most kKept, then every second one, then
// every fourth, and so on (the stride doubles each time the kept values would
// exceed kKept). The first and the last value are always exact.
#pragma once

#include <cstddef>
#include <vector>

template <typename T>
class ThinnedSeries {
 public:
  // 2,048 values: a path of a run of 40 s at 50 frames a second is kept whole.
  static constexpr std::size_t kKept = 2048;

  void Add(const T& value) {
    if (count_ % stride_ == 0) {
      if (kept_.size() == kKept) Halve();
      if (count_ % stride_ == 0) kept_.push_back(value);
    }
    ++count_;
    last_ = value;
  }
  bool Empty() const { return count_ == 0; }
  // The values kept, the first value's first: the value of frame k * Stride() at k.
  const std::vector<T>& Kept() const { return kept_; }
  std::size_t Stride() const { return stride_; }
  const T& Last() const { return last_; }

 private:
  void Halve() {
    std::size_t j = 0;
    for (std::size_t i = 0; i < kept_.size(); i += 2) kept_[j++] = kept_[i];
    kept_.resize(j);
    stride_ *= 2;
  }

  std::vector<T> kept_;
  std::size_t stride_ = 1;
  std::size_t count_ = 0;
  T last_{};
};
