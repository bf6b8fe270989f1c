#include "cli/scanner_cli.h"

#include "deletion/delete_folder.h"
#include "platform/filesystem.h"
#include "platform/quoted.h"
#include "platform/regular_file.h"
#include "platform/settings_store.h"
#include "platform/trash.h"
#include "platform/utf8_bytes.h"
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

std::string Prefixed(std::string_view message)
{
    std::string text(kProgramName);
    text += ": ";
    text += message;
    return text;
}

bool ParseSwitch(std::string_view value, std::optional<bool>& target)
{
    if (value == "on") {
        target = true;
        return true;
    }
    if (value == "off") {
        target = false;
        return true;
    }
    return false;
}

ScannerCommand Bad(std::string message)
{
    ScannerCommand command;
    command.action = ScannerCommand::Action::BadUsage;
    command.error = std::move(message);
    return command;
}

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

} // namespace

ScannerCommand ParseScannerArguments(const std::vector<std::string>& args)
{
    ScannerCommand command;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            command.roots.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            command.action = ScannerCommand::Action::Help;
            return command;
        }
        if (arg == "--version") {
            command.action = ScannerCommand::Action::Version;
            return command;
        }
        if (arg == "-0" || arg == "--null") {
            command.nullTerminated = true;
            continue;
        }
        if (arg == "--defaults") {
            command.useDefaults = true;
            continue;
        }
        if (arg == "-x" || arg == "--one-file-system") {
            command.oneFileSystem = true;
            continue;
        }
        if (arg == "--json") {
            command.json = true;
            continue;
        }
        if (arg == "--trash" || arg == "--delete") {
            const auto removal =
                arg == "--trash" ? ScannerCommand::Removal::Trash : ScannerCommand::Removal::Delete;
            if (command.removal != ScannerCommand::Removal::None && command.removal != removal)
                return Bad("--trash and --delete can't be used together");
            command.removal = removal;
            continue;
        }

        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const bool hasValue = equals != std::string::npos;
        const std::string value = hasValue ? arg.substr(equals + 1) : std::string();
        std::optional<bool>* target = nullptr;
        if (name == "--zero-byte")
            target = &command.zeroByte;
        else if (name == "--skip-system")
            target = &command.skipSystem;
        else if (name == "--ignore-hidden")
            target = &command.ignoreHidden;
        else if (name == "--junk")
            target = &command.junk;

        if (target) {
            if (!hasValue || !ParseSwitch(value, *target))
                return Bad("option " + name + " takes on or off, as in " + name + "=on");
            continue;
        }
        if (name == "--ignore-names") {
            if (!hasValue || value.empty())
                return Bad("option --ignore-names takes a file name, as in --ignore-names=FILE");
            command.ignoreNamesFile = value;
            continue;
        }
        if (name == "--junk-names") {
            if (!hasValue || value.empty())
                return Bad("option --junk-names takes a file name, as in --junk-names=FILE");
            command.junkNamesFile = value;
            continue;
        }
        if (name == "--older-than") {
            command.olderThan = hasValue ? ParseAge(value) : std::nullopt;
            if (!command.olderThan)
                return Bad("option --older-than takes an age: a whole number followed by d (days), h (hours) or "
                           "m (minutes), as in --older-than=30d");
            continue;
        }
        if (name == "--max-depth") {
            const bool digits = hasValue && !value.empty() && value.size() <= 9 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            if (!digits)
                return Bad("option --max-depth takes a number of levels, 0 or more, as in --max-depth=3");
            command.maxDepth = static_cast<std::uint32_t>(std::stoul(value));
            continue;
        }
        return Bad("unknown option " + Quoted(arg));
    }
    if (command.json && command.nullTerminated)
        return Bad("--json and -0 can't be used together");
    if (command.roots.empty())
        return Bad("no folder to scan given");
    return command;
}

