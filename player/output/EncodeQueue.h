// The run's pictures encoded on worker threads, so that the frame loop only
// draws, reads a frame back and hands it on. A job has a part that runs on any
// worker, alongside other jobs' (compressing a PNG, quantising a GIF frame),
// and an optional part that runs in the order the jobs were handed on, one at
// a time (appending a frame to the GIF). At most `depth` jobs wait or run at
// once: handing on one more waits for the oldest to finish, so a slow encoder
// slows the run down rather than filling memory with frames.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/output/Image.h"

// The CPUs this process may run on (its affinity mask), at least 1.
int UsableCpus();

class EncodeQueue {
 public:
  // Both return an empty string or the error line.
  using Work = std::function<std::string()>;

  EncodeQueue(int threads, std::size_t depth);
  ~EncodeQueue();  // waits for the jobs running; those not started are dropped
  EncodeQueue(const EncodeQueue&) = delete;
  EncodeQueue& operator=(const EncodeQueue&) = delete;

  // A picture buffer to read a frame into, handed to jobs by shared_ptr; it
  // comes back to be used again once the last job holding it is done.
  std::shared_ptr<RgbaImage> Buffer();
  // Hands a job on, first waiting while `depth` are pending. Returns the
  // first error of the jobs so far (in their order), if any: the job is then
  // dropped, and so are the ones after it.
  std::string Submit(Work parallel, Work inOrder = {});
  // Waits for every job; the first error, in the jobs' order, or an empty string.
  std::string Finish();

 private:
  struct Job {
    Work parallel, inOrder;
    bool started = false, done = false;
    std::string error;
  };
  void Serve();
  // With the lock held: runs the finished jobs' in-order parts, oldest first.
  void RetireInOrder(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable work_;  // a job to start, or stopping
  std::condition_variable room_;  // a job retired
  std::deque<Job> jobs_;          // pending, oldest first
  std::size_t depth_;
  bool retiring_ = false;  // a worker is running in-order parts
  bool stopping_ = false;
  std::string error_;       // the first error, in the jobs' order
  std::mutex spare_mutex_;  // apart: a buffer may come back while mutex_ is held
  std::vector<std::unique_ptr<RgbaImage>> spare_;
  std::vector<std::thread> threads_;
};
