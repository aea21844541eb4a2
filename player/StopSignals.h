// SIGINT, SIGTERM and SIGHUP stop a headless run at the end of the current
// frame: the handler only records the signal, and the frame loop asks for it.
// The handler is reset when it runs, so a second signal ends the process at
// once (the temporaries it leaves are removed by the next run).
#pragma once

// Installs the handler for the three signals.
void CatchStopSignals();
// The signal that asked the run to stop, or 0.
int StopSignal();
// "SIGINT", "SIGTERM" or "SIGHUP".
const char* StopSignalName(int signalNumber);
