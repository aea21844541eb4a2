/*
 * Hands each line to the sink before moving it into storage.
 */
#include "HyLog.h"

void HyLog::Error(std::string message) {
  if (sink_) sink_(message);
  lines_.push_back(std::move(message));
}
