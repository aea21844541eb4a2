/*
 * Worker threads take jobs from one deque and run their parallel parts side by side; the in-order
 * parts then run from the front, on whichever worker finds the oldest job done. mutex_ guards the
 * deque, the flags and the first error, and is released while a job's own code runs.
 */
#include "player/output/EncodeQueue.h"

#include <sched.h>

#include <algorithm>

int UsableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  // The call can fail where the kernel's CPU mask is larger than cpu_set_t; hardware_concurrency
  // may then give 0 for unknown, hence the 1.
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0)
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::max(1, CPU_COUNT(&cpus));
}

// A depth of 0 would keep Submit waiting forever.
EncodeQueue::EncodeQueue(int threads, std::size_t depth) : depth_(std::max<std::size_t>(depth, 1)) {
  for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { Serve(); });
}

EncodeQueue::~EncodeQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  jobs_.clear();  // their buffers come back while the spares are still here
}

std::shared_ptr<RgbaImage> EncodeQueue::Buffer() {
  std::unique_ptr<RgbaImage> image;
  {
    std::lock_guard lock(spare_mutex_);
    if (!spare_.empty()) {
      image = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!image) image = std::make_unique<RgbaImage>();
  return {image.release(), [this](RgbaImage* done) {
            std::lock_guard lock(spare_mutex_);
            spare_.emplace_back(done);
          }};
}

std::string EncodeQueue::Submit(Work parallel, Work inOrder) {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [this] { return jobs_.size() < depth_ || !error_.empty(); });
  if (!error_.empty()) return error_;
  Job& job = jobs_.emplace_back();
  job.parallel = std::move(parallel);
  job.inOrder = std::move(inOrder);
  lock.unlock();
  work_.notify_one();
  return {};
}

std::string EncodeQueue::Finish() {
  std::unique_lock lock(mutex_);
  // After an error no further job starts, so the deque may never empty: it is enough that no part
  // is still running.
  room_.wait(lock, [this] {
    return jobs_.empty() ||
           (!error_.empty() && !retiring_ &&
            std::none_of(jobs_.begin(), jobs_.end(), [](const Job& job) { return job.started && !job.done; }));
  });
  return error_;
}

void EncodeQueue::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto next = [this] {
      return std::find_if(jobs_.begin(), jobs_.end(), [](const Job& job) { return !job.started; });
    };
    work_.wait(lock, [&] { return stopping_ || (error_.empty() && next() != jobs_.end()); });
    if (stopping_) return;
    Job& job = *next();  // a deque keeps its elements in place as it grows at the back
    job.started = true;
    lock.unlock();
    std::string error = job.parallel();
    lock.lock();
    job.error = std::move(error);
    job.done = true;
    RetireInOrder(lock);
  }
}

void EncodeQueue::RetireInOrder(std::unique_lock<std::mutex>& lock) {
  // Both the flag and front().done are read under the lock, so no finished job is missed. If job 2
  // is done before job 1, it waits, and job 1's worker retires both.
  if (retiring_) return;  // the worker at it takes this job too
  retiring_ = true;
  while (!jobs_.empty() && jobs_.front().done && error_.empty() && !stopping_) {
    Job& job = jobs_.front();
    if (job.error.empty() && job.inOrder) {
      // The reference stays good while unlocked: Submit only adds at the back, and only the
      // retiring worker pops.
      lock.unlock();
      job.error = job.inOrder();
      lock.lock();
    }
    if (!job.error.empty()) {
      error_ = std::move(job.error);
      break;
    }
    jobs_.pop_front();
    room_.notify_all();
  }
  retiring_ = false;
  // Also reached after an error, when Finish waits for retiring_ to clear.
  room_.notify_all();
}
