/*
 * Runs one scan from the parsed arguments. Help, version and bad usage end early; otherwise the
 * names files and roots are checked, the options resolved, and the engine walks the roots while a
 * ResultListener feeds a ResultPrinter and a Terminal. With a removal, found folders are collected
 * and removed only if the scan wasn't stopped. The exit status combines failures, folders left and
 * whether the output could be written.
 */
#include "cli/scanner_cli.h"

#include "base/quoted.h"
#include "cli/arguments.h"
#include "cli/found_collector.h"
#include "cli/json_line.h"
#include "cli/remove_found.h"
#include "cli/result_listener.h"
#include "cli/result_printer.h"
#include "cli/stop_deadline.h"
#include "cli/terminal.h"
#include "platform/filesystem.h"
#include "platform/regular_file.h"
#include "platform/settings_store.h"
#include "platform/trash.h"
#include "scan/scan_engine.h"
#include "scan/scan_options_source.h"
#include "scan/scan_progress.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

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
    // Flushes stdio before judging, so a write that only fails on the flush still counts. When
    // io.outClosed is set, that is named instead of errno's text.
    const bool flushed = std::fflush(io.out) == 0;
    if (flushed && !writeFailed && !io.outClosed)
        return status;
    const std::string why = io.outClosed ? std::string("standard output is closed") : std::strerror(errno);
    WriteAll(io.err, Prefixed("cannot write the results: " + why + "\n"));
    return kExitSomeFailed;
}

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
        // With no file given, names stays empty and this succeeds. A file that was read but isn't
        // text is reported the same way as one that couldn't be read.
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
    // All roots are checked, so every bad one is named in one run rather than only the first.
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
        // A store with a problem is still returned, and only a warning is written. Without a
        // factory, nullptr goes on to ResolveOptions.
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
    // Without io.stop, a flag that stays false is used instead, so every later stop.load() returns
    // false.
    const std::atomic<bool>& stop = io.stop ? *io.stop : neverStop;
    const bool removing = command.removal != ScannerCommand::Removal::None;

    ResultPrinter printer(io.out, command.nullTerminated ? '\0' : '\n', command.json);
    Terminal terminal(io.err, io.showProgress);
    FoundCollector found(Separator(fileSystem.Style()));
    ResultListener listener(printer, terminal, removing ? &found : nullptr);
    terminal.ShowProgress(progress);
    {
        // When StopDeadline calls it, this callback does four things before io.endNow ends the
        // process: it stops the progress display, says why, finishes the printer so found folders
        // reach standard output, and flushes standard error. Without endNow, an empty function is
        // passed.
        StopDeadline deadline(stop, io.endNow ? std::function<void()>([&] {
            terminal.StopProgress();
            listener.Stopped("stopped; a read of the file system did not return, and the folders listed are "
                             "those found so far");
            printer.Finish();
            std::fflush(io.err);
            io.endNow();
        })
                                              : std::function<void()>());
        // The deadline's scope ends right after the scan, so it doesn't cover the removal.
        engine.ScanRoots(command.roots, listener, stop, &progress);
    }
    terminal.StopProgress();
    std::size_t stayed = 0;
    // What a stopped scan found is not all there is: nothing of it goes.
    const bool scanStopped = stop.load();
    if (scanStopped)
        listener.Stopped(removing ? "stopped before anything was removed"
                                  : "stopped; the folders listed are those found so far");
    if (removing && !scanStopped) {
        std::unique_ptr<TrashService> trash;
        // A trash service is made only for a trash removal; for Delete, RemoveFound gets nullptr.
        if (command.removal == ScannerCommand::Removal::Trash && trashFactory)
            trash = trashFactory();
        stayed = RemoveFound(found, printer, terminal, fileSystem, command.removal, options.Current(), trash.get(),
                             stop);
    }
    if (printer.Json()) {
        JsonLine summary("summary");
        summary.Count("found", listener.FoundCount()).Count("unreadable", listener.UnreadableCount());
        if (removing) {
            // With 10 found and 2 stayed, removed is 8 and kept is 2. A stopped scan removes
            // nothing, so all 10 count as kept.
            const std::size_t went = scanStopped ? 0 : listener.FoundCount() - stayed;
            summary.Count(command.removal == ScannerCommand::Removal::Delete ? "removed" : "trashed", went);
            summary.Count("kept", scanStopped ? listener.FoundCount() : stayed);
        }
        // Reads the flag again, so a stop during the removal also shows here, while scanStopped
        // covers only the scan.
        summary.Flag("stopped", stop.load());
        printer.PrintJson(summary);
    }
    // Finish comes before OutputStatus, so WriteFailed includes the last flush.
    printer.Finish();
    return OutputStatus(io, printer.WriteFailed(),
                        listener.Failures() == 0 && stayed == 0 ? kExitOk : kExitSomeFailed);
}

} // namespace hm::cli
