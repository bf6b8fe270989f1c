#include "cli/scanner_cli.h"

#include "deletion/delete_folder.h"
#include "platform/filesystem.h"
#include "base/quoted.h"
#include "platform/regular_file.h"
#include "platform/settings_store.h"
#include "platform/trash.h"
#include "base/utf8_bytes.h"
#include "scan/folder_rules.h"
#include "scan/scan_engine.h"
#include "scan/scan_listener.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#ifndef HOLLOWMERE_VERSION
#define HOLLOWMERE_VERSION "unknown"
#endif

namespace hm::cli {
namespace {

void WriteAll(std::FILE* stream, std::string_view text)
{
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stream);
}

// The status once everything is printed: what could not reach standard
// output (a full disk, a closed pipe, no standard output at all) is said,
// and the run counts as failed.
int OutputStatus(const ScannerIo& io, bool writeFailed, int status)
{
    const bool flushed = std::fflush(io.out) == 0;
    if (flushed && !writeFailed && !io.outClosed)
        return status;
    const std::string why = io.outClosed ? std::string("standard output is closed") : std::strerror(errno);
    WriteAll(io.err, Prefixed("cannot write the results: " + why + "\n"));
    return kExitSomeFailed;
}

// Collects the results in a large buffer and hands it to the stream in big
// pieces: printing 100,000 paths must not cost a call per path. The first
// result goes out at once, and what waits in the buffer reaches the stream
// within 100 ms, so a pipe sees results while the walk goes on.
class PrintingListener final : public ScanListener {
public:
    PrintingListener(const ScannerIo& io, char terminator, char separator, std::mutex& errLock,
                     std::atomic<bool>& lineShown, bool json = false)
        : io_(io), terminator_(terminator), json_(json), errLock_(errLock), lineShown_(lineShown),
          found_(separator)
    {
        buffer_.reserve(kFlushAt + 4096);
        flusher_ = std::thread([this] { FlushNowAndThen(); });
    }
    ~PrintingListener() override { Finish(); }

    void FolderFound(const std::string& path) override
    {
        ++foundCount_;
        if (collect_) {
            rows_.push_back(found_.Add(path));
            return;
        }
        if (json_)
            Print([&](std::string& buffer) { buffer += JsonLine("found").Text("path", path).Object(); });
        else
            Print([&](std::string& buffer) { buffer += path; });
    }

    // A line of --json output.
    void PrintJson(const JsonLine& line)
    {
        if (json_)
            Print([&](std::string& buffer) { buffer += line.Object(); });
    }
    bool Json() const { return json_; }
    std::size_t FoundCount() const { return foundCount_; }
    std::size_t UnreadableCount() const { return unreadable_; }

    // One result, spelled into the buffer by add.
    template <typename Add>
    void Print(const Add& add)
    {
        std::lock_guard lock(mutex_);
        const bool wasEmpty = buffer_.empty();
        add(buffer_);
        buffer_ += terminator_;
        // While results keep coming, the scan's own thread sends them on;
        // the flushing thread only covers the pauses.
        if (buffer_.size() >= kFlushAt || Clock::now() - lastFlush_ >= kMostWait)
            FlushLocked();
        else if (wasEmpty)
            waiting_.notify_one();
    }

    // Keeps what is found instead of printing it, for a removal after the
    // scan: as a tree of names, so a deep chain costs a name a folder.
    void CollectInstead() { collect_ = true; }
    const PathTree& Found() const { return found_; }
    const std::vector<PathTree::Node>& Rows() const { return rows_; }

    void Complain(const std::string& message) { Say(Prefixed(message)); }

    // A run stopped from outside: said, and counted as a failure.
    void Stopped(std::string_view what)
    {
        ++failures_;
        Complain(std::string(what));
    }

    void ScanFailed(const ScanFailure& failure) override
    {
        ++failures_;
        ++unreadable_;
        PrintJson(JsonLine("unreadable").Text("path", failure.path).Text("error", failure.description));
        Say(Prefixed("cannot read " + Quoted(failure.path) + ": " + failure.description));
    }

