#include "player/StopSignals.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t atOnce = 0;

// The line a run stopped before its first frame ends with, one per signal.
const char* StoppedLine(int signalNumber) {
  switch (signalNumber) {
    case SIGINT: return "hyplay: SIGINT: stopped before the first frame; no output written\n";
    case SIGTERM: return "hyplay: SIGTERM: stopped before the first frame; no output written\n";
    case SIGHUP: return "hyplay: SIGHUP: stopped before the first frame; no output written\n";
  }
  return "hyplay: stopped before the first frame; no output written\n";
}

extern "C" void RecordStopSignal(int signalNumber) {
  stopSignal = signalNumber;
  if (!atOnce) return;
  // Only what a handler may call: the line, then the end.
  const char* line = StoppedLine(signalNumber);
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, std::strlen(line));
  ::_exit(128 + signalNumber);
}

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = RecordStopSignal;
  // Without SA_RESTART: a read or an open that waits (a FIFO with no other end,
  // standard input from a silent pipe) returns EINTR, so the run hears the signal.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

void StopAtOnce(bool yes) { atOnce = yes ? 1 : 0; }

int StopSignal() { return stopSignal; }

const char* StopSignalName(int signalNumber) {
  switch (signalNumber) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
  }
  return "a signal";
}
