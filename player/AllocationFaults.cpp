/*
 * Latches a process-wide failure flag when the point named in the environment is reached; nothing
 * here resets it.
 */
#include "player/AllocationFaults.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> failing{false};

}  // namespace

void AllocationFaultPoint(std::string_view point) {
  const char* asked = std::getenv("HYPLAY_TEST_FAIL_ALLOCATIONS");
  if (asked && point == asked) failing.store(true, std::memory_order_relaxed);
}

bool AllocationsFail() noexcept { return failing.load(std::memory_order_relaxed); }