    // Not a failure: the root is left alone on purpose.
    void RootProtected(const std::string& message) override { Say(Prefixed(message)); }

    // Not a failure either: another program's place, named with why.
    void PlaceKept(const std::string& path, ProtectedPlace place) override
    {
        PrintJson(JsonLine("kept")
                      .Text("path", path)
                      .Text("kind", ProtectedPlaceId(place))
                      .Text("reason", std::string(ProtectedPlaceName(place)) + " (" +
                                          std::string(ProtectedPlaceReason(place)) + ")"));
        Say(Prefixed(KeptText(path, place)));
    }

    // A line on standard error, clearing the progress line first.
    void Say(std::string line)
    {
        line += '\n';
        std::lock_guard lock(errLock_);
        if (lineShown_.exchange(false))
            WriteAll(io_.err, "\r\033[K");
        WriteAll(io_.err, line);
        std::fflush(io_.err);
    }

    // Ends the flushing thread and writes out what is left.
    void Finish()
    {
        {
            std::lock_guard lock(mutex_);
            if (finished_)
                return;
            finished_ = true;
        }
        waiting_.notify_one();
        flusher_.join();
        std::lock_guard lock(mutex_);
        FlushLocked();
    }

    std::size_t Failures() const { return failures_; }
    bool WriteFailed() const { return writeFailed_; }

private:
    static constexpr std::size_t kFlushAt = 1 << 20;
    static constexpr auto kMostWait = std::chrono::milliseconds(100);
    using Clock = std::chrono::steady_clock;

    void FlushLocked()
    {
        lastFlush_ = Clock::now();
        if (buffer_.empty())
            return;
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), io_.out) != buffer_.size() || std::fflush(io_.out) != 0)
            writeFailed_ = true;
        buffer_.clear();
    }

    // Whatever has waited in the buffer for kMostWait goes out.
    void FlushNowAndThen()
    {
        std::unique_lock lock(mutex_);
        while (!finished_) {
            waiting_.wait(lock, [this] { return finished_ || !buffer_.empty(); });
            if (finished_)
                return;
            if (!waiting_.wait_until(lock, lastFlush_ + kMostWait, [this] { return finished_; }))
                FlushLocked();
        }
    }

    const ScannerIo& io_;
    char terminator_;
    bool json_;
    std::size_t foundCount_ = 0;
    std::size_t unreadable_ = 0;
    std::mutex& errLock_;
    std::atomic<bool>& lineShown_;
    std::mutex mutex_;
    std::condition_variable waiting_;
    std::thread flusher_;
    bool finished_ = false;
    Clock::time_point lastFlush_{}; // long ago: the first result goes out at once
    std::string buffer_;
    std::size_t failures_ = 0;
    bool writeFailed_ = false;
    bool collect_ = false;
    PathTree found_;
    std::vector<PathTree::Node> rows_; // in result order
};

// Removes what the scan found, in result order, through the same removal as
// the window: every folder found counts as ticked. A stop ends it after the
// folder at hand; each folder left is named. Returns how many stayed.
std::size_t RemoveFound(PrintingListener& printer, FileSystem& fileSystem, const ScannerCommand& command,
                        const ScanOptions& options, TrashService* trash, const std::atomic<bool>& stop)
{
    const bool zeroByteFiles = options.zeroByteFilesCountAsEmpty;
    const char* went = command.removal == ScannerCommand::Removal::Delete ? "removed" : "trashed";
    const PathTree& found = printer.Found();
    TickedFolders ticked(found);
    for (PathTree::Node node : printer.Rows())
        ticked.Tick(node);
    DeleteContext context;
    context.mode = command.removal == ScannerCommand::Removal::Delete ? DeleteMode::Directly : DeleteMode::ToTrash;
    context.trash = trash;
    context.zeroByteFilesCountAsEmpty = zeroByteFiles;
    context.junk = options.junk;
    context.fileSystem = &fileSystem;
    context.ticked = &ticked;
    DeletionRun run(std::move(context));
    PathSpeller spelled(found);
    std::size_t stayed = 0;
    PathSpeller left(found);
    const auto kept = [&](PathTree::Node node, const std::string& reason) {
        ++stayed;
        if (printer.Json())
            printer.PrintJson(JsonLine("kept").Text("path", left.Spell(node)).Text("reason", reason));
        printer.Complain(reason);
    };
    for (PathTree::Node node : printer.Rows()) {
        if (stop.load() && !run.WentAlready(node)) {
            kept(node, NotRemovedText(left.Spell(node), "the run was stopped"));
            continue;
        }
        const DeleteOutcome outcome = run.Remove(node);
        if (!outcome.Gone()) {
            kept(node, outcome.reason);
        } else if (printer.Json()) {
            JsonLine line(went);
            line.Text("path", spelled.Spell(node));
            if (!outcome.trashedAs.empty())
                line.Text("trashed_as", outcome.trashedAs);
            printer.PrintJson(line);
        } else {
            printer.Print([&](std::string& buffer) { buffer += spelled.Spell(node); });
        }
    }
    return stayed;
}

