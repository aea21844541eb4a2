// A test's way to run out of memory at a chosen point of our own code: with
// HYPLAY_TEST_FAIL_ALLOCATIONS=POINT in the environment, every allocation
// through operator new fails from that point on (hyplay's operator new asks
// AllocationsFail()), so the way out of a run that has no memory left (one
// line, exit 1, no temporary left) is tested. The points: "parse" (the
// scene's document half built), "scene" (the scene parsed, not yet built) and
// "frame" (the first frame run).
#pragma once

#include <string_view>

void AllocationFaultPoint(std::string_view point);
bool AllocationsFail() noexcept;
