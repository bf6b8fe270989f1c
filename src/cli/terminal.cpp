/*
 * Writes the program's lines to standard error and, with progress shown, runs a thread that
 * redraws a "Reading..." count about every 100 ms. errLock_ keeps that thread and Say from writing
 * at once, and lineShown_ tells whether a live line must first be erased with "\r\033[K". The
 * thread reads progress until StopProgress joins it, which the destructor also does.
 */
#include "cli/terminal.h"

#include "cli/arguments.h"
#include "scan/scan_progress.h"

#include <chrono>

namespace hm::cli {
namespace {

void WriteAll(std::FILE* stream, std::string_view text)
{
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stream);
}

} // namespace

Terminal::~Terminal()
{
    StopProgress();
}

void Terminal::Say(std::string line)
{
    line += '\n';
    std::lock_guard lock(errLock_);
    // exchange both tests and clears the flag, so the live line is erased once; the next redraw
    // sets it again.
    if (lineShown_.exchange(false))
        WriteAll(err_, "\r\033[K");
    WriteAll(err_, line);
    std::fflush(err_);
}

void Terminal::Complain(std::string_view message)
{
    Say(Prefixed(message));
}

void Terminal::ShowProgress(const ScanProgress& progress)
{
    if (showProgress_)
        progress_ = std::thread([this, &progress] { DrawProgress(progress); });
}

void Terminal::StopProgress()
{
    if (!progress_.joinable())
        return;
    {
        std::lock_guard lock(stopLock_);
        stop_ = true;
    }
    stopped_.notify_all();
    progress_.join();
    // After the join no redraw can follow, so a line cleared here stays cleared.
    std::lock_guard lock(errLock_);
    if (lineShown_.exchange(false)) {
        WriteAll(err_, "\r\033[K");
        std::fflush(err_);
    }
}

void Terminal::DrawProgress(const ScanProgress& progress)
{
    std::unique_lock lock(stopLock_);
    // wait_for returns true as soon as stop_ is set, ending the loop without drawing; false means
    // 100 ms passed, so the count is drawn.
    while (!stopped_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; })) {
        const std::string line = "\rReading... " + std::to_string(progress.FoldersRead()) + " folders";
        std::lock_guard errLock(errLock_);
        WriteAll(err_, line);
        std::fflush(err_);
        lineShown_ = true;
    }
}

} // namespace hm::cli