// The live "Reading..." line on a terminal, redrawn about ten times a second.
class ProgressLine {
public:
    ProgressLine(const ScannerIo& io, const ScanProgress& progress, std::mutex& errLock,
                 std::atomic<bool>& lineShown)
        : io_(io), progress_(progress), errLock_(errLock), lineShown_(lineShown)
    {
        if (io_.showProgress)
            thread_ = std::thread([this] { Run(); });
    }
    ~ProgressLine() { Stop(); }

    void Stop()
    {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard lock(stopLock_);
            stop_ = true;
        }
        stopped_.notify_all();
        thread_.join();
        std::lock_guard lock(errLock_);
        if (lineShown_.exchange(false)) {
            WriteAll(io_.err, "\r\033[K");
            std::fflush(io_.err);
        }
    }

private:
    void Run()
    {
        std::unique_lock lock(stopLock_);
        while (!stopped_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; })) {
            const std::string line = "\rReading... " + std::to_string(progress_.FoldersRead()) + " folders";
            std::lock_guard errLock(errLock_);
            WriteAll(io_.err, line);
            std::fflush(io_.err);
            lineShown_ = true;
        }
    }

    const ScannerIo& io_;
    const ScanProgress& progress_;
    std::mutex& errLock_;
    std::atomic<bool>& lineShown_;
    std::mutex stopLock_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread thread_;
};

// Watches a scan for a stop: once one has come, the scan has kStopGrace to
// end, and then giveUp is called (from the watching thread).
class StopDeadline {
public:
    StopDeadline(const std::atomic<bool>& stop, std::function<void()> giveUp)
        : stop_(stop), giveUp_(std::move(giveUp))
    {
        if (giveUp_)
            thread_ = std::thread([this] { Run(); });
    }
    ~StopDeadline()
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

private:
    void Run()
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

