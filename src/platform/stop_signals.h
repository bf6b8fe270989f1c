#pragma once

#include <atomic>

namespace hm {

// The requests to stop that reach a program from outside (Ctrl-C, SIGTERM
// and SIGHUP; on Windows Ctrl-C, Ctrl-Break and the console closing), turned
// into a flag that the work looks at between its steps, so that a stop never
// lands in the middle of one (a file moved aside and not yet removed). One at
// a time in a process.
class StopSignals {
public:
    // Catches the requests from now on.
    StopSignals();
    // Hands them back to their former handling.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Set once a request has come.
    static const std::atomic<bool>& Requested();
    // The first request's signal number (SIGINT for Ctrl-C); 0 before one came.
    static int Signal();
    // The exit status a shell shows for a process that the signal ended.
    static int ExitStatus() { return 128 + Signal(); }
    // After the work has stopped in order: the process ends as the signal
    // would have ended it, so that whoever started it sees why.
    void EndAsTheSignalWould();
};

} // namespace hm