std::vector<std::string> SplitNameLines(std::string_view text)
{
    std::vector<std::string> names;
    // A byte-order mark that an editor put first is no part of the first name.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            names.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return names;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error)
{
    RegularFileRead read = ReadRegularFile(path);
    if (!read.Ok()) {
        error = std::move(read.error);
        return std::nullopt;
    }
    return std::move(read.content);
}

std::string CheckRoot(const std::string& root, FileSystem& fs)
{
    if (root.empty())
        return Prefixed("an empty folder name was given");
    // A root that is a link is taken as the folder it names, as the desktop
    // program takes it; the scan then reports that folder's real path.
    FileSystem::Handle folder = FileSystem::kNoHandle;
    if (const int error = fs.OpenFolder(root, /*followLink=*/true, folder)) {
        if (error == ENOTDIR)
            return Prefixed("cannot scan " + Quoted(root) + ": not a folder");
        return Prefixed("cannot scan " + Quoted(root) + ": " + fs.DescribeError(error));
    }
    const std::string refusal = RootRefusal(fs, folder);
    fs.CloseFolder(folder);
    return refusal.empty() ? std::string() : Prefixed("cannot scan " + Quoted(root) + ": " + refusal);
}

std::optional<std::int64_t> ParseAge(std::string_view text)
{
    if (text.size() < 2)
        return std::nullopt;
    const char unit = text.back();
    const std::int64_t scale = unit == 'd' ? 86400 : unit == 'h' ? 3600 : unit == 'm' ? 60 : 0;
    text.remove_suffix(1);
    // Ages up to about 30,000 years: far enough back, and no overflow.
    constexpr std::int64_t kMostSeconds = 1'000'000'000'000;
    std::int64_t value = 0;
    for (const char c : text) {
        if (scale == 0 || c < '0' || c > '9' || value > kMostSeconds / scale)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kMostSeconds / scale)
        return std::nullopt;
    return value * scale;
}

JsonLine::JsonLine(std::string_view event) : text_("{\"event\":\"")
{
    text_.append(event); // one of the program's own words
    text_.push_back('"');
}

JsonLine& JsonLine::Text(std::string_view name, std::string_view value)
{
    bool utf8 = true;
    for (std::size_t i = 0; i < value.size() && utf8;) {
        const std::size_t length = Utf8SequenceLength(value, i);
        utf8 = length != 0;
        i += length;
    }
    text_ += ",\"";
    text_ += name;
    if (!utf8) {
        static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        text_ += "_base64\":\"";
        for (std::size_t i = 0; i < value.size(); i += 3) {
            const std::size_t left = value.size() - i;
            std::uint32_t bits = static_cast<unsigned char>(value[i]) << 16;
            if (left > 1)
                bits |= static_cast<unsigned char>(value[i + 1]) << 8;
            if (left > 2)
                bits |= static_cast<unsigned char>(value[i + 2]);
            text_ += kDigits[(bits >> 18) & 63];
            text_ += kDigits[(bits >> 12) & 63];
            text_ += left > 1 ? kDigits[(bits >> 6) & 63] : '=';
            text_ += left > 2 ? kDigits[bits & 63] : '=';
        }
        text_ += '"';
        return *this;
    }
    text_ += "\":\"";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text_ += '\\';
            text_ += c;
        } else if (byte < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            text_ += "\\u00";
            text_ += kHex[byte >> 4];
            text_ += kHex[byte & 15];
        } else {
            text_ += c;
        }
    }
    text_ += '"';
    return *this;
}

JsonLine& JsonLine::Flag(std::string_view name, bool value)
{
    text_ += ",\"";
    text_ += name;
    text_ += value ? "\":true" : "\":false";
    return *this;
}

JsonLine& JsonLine::Count(std::string_view name, std::uint64_t value)
{
    text_ += ",\"";
    text_ += name;
    text_ += "\":";
    text_ += std::to_string(value);
    return *this;
}

ScanOptions ResolveOptions(const ScannerCommand& command,
                           const std::function<std::unique_ptr<SettingsStore>()>& storeFactory,
                           const std::vector<std::string>* ignoreNames, const std::vector<std::string>* junkNames,
                           std::int64_t now)
{
    ScanOptions options = ScanOptions::Defaults();
    if (!command.useDefaults) {
        if (std::unique_ptr<SettingsStore> store = storeFactory ? storeFactory() : nullptr)
            options = ScanOptions::Read(*store);
    }
    if (command.zeroByte)
        options.zeroByteFilesCountAsEmpty = *command.zeroByte;
    if (command.skipSystem)
        options.skipSystemFolders = *command.skipSystem;
    if (command.ignoreHidden)
        options.ignoreHiddenFolders = *command.ignoreHidden;
    if (ignoreNames)
        options.ignoreNames = *ignoreNames;
    // A junk list given is meant to be used, unless --junk=off says otherwise.
    if (command.junk.value_or(command.junkNamesFile.has_value()))
        options.junk = std::make_shared<const JunkNames>(junkNames ? JunkNames(*junkNames) : JunkNames::BuiltIn());
    if (command.olderThan)
        options.modifiedAtOrBefore = now - *command.olderThan;
    options.oneFileSystem = command.oneFileSystem;
    options.maxDepth = command.maxDepth;
    return options;
}

