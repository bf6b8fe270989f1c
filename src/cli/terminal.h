#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace hm {

class ScanProgress;

namespace cli {

// Standard error: the program's lines, and on a terminal the live
// "Reading..." line, redrawn about ten times a second, which each line
// clears before it is written.
class Terminal {
public:
    // showProgress: err is a terminal, where the live line is drawn.
    Terminal(std::FILE* err, bool showProgress) : err_(err), showProgress_(showProgress) {}
    ~Terminal();

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // A line, clearing the progress line first.
    void Say(std::string line);
    // A line of the program's own: "hollowmere-scan: message".
    void Complain(std::string_view message);

    // Draws the live line of progress until StopProgress, when err is a
    // terminal.
    void ShowProgress(const ScanProgress& progress);
    // Ends the live line and clears it.
    void StopProgress();

private:
    void DrawProgress(const ScanProgress& progress);

    std::FILE* err_;
    bool showProgress_;
    std::mutex errLock_;
    std::atomic<bool> lineShown_{false};
    std::mutex stopLock_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread progress_;
};

} // namespace cli
} // namespace hm
