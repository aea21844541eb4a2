// The queue the pictures are encoded on: jobs run at once on its workers,
// their in-order parts in the order handed on; no more than its depth wait at
// a time; the first error in that order stops the jobs after it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "player/output/EncodeQueue.h"

namespace {

TEST(EncodeQueue, InOrderPartsKeepTheOrderJobsCameIn) {
  EncodeQueue queue(4, 6);
  std::vector<int> order;  // written by the in-order parts alone, one at a time
  for (int job = 0; job < 40; ++job) {
    // Later jobs finish their parallel part first.
    const auto pause = std::chrono::microseconds((40 - job) % 7 * 300);
    ASSERT_EQ(queue.Submit(
                  [pause] {
                    std::this_thread::sleep_for(pause);
                    return std::string();
                  },
                  [&order, job] {
                    order.push_back(job);
                    return std::string();
                  }),
              "");
  }
  ASSERT_EQ(queue.Finish(), "");
  std::vector<int> expected(40);
  for (int i = 0; i < 40; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(order, expected);
}

TEST(EncodeQueue, HandingOnWaitsWhileDepthJobsArePending) {
  EncodeQueue queue(2, 3);
  std::atomic<int> pending = 0, most = 0;
  for (int job = 0; job < 30; ++job) {
    most = std::max(most.load(), ++pending);
    ASSERT_EQ(queue.Submit(
                  [] {
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                    return std::string();
                  },
                  [&pending] {
                    --pending;
                    return std::string();
                  }),
              "");
  }
  EXPECT_EQ(queue.Finish(), "");
  EXPECT_EQ(pending, 0);
  // One more than the depth: the count goes up before Submit waits for room.
  EXPECT_LE(most, 4);
}

TEST(EncodeQueue, TheFirstErrorInOrderStopsTheJobsAfterIt) {
  EncodeQueue queue(3, 4);
  std::atomic<int> appended = 0;
  std::string error;
  int handed = 0;
  for (int job = 0; job < 100 && error.empty(); ++job, ++handed) {
    error = queue.Submit(
        [job] {
          // Job 7 fails late, job 8 at once: job 7's error is the one reported.
          if (job == 7) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          return job == 7 ? std::string("seven failed") : job == 8 ? std::string("eight failed") : std::string();
        },
        [&appended] {
          ++appended;
          return std::string();
        });
  }
  EXPECT_EQ(queue.Finish(), "seven failed");
  EXPECT_EQ(appended, 7);  // jobs 0 to 6
  EXPECT_LT(handed, 100);  // handing on stopped at the error
  // An in-order part's error counts the same.
  EncodeQueue writing(2, 2);
  EXPECT_EQ(writing.Submit([] { return std::string(); }, [] { return std::string("disk full"); }), "");
  EXPECT_EQ(writing.Finish(), "disk full");
  EXPECT_EQ(writing.Submit([] { return std::string(); }), "disk full");
}

TEST(EncodeQueue, BuffersComeBackToBeUsedAgain) {
  EncodeQueue queue(1, 2);
  const RgbaImage* first = nullptr;
  {
    std::shared_ptr<RgbaImage> buffer = queue.Buffer();
    buffer->pixels.resize(64);
    first = buffer.get();
    ASSERT_EQ(queue.Submit([buffer] { return std::string(buffer->pixels.size() == 64 ? "" : "lost"); }), "");
  }
  ASSERT_EQ(queue.Finish(), "");
  EXPECT_EQ(queue.Buffer().get(), first);
  EXPECT_GE(UsableCpus(), 1);
}

}  // namespace
