#pragma once

#include "scan/stop_grace.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace hm::cli {

// Watches a scan for a stop: once one has come, the scan has kStopGrace to
// end, and then giveUp is called (from the watching thread). Without giveUp
// nothing is watched.
class StopDeadline {
public:
    StopDeadline(const std::atomic<bool>& stop, std::function<void()> giveUp);
    ~StopDeadline();

    StopDeadline(const StopDeadline&) = delete;
    StopDeadline& operator=(const StopDeadline&) = delete;

private:
    void Run();

    const std::atomic<bool>& stop_;
    std::function<void()> giveUp_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace hm::cli