    const std::atomic<bool>& stop_;
    std::function<void()> giveUp_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace

int RunScanner(const std::vector<std::string>& args, FileSystem& fileSystem,
               const std::function<std::unique_ptr<SettingsStore>()>& storeFactory, const ScannerIo& io,
               const std::function<std::unique_ptr<TrashService>()>& trashFactory)
{
    const ScannerCommand command = ParseScannerArguments(args);
    switch (command.action) {
    case ScannerCommand::Action::Help:
        WriteAll(io.out, HelpText());
        return OutputStatus(io, false, kExitOk);
    case ScannerCommand::Action::Version:
        WriteAll(io.out, VersionText());
        return OutputStatus(io, false, kExitOk);
    case ScannerCommand::Action::BadUsage:
        WriteAll(io.err, Prefixed(command.error) + "\nTry '" + std::string(kProgramName) + " --help'.\n");
        return kExitUsage;
    case ScannerCommand::Action::Scan:
        break;
    }

    // A names file that can't be read is bad usage.
    const auto readNames = [&](const std::optional<std::string>& file, std::string_view what,
                               std::optional<std::vector<std::string>>& names) {
        if (!file)
            return true;
        std::string error;
        std::optional<std::string> text = ReadWholeFile(*file, error);
        if (text && DecodeListText(*text, *file, error) == ListText::NotText)
            text.reset();
        if (!text) {
            WriteAll(io.err, Prefixed("cannot read the " + std::string(what) + " file " + Quoted(*file) + ": " +
                                      error + "\n"));
            return false;
        }
        names = SplitNameLines(*text);
        return true;
    };
    std::optional<std::vector<std::string>> ignoreNames;
    std::optional<std::vector<std::string>> junkNames;
    if (!readNames(command.ignoreNamesFile, "ignore-names", ignoreNames) ||
        !readNames(command.junkNamesFile, "junk-names", junkNames))
        return kExitUsage;

    // Every root is checked before the first one is scanned.
    bool rootsOk = true;
    for (const std::string& root : command.roots) {
        const std::string problem = CheckRoot(root, fileSystem);
        if (!problem.empty()) {
            WriteAll(io.err, problem + "\n");
            rootsOk = false;
        }
    }
    if (!rootsOk)
        return kExitUsage;

    // A settings file that can't be used is said, and the defaults stand in.
    const auto checkedStore = [&]() -> std::unique_ptr<SettingsStore> {
        std::unique_ptr<SettingsStore> store = storeFactory ? storeFactory() : nullptr;
        if (store) {
            if (const std::string problem = store->Problem(); !problem.empty())
                WriteAll(io.err, Prefixed(problem + "; the built-in options are used\n"));
        }
        return store;
    };
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    ScanOptionsSource options(ResolveOptions(command, checkedStore, ignoreNames ? &*ignoreNames : nullptr,
                                             junkNames ? &*junkNames : nullptr, now));
    ScanEngine engine(fileSystem, options);
    ScanProgress progress;
    const std::atomic<bool> neverStop{false};
    const std::atomic<bool>& stop = io.stop ? *io.stop : neverStop;
    std::mutex errLock;
    std::atomic<bool> lineShown{false};

    PrintingListener printer(io, command.nullTerminated ? '\0' : '\n', Separator(fileSystem.Style()), errLock,
                             lineShown, command.json);
    if (command.removal != ScannerCommand::Removal::None)
        printer.CollectInstead();
    {
        ProgressLine line(io, progress, errLock, lineShown);
        StopDeadline deadline(stop, io.endNow ? std::function<void()>([&] {
            line.Stop();
            printer.Stopped("stopped; a read of the file system did not return, and the folders listed are "
                            "those found so far");
            printer.Finish();
            std::fflush(io.err);
            io.endNow();
        })
                                              : std::function<void()>());
        engine.ScanRoots(command.roots, printer, stop, &progress);
    }
    std::size_t stayed = 0;
    // What a stopped scan found is not all there is: nothing of it goes.
    const bool scanStopped = stop.load();
    if (scanStopped)
        printer.Stopped(command.removal != ScannerCommand::Removal::None
                            ? "stopped before anything was removed"
                            : "stopped; the folders listed are those found so far");
    if (command.removal != ScannerCommand::Removal::None && !scanStopped) {
        std::unique_ptr<TrashService> trash;
        if (command.removal == ScannerCommand::Removal::Trash && trashFactory)
            trash = trashFactory();
        stayed = RemoveFound(printer, fileSystem, command, options.Current(), trash.get(), stop);
    }
    if (printer.Json()) {
        JsonLine summary("summary");
        summary.Count("found", printer.FoundCount()).Count("unreadable", printer.UnreadableCount());
        if (command.removal != ScannerCommand::Removal::None) {
            const std::size_t went = scanStopped ? 0 : printer.FoundCount() - stayed;
            summary.Count(command.removal == ScannerCommand::Removal::Delete ? "removed" : "trashed", went);
            summary.Count("kept", scanStopped ? printer.FoundCount() : stayed);
        }
        summary.Flag("stopped", stop.load());
        printer.PrintJson(summary);
    }
    printer.Finish();
    return OutputStatus(io, printer.WriteFailed(),
                        printer.Failures() == 0 && stayed == 0 ? kExitOk : kExitSomeFailed);
}

} // namespace hm::cli