std::string HelpText()
{
    return R"(Usage: hollowmere-scan [OPTIONS] ROOT...
Prints every empty folder below the given folders, one a line, in the order
the desktop program lists them. The roots themselves are never listed.

Without options the search options come from the desktop program's settings
)"
#ifdef _WIN32
           R"((HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Quillfern\Hollowmere);
these override them:
  --zero-byte=on|off      folders whose files are all 0 bytes count as empty
  --skip-system=on|off    skip the system's own folders (the Windows folder, ...)
)"
#else
           R"((Quillfern.ini in the user's configuration folder); these override them:
  --zero-byte=on|off      folders whose files are all 0 bytes count as empty
  --skip-system=on|off    skip the system's own folders (/usr, /etc, ...)
)"
#endif
           R"(  --ignore-hidden=on|off  don't list hidden folders without files
  --ignore-names=FILE     folder names never listed, one a line in FILE
                          (replaces the list from the settings)
  --defaults              use the built-in options, don't read the settings
  --junk=on|off           files that say nothing (Thumbs.db, ehthumbs.db,
                          desktop.ini, .DS_Store, .directory, .localized,
                          AppleDouble ._* files) don't count: a folder
                          holding only them is empty (default off)
  --junk-names=FILE       the junk file names, one a line in FILE, matched
                          without regard to case; a line ending in * is the
                          start of a name (replaces the built-in list and
                          turns --junk on unless --junk=off is given)
  --older-than=AGE        list a folder only when nothing in its tree (the
                          folder, every folder below it, every file that
                          doesn't count) changed in the last AGE: 30d, 12h,
                          90m
  -x, --one-file-system   enter no other file system below a root (bind
                          mounts included)
  --max-depth=N           read no folder more than N levels below a root; a
                          folder whose tree wasn't read whole is not listed
  --json                  JSON Lines on standard output: one object a line
                          ("event": "found", "unreadable", "removed",
                          "trashed", "kept", and a last "summary"); a path
                          that isn't UTF-8 comes as "path_base64"
  -0, --null              end each folder with a NUL byte, not a newline
      --trash             then move the folders found to the trash
      --delete            then remove the folders found for good, asking
                          nothing: only folders and, with the zero-byte
                          rule, empty files, and with --junk=on junk files;
                          never another file with content, nor a file
                          another program has open
  -h, --help              show this help
      --version           show the version

Symbolic links below a root are never followed: they count as files. A root
is taken as the folder it names, links on its way resolved, and results begin
with that folder's full path ('.', '..' and repeated slashes resolved).

What other programs keep on purpose is never read, listed or removed, whatever
the options: the trash, version-control data (.git, .hg, .svn, .bzr, _darcs,
.jj, a bare git repository), a maildir's cur, new and tmp, lost+found at the
root of a file system, and container storage. No folder above one is listed.
A root inside one yields nothing, and standard error says why.

With --trash or --delete, standard output lists the folders that went, in
result order, and standard error names each folder that stayed, with why.
What the rules keep out of the list (hidden, ignored, system folders) is
kept, and so is every folder that holds one.

Ctrl-C, SIGTERM and SIGHUP stop the run: a removal ends after the folder at
hand, and each folder left is named on standard error.

Exit status: 0 every folder was read (and, removing, every folder found went);
1 some folders could not be read (each is named on standard error) or some
stayed; 2 bad usage, or a root that is not a readable folder or lies on one
of the kernel's own file systems (/proc, /sys, ...).
)";
}

std::string VersionText()
{
    return std::string(kProgramName) + " " + HOLLOWMERE_VERSION + "\n";
}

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
