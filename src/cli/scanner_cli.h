#pragma once

// The headless scanner's logic, kept apart from main() so that tests can run
// it with their own file system, store and streams.

#include "platform/filesystem.h"
#include "settings/options.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

class FileSystem;
class SettingsStore;
class TrashService;

namespace cli {

inline constexpr std::string_view kProgramName = "hollowmere-scan";

// Exit statuses.
inline constexpr int kExitOk = 0;         // every folder could be read (and, removing, every one found went)
inline constexpr int kExitSomeFailed = 1; // some folders could not be read, or some stayed
inline constexpr int kExitUsage = 2;      // bad usage, or a root that is not a readable folder

struct ScannerCommand {
    enum class Action { Scan, Help, Version, BadUsage };
    Action action = Action::Scan;
    std::string error; // for BadUsage

    bool useDefaults = false; // --defaults: built-in options, the store is not read
    std::optional<bool> zeroByte;     // --zero-byte
    std::optional<bool> skipSystem;   // --skip-system
    std::optional<bool> ignoreHidden; // --ignore-hidden
    std::optional<std::string> ignoreNamesFile;
    bool nullTerminated = false; // -0 / --null
    enum class Removal { None, Trash, Delete };
    Removal removal = Removal::None; // --trash / --delete: remove what was found
    std::optional<bool> junk;                   // --junk: junk files don't count
    std::optional<std::string> junkNamesFile;   // --junk-names: replaces the built-in junk names
    std::optional<std::int64_t> olderThan;      // --older-than, in seconds
    bool oneFileSystem = false;                 // -x / --one-file-system
    std::optional<std::uint32_t> maxDepth;      // --max-depth
    bool json = false;                          // --json: JSON Lines on standard output
    std::vector<std::string> roots;
};

// Parses the arguments after the program name. Never fails: bad usage comes
// back as Action::BadUsage with a message.
ScannerCommand ParseScannerArguments(const std::vector<std::string>& args);

// "hollowmere-scan: message", as every line on standard error begins.
std::string Prefixed(std::string_view message);

// The lines of an ignore-names file (UTF-16 already turned into UTF-8 by
// DecodeListText): a leading UTF-8 byte-order mark dropped,
// split at LF, one trailing CR removed per line, empty lines dropped. Other blanks are kept, as in the settings dialog.
std::vector<std::string> SplitNameLines(std::string_view text);

// Reads a whole regular file of at most 256 MiB; nothing and a reason when it
// can't be read. A FIFO or a device is refused at once, without being read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error);

// Whether a root can be scanned: it must exist, be a folder or a link to
// one, be readable, and not lie on one of the kernel's own file systems.
// Empty when it can; otherwise the message to print.
std::string CheckRoot(const std::string& root, FileSystem& fs = NativeFileSystem());

// An age as --older-than takes it: a whole number followed by d (days), h
// (hours) or m (minutes), in seconds; nothing when it is none.
std::optional<std::int64_t> ParseAge(std::string_view text);

// The options after the store (unless --defaults) and the overrides. now is
// the time --older-than counts back from, in seconds since 1970.
// storeFactory is only called when the store is needed.
ScanOptions ResolveOptions(const ScannerCommand& command,
                           const std::function<std::unique_ptr<SettingsStore>()>& storeFactory,
                           const std::vector<std::string>* ignoreNames,
                           const std::vector<std::string>* junkNames = nullptr, std::int64_t now = 0);

// One line of --json output: an object whose text fields are given as they
// are, or, when not valid UTF-8, as "NAME_base64" with the bytes unchanged.
class JsonLine {
public:
    explicit JsonLine(std::string_view event);
    JsonLine& Text(std::string_view name, std::string_view value);
    JsonLine& Count(std::string_view name, std::uint64_t value);
    JsonLine& Flag(std::string_view name, bool value);
    // The object, without a line end.
    std::string Object() const { return text_ + '}'; }

private:
    std::string text_;
};

std::string HelpText();
std::string VersionText();

struct ScannerIo {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // Set by a request to stop from outside (StopSignals): the scan ends,
    // and a removal ends after the folder at hand; the status is then 1.
    const std::atomic<bool>* stop = nullptr;
    // Called once a stop has come and the scan has still not ended
    // kStopGrace later, because a read is stuck in the file system: what was
    // found so far is out, and this ends the process (main: as the signal
    // would), leaving the stuck read behind. Unset, the run waits for it.
    std::function<void()> endNow;
    bool showProgress = false; // a live line on err, for a terminal
    bool outClosed = false;    // the program was started without a standard output: out goes nowhere
};

// How long a stopped scan may take to end.
inline constexpr std::chrono::milliseconds kStopGrace{500};

// Runs the whole command and returns the exit status. trashFactory is called
// only for --trash; a null result means no trash is available.
int RunScanner(const std::vector<std::string>& args, FileSystem& fileSystem,
               const std::function<std::unique_ptr<SettingsStore>()>& storeFactory, const ScannerIo& io,
               const std::function<std::unique_ptr<TrashService>()>& trashFactory = {});

} // namespace cli
} // namespace hm
