#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace hm::cli {

class JsonLine;

// The result lines on standard output, plain (each ended by the terminator)
// or, with --json, JSON Lines. Collects them in a large buffer and hands it
// to the stream in big pieces: printing 100,000 paths must not cost a call
// per path. The first result goes out at once, and what waits in the buffer
// reaches the stream within 100 ms (from a thread of its own), so a pipe
// sees results while the walk goes on.
class ResultPrinter {
public:
    ResultPrinter(std::FILE* out, char terminator, bool json);
    ~ResultPrinter();

    ResultPrinter(const ResultPrinter&) = delete;
    ResultPrinter& operator=(const ResultPrinter&) = delete;

    bool Json() const { return json_; }

    // One result line, as it is.
    void Print(std::string_view line);
    // A line of --json output; nothing without --json.
    void PrintJson(const JsonLine& line);

    // Ends the flushing thread and writes out what is left.
    void Finish();

    // Whether some of it could not be written.
    bool WriteFailed() const { return writeFailed_; }

private:
    static constexpr std::size_t kFlushAt = 1 << 20;
    static constexpr auto kMostWait = std::chrono::milliseconds(100);
    using Clock = std::chrono::steady_clock;

    void FlushLocked();
    void FlushNowAndThen();

    std::FILE* out_;
    char terminator_;
    bool json_;
    std::mutex mutex_;
    std::condition_variable waiting_;
    std::thread flusher_;
    bool finished_ = false;
    Clock::time_point lastFlush_{}; // long ago: the first result goes out at once
    std::string buffer_;
    bool writeFailed_ = false;
};

} // namespace hm::cli
