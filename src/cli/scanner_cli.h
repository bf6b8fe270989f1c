#pragma once

// The headless scanner's logic, kept apart from main() so that tests can run
// it with their own file system, store and streams.

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hm {

class FileSystem;
class SettingsStore;
class TrashService;

namespace cli {

// Exit statuses.
inline constexpr int kExitOk = 0;         // every folder could be read (and, removing, every one found went)
inline constexpr int kExitSomeFailed = 1; // some folders could not be read, or some stayed
inline constexpr int kExitUsage = 2;      // bad usage, or a root that is not a readable folder

struct ScannerIo {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // Set by a request to stop from outside (StopSignals): the scan ends,
    // and a removal ends after the folder at hand; the status is then 1.
    const std::atomic<bool>* stop = nullptr;
    // Called once a stop has come and the scan has still not ended
    // kStopGrace (scan/stop_grace.h) later, because a read is stuck in the
    // file system: what was found so far is out, and this ends the process
    // (main: as the signal would), leaving the stuck read behind. Unset, the
    // run waits for it.
    std::function<void()> endNow;
    bool showProgress = false; // a live line on err, for a terminal
    bool outClosed = false;    // the program was started without a standard output: out goes nowhere
};

// Runs the whole command and returns the exit status. trashFactory is called
// only for --trash; a null result means no trash is available.
int RunScanner(const std::vector<std::string>& args, FileSystem& fileSystem,
               const std::function<std::unique_ptr<SettingsStore>()>& storeFactory, const ScannerIo& io,
               const std::function<std::unique_ptr<TrashService>()>& trashFactory = {});

} // namespace cli
} // namespace hm
