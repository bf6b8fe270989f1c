/*
 * Print appends to buffer_ under mutex_ and flushes there itself when the buffer is large or the
 * last flush is old. The flusher thread wakes when the buffer stops being empty and flushes
 * whatever has waited kMostWait. Finish ends that thread before the final flush, and the
 * destructor calls Finish so the thread is always joined.
 */
#include "cli/result_printer.h"

#include "cli/json_line.h"

namespace hm::cli {

ResultPrinter::ResultPrinter(std::FILE* out, char terminator, bool json)
    : out_(out), terminator_(terminator), json_(json)
{
    buffer_.reserve(kFlushAt + 4096);
    flusher_ = std::thread([this] { FlushNowAndThen(); });
}

ResultPrinter::~ResultPrinter()
{
    Finish();
}

void ResultPrinter::Print(std::string_view line)
{
    std::lock_guard lock(mutex_);
    // The flusher is woken only when the buffer goes from empty to not empty, because that is the
    // only change it waits for.
    const bool wasEmpty = buffer_.empty();
    buffer_ += line;
    buffer_ += terminator_;
    // While results keep coming, the scan's own thread sends them on;
    // the flushing thread only covers the pauses.
    if (buffer_.size() >= kFlushAt || Clock::now() - lastFlush_ >= kMostWait)
        FlushLocked();
    else if (wasEmpty)
        waiting_.notify_one();
}

void ResultPrinter::PrintJson(const JsonLine& line)
{
    if (json_)
        Print(line.Object());
}

void ResultPrinter::Finish()
{
    {
        std::lock_guard lock(mutex_);
        // Finish runs only once; the destructor's later call returns here.
        if (finished_)
            return;
        finished_ = true;
    }
    waiting_.notify_one();
    flusher_.join();
    std::lock_guard lock(mutex_);
    FlushLocked();
}

void ResultPrinter::FlushLocked()
{
    lastFlush_ = Clock::now();
    if (buffer_.empty())
        return;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size() || std::fflush(out_) != 0)
        writeFailed_ = true;
    buffer_.clear();
}

// Whatever has waited in the buffer for kMostWait goes out.
void ResultPrinter::FlushNowAndThen()
{
    std::unique_lock lock(mutex_);
    while (!finished_) {
        waiting_.wait(lock, [this] { return finished_ || !buffer_.empty(); });
        if (finished_)
            return;
        // Times out kMostWait after the last flush unless Finish is called first, and a timeout
        // flushes the buffer. For example, a result printed 30 ms after a flush goes out about 70
        // ms later.
        if (!waiting_.wait_until(lock, lastFlush_ + kMostWait, [this] { return finished_; }))
            FlushLocked();
    }
}

} // namespace hm::cli
