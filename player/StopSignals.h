// SIGINT, SIGTERM and SIGHUP stop a run: the handler only records the signal,
// and the run asks for it at the end of each step and each frame. A call that
// waits is interrupted (EINTR) rather than restarted, so loading the scene from
// a FIFO or a silent pipe stops too. The handler is reset when it runs, so a
// second signal ends the process at once (the temporaries it leaves are
// removed by the next run).
#pragma once

// Installs the handler for the three signals; a run does so before anything else.
void CatchStopSignals();
// While yes, a stop signal ends the process at once with its line (exit 128 +
// the signal): for the loading, which may take long (a model) and has made
// nothing to remove yet.
void StopAtOnce(bool yes);
// The signal that asked the run to stop, or 0.
int StopSignal();
// "SIGINT", "SIGTERM" or "SIGHUP".
const char* StopSignalName(int signalNumber);
