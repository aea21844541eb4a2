#include "player/StopSignals.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t at_once = 0;

// The line a run stopped before its first frame ends with, one per signal.
const char* StoppedLine(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "hyplay: SIGINT: stopped before the first frame; no output written\n";
    case SIGTERM: return "hyplay: SIGTERM: stopped before the first frame; no output written\n";
    case SIGHUP: return "hyplay: SIGHUP: stopped before the first frame; no output written\n";
  }
  return "hyplay: stopped before the first frame; no output written\n";
}

extern "C" void RecordStopSignal(int signal_number) {
  stop_signal = signal_number;
  if (!at_once) return;
  // Only what a handler may call: the line, then the end.
  const char* line = StoppedLine(signal_number);
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, std::strlen(line));
  ::_exit(128 + signal_number);
}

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

void StopAtOnce(bool yes) { at_once = yes ? 1 : 0; }

int StopSignal() { return stop_signal; }

const char* StopSignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
  }
  return "a signal";
}
