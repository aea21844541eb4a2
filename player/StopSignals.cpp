#include "player/StopSignals.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t stop_signal = 0;

extern "C" void RecordStopSignal(int signal_number) { stop_signal = signal_number; }

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = RecordStopSignal;
  // Without SA_RESTART: a read or an open that waits (a FIFO with no other end,
  // standard input from a silent pipe) returns EINTR, so the run hears the signal.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

int StopSignal() { return stop_signal; }

const char* StopSignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
  }
  return "a signal";
}
