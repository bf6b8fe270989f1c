#include "cli/stop_deadline.h"

#include <utility>

namespace hm::cli {

StopDeadline::StopDeadline(const std::atomic<bool>& stop, std::function<void()> giveUp)
    : stop_(stop), giveUp_(std::move(giveUp))
{
    if (giveUp_)
        thread_ = std::thread([this] { Run(); });
}

StopDeadline::~StopDeadline()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void StopDeadline::Run()
{
    std::unique_lock lock(mutex_);
    // A signal handler can't wake a thread: the flag is looked at now
    // and then, which costs nothing to speak of.
    while (!done_ && !stop_.load())
        changed_.wait_for(lock, std::chrono::milliseconds(10));
    if (done_ || changed_.wait_for(lock, kStopGrace, [this] { return done_; }))
        return;
    lock.unlock();
    giveUp_();
}

} // namespace hm::cli
