// Calls from the host into a module's code (its exports, init and exit, a
// creation function, a block function or callback). An exception must not
// unwind through the host's loader or frame loop: it is caught where the host
// makes the call.
#pragma once

#include <exception>

// Runs run. When it throws, hands what the exception said to caught (a
// std::exception's what(), else "not a std::exception") and returns false.
template <class Run, class Caught>
bool RanWithoutException(Run&& run, Caught&& caught) {
  try {
    run();
    return true;
  } catch (const std::exception& e) {
    caught(e.what());
  } catch (...) {
    caught("not a std::exception");
  }
  return false;
}
