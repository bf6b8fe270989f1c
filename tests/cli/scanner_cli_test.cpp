/*
 * Tests the hollowmere-scan command line from its arguments to whole runs: parsing, reading
 * ignore-name files, checking roots, merging the settings store with overrides, and complete scans
 * whose output, error text and exit status are compared. RunCli is the common driver: it hands
 * RunScanner in-memory output and error streams and a settings factory that copies just the four
 * scan keys out of an optional store and counts how often it is called. Tests that need a pipe, a
 * FIFO, a signal or a child run only off Windows; RunWithin runs a check under a time limit and
 * reports how it ended.
 */
#include "cli/scanner_cli.h"

#include "cli/arguments.h"
#include "cli/json_line.h"
#include "fakes/fake_trash.h"
#include "fakes/filesystem.h"
#ifndef _WIN32
#include "fakes/watchdog.h"
#endif
#include "platform/filesystem.h"
#include "fakes/memory_settings_store.h"
#include "platform/regular_file.h"
#include "platform/stop_signals.h"
#include "standard_tree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#ifndef _WIN32
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hm::cli {
namespace {

using Action = ScannerCommand::Action;
using Names = std::vector<std::string>;
using hm::testing::MakeStandardTree;
using hm::testing::StandardResult;
using hm::testing::TempTree;
#ifndef _WIN32
using hm::testing::ChildEnd;
using hm::testing::RunWithin;
#endif

// A stream in memory that a test reads back after the run.
#ifdef _WIN32
// Windows has no memory streams: a temporary file stands in.
class MemoryStream {
public:
    MemoryStream() : file_(std::tmpfile()) {}
    ~MemoryStream()
    {
        if (file_)
            std::fclose(file_);
    }
    std::FILE* File() const { return file_; }
    // Flushes and rewinds before reading, so it returns everything written so far, and it can be
    // called again later.
    std::string Text()
    {
        std::fflush(file_);
        std::rewind(file_);
        std::string text;
        char chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file_)) > 0;)
            text.append(chunk, n);
        return text;
    }

private:
    std::FILE* file_;
};
#else
class MemoryStream {
public:
    // open_memstream keeps data_ and size_ pointing at the buffer it grows; they hold the text
    // only after a flush, which Text does first.
    MemoryStream() : file_(::open_memstream(&data_, &size_)) {}
    ~MemoryStream()
    {
        if (file_)
            std::fclose(file_);
        // The buffer is the caller's to free, and only after fclose, since the stream may still
        // move it until then.
        std::free(data_);
    }
    std::FILE* File() const { return file_; }
    std::string Text()
    {
        std::fflush(file_);
        return std::string(data_, size_);
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};
#endif

// Paths in the scanner's messages are wrapped in single quotes: Quote("/a") gives '/a'.
std::string Quote(const std::string& text)
{
    std::string quoted(1, '\'');
    quoted.append(text).push_back('\'');
    return quoted;
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// storeOpened counts the factory's calls, so a test can see whether the run opened the store at
// all; with no store the factory returns an empty one.
RunResult RunCli(const Names& args, FileSystem& fileSystem = NativeFileSystem(),
              const SettingsStore* store = nullptr, int* storeOpened = nullptr)
{
    MemoryStream out;
    MemoryStream err;
    ScannerIo io;
    io.out = out.File();
    io.err = err.File();
    auto factory = [&]() -> std::unique_ptr<SettingsStore> {
        if (storeOpened)
            ++*storeOpened;
        auto copy = std::make_unique<MemorySettingsStore>();
        if (store) {
            for (auto key : {keys::Check1, keys::Check2, keys::Check3, keys::Text1}) {
                // GetSetting returns the given default for an absent key; comparing with this
                // unusual default tells an absent key from a stored one, so the copy holds only
                // the keys the store holds.
                const std::string missing = "\x01missing";
                const std::string value = GetSetting(*store, key, missing);
                if (value != missing)
                    SaveSetting(*copy, key, value);
            }
        }
        return copy;
    };
    RunResult result;
    result.status = RunScanner(args, fileSystem, factory, io);
    result.out = out.Text();
    result.err = err.Text();
    return result;
}

// --- arguments ---------------------------------------------------------------

TEST(ScannerArguments, OptionsAndRootsInOrder)
{
    // Options and roots may be mixed; roots keep their order, duplicates and trailing slashes, and
    // -0 sets nullTerminated just as --null does.
    const ScannerCommand command = ParseScannerArguments(
        {"--zero-byte=off", "/a", "--skip-system=on", "-0", "b/", "--ignore-hidden=on", "--defaults",
         "--ignore-names=list.txt", "/a"});
    ASSERT_EQ(command.action, Action::Scan) << command.error;
    EXPECT_EQ(command.zeroByte, false);
    EXPECT_EQ(command.skipSystem, true);
    EXPECT_EQ(command.ignoreHidden, true);
    EXPECT_TRUE(command.nullTerminated);
    EXPECT_TRUE(command.useDefaults);
    EXPECT_EQ(command.ignoreNamesFile, "list.txt");
    EXPECT_EQ(command.roots, (Names{"/a", "b/", "/a"}));
}

TEST(ScannerArguments, NothingGivenMeansNoOverride)
{
    const ScannerCommand command = ParseScannerArguments({"root"});
    ASSERT_EQ(command.action, Action::Scan);
    EXPECT_FALSE(command.zeroByte.has_value());
    EXPECT_FALSE(command.skipSystem.has_value());
    EXPECT_FALSE(command.ignoreHidden.has_value());
    EXPECT_FALSE(command.ignoreNamesFile.has_value());
    EXPECT_FALSE(command.useDefaults);
    EXPECT_FALSE(command.nullTerminated);
}

TEST(ScannerArguments, LaterSwitchWins)
{
    // A switch given twice takes its last value, not an error.
    const ScannerCommand command = ParseScannerArguments({"--zero-byte=on", "--zero-byte=off", "r"});
    EXPECT_EQ(command.zeroByte, false);
}

TEST(ScannerArguments, DoubleDashEndsOptions)
{
    // After --, even "-0", "--help" and "-" are roots.
    const ScannerCommand command = ParseScannerArguments({"--null", "--", "-0", "--help", "-"});
    ASSERT_EQ(command.action, Action::Scan);
    EXPECT_TRUE(command.nullTerminated);
    EXPECT_EQ(command.roots, (Names{"-0", "--help", "-"}));
}

TEST(ScannerArguments, HelpAndVersionNeedNoRoot)
{
    EXPECT_EQ(ParseScannerArguments({"--help"}).action, Action::Help);
    EXPECT_EQ(ParseScannerArguments({"-h"}).action, Action::Help);
    EXPECT_EQ(ParseScannerArguments({"--version"}).action, Action::Version);
    // --help wins wherever it stands, even before an unknown option that would otherwise make the
    // call bad usage.
    EXPECT_EQ(ParseScannerArguments({"root", "--help", "--bogus"}).action, Action::Help);
}

TEST(ScannerArguments, BadUsage)
{
    // Each is refused with an error text: no arguments, an option without a root, unknown options,
    // on/off in another spelling or case, missing or empty values, --older-than with a bare
    // number, a bare letter or a number too large, a negative or malformed depth, and --json
    // together with -0.
    for (const Names& args : {Names{}, Names{"-0"}, Names{"--bogus", "r"}, Names{"-y", "r"},
                              Names{"--zero-byte", "r"}, Names{"--zero-byte=", "r"}, Names{"--zero-byte=yes", "r"},
                              Names{"--skip-system=ON", "r"}, Names{"--ignore-hidden=1", "r"},
                              Names{"--ignore-names", "r"}, Names{"--ignore-names=", "r"},
                              Names{"--null=on", "r"}, Names{"--zero-bytes=on", "r"}, Names{"--junk=yes", "r"},
                              Names{"--older-than=soon", "r"}, Names{"--older-than=30", "r"},
                              Names{"--older-than=d", "r"}, Names{"--older-than=99999999999d", "r"},
                              Names{"--max-depth=-1", "r"}, Names{"--max-depth=", "r"}, Names{"--max-depth=2x", "r"},
                              Names{"--junk-names=", "r"}, Names{"--json", "-0", "r"}}) {
        const ScannerCommand command = ParseScannerArguments(args);
        EXPECT_EQ(command.action, Action::BadUsage) << ::testing::PrintToString(args);
        EXPECT_FALSE(command.error.empty());
    }
}

// --- ignore-names files -------------------------------------------------------

TEST(SplitNameLines, LinesOfAFile)
{
    EXPECT_EQ(SplitNameLines("a\nb\n"), (Names{"a", "b"}));
    EXPECT_EQ(SplitNameLines("a\r\nb"), (Names{"a", "b"}));
    // Blank lines, with or without CR, give no name; blanks and tabs inside a line are kept as
    // part of the name.
    EXPECT_EQ(SplitNameLines("\n\r\n\na\n\n"), (Names{"a"}));
    EXPECT_EQ(SplitNameLines(" lead\ttrail \n"), (Names{" lead\ttrail "}));
    // Only one CR at the end of a line goes; a CR inside a name stays.
    EXPECT_EQ(SplitNameLines("a\r\r\nb\rc"), (Names{"a\r", "b\rc"}));
    EXPECT_TRUE(SplitNameLines("").empty());
    // A byte-order mark in front is not part of the first name; elsewhere it is.
    EXPECT_EQ(SplitNameLines("\xEF\xBB\xBFTemp\n\xEF\xBB\xBFx"), (Names{"Temp", "\xEF\xBB\xBFx"}));
}

TEST(ReadWholeFile, ReadsBytesAndSaysWhyNot)
{
    TempTree tree;
    // The file holds a NUL byte, and it comes back whole: the file is read as bytes, not as C
    // text.
    tree.File("names", std::string("x\0y\n", 4));
    std::string error;
    EXPECT_EQ(ReadWholeFile(tree.Path("names"), error), std::string("x\0y\n", 4));
    EXPECT_FALSE(ReadWholeFile(tree.Path("missing"), error).has_value());
    EXPECT_FALSE(error.empty());
    tree.Folder("dir");
    error.clear();
    // A folder is refused with a message, as is a missing file.
    EXPECT_FALSE(ReadWholeFile(tree.Path("dir"), error).has_value());
    EXPECT_FALSE(error.empty());
}

#ifndef _WIN32
// A FIFO with no writer and an endless device are refused at once, by what
// they are, not read.
TEST(ReadWholeFile, RefusesWhatIsNotARegularFile)
{
    TempTree tree;
    ASSERT_EQ(::mkfifo(tree.Path("fifo").c_str(), 0600), 0);
    for (const std::string& path : {tree.Path("fifo"), std::string("/dev/zero")}) {
        // Opening a FIFO for reading waits for a writer and /dev/zero never ends, so only a check
        // that refuses them by their kind can finish within the one-second limit.
        const auto refused = [&] {
            std::string error;
            return !ReadWholeFile(path, error).has_value() &&
                   error == "'" + path + "' is not a regular file";
        };
        EXPECT_EQ(RunWithin(std::chrono::seconds(1), refused), ChildEnd::Passed) << path;
    }
}

#endif

TEST(ReadWholeFile, RefusesAFileOverTheBound)
{
    TempTree tree;
    const std::string big = tree.File("big");
    // One byte past kMaxListFileBytes is refused with the bound in the message; shrinking the same
    // file to 3 bytes lets it be read, so the check goes by size.
    std::filesystem::resize_file(testing::NativePath(big), kMaxListFileBytes + 1);
    std::string error;
    EXPECT_FALSE(ReadWholeFile(big, error).has_value());
    EXPECT_EQ(error, "'" + big + "' is larger than 256 MiB; it is not read");
    std::filesystem::resize_file(testing::NativePath(big), 3);
    EXPECT_TRUE(ReadWholeFile(big, error).has_value());
}

// --- roots --------------------------------------------------------------------

TEST(CheckRoot, FoldersAndLinksToThem)
{
    TempTree tree;
    tree.Folder("dir");
    tree.File("file");
    tree.Link("link", "dir");
    tree.Link("dangling", "nowhere");
    // An empty string means the root is usable; a link to a folder counts as a folder, a dangling
    // link fails as missing, and an empty path is refused.
    EXPECT_EQ(CheckRoot(tree.Path("dir")), "");
    EXPECT_EQ(CheckRoot(tree.Path("dir/")), "");
    EXPECT_EQ(CheckRoot("/"), "");
    EXPECT_NE(CheckRoot(tree.Path("file")).find("not a folder"), std::string::npos);
    EXPECT_NE(CheckRoot(tree.Path("missing")).find(std::strerror(ENOENT)), std::string::npos);
    EXPECT_EQ(CheckRoot(tree.Path("link")), "");
    EXPECT_EQ(CheckRoot(tree.Path("link//")), "");
    EXPECT_NE(CheckRoot(tree.Path("dangling")).find(std::strerror(ENOENT)), std::string::npos);
    EXPECT_NE(CheckRoot(""), "");
}

// --- options ------------------------------------------------------------------

TEST(ResolveOptions, DefaultsNeverOpenTheStore)
{
    ScannerCommand command;
    command.useDefaults = true;
    int opened = 0;
    // With useDefaults the factory is never called, so opened stays 0 and the options are
    // ScanOptions::Defaults().
    const ScanOptions options = ResolveOptions(
        command, [&] { ++opened; return std::unique_ptr<SettingsStore>(new MemorySettingsStore()); }, nullptr);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(options.ignoreNames, ScanOptions::Defaults().ignoreNames);
    EXPECT_TRUE(options.zeroByteFilesCountAsEmpty);
}

TEST(ResolveOptions, OverridesApplyOnTopOfTheStore)
{
    auto factory = [] {
        auto store = std::make_unique<MemorySettingsStore>();
        SaveSetting(*store, keys::Check1, "0");
        SaveSetting(*store, keys::Check2, "0");
        SaveSetting(*store, keys::Check3, "1");
        SaveSetting(*store, keys::Text1, "one\r\ntwo");
        return std::unique_ptr<SettingsStore>(std::move(store));
    };
    ScannerCommand command;
    // Nothing is overridden, so the stored values rule: Check1 "0" clears zero-byte, Check2 "0"
    // clears skip-system, Check3 "1" sets ignore-hidden, and "one\r\ntwo" splits at CR LF into two
    // names.
    ScanOptions options = ResolveOptions(command, factory, nullptr);
    EXPECT_FALSE(options.zeroByteFilesCountAsEmpty);
    EXPECT_FALSE(options.skipSystemFolders);
    EXPECT_TRUE(options.ignoreHiddenFolders);
    EXPECT_EQ(options.ignoreNames, (Names{"one", "two"}));

    // Only the options set here replace stored ones, and the list given by pointer replaces the
    // stored list entirely.
    command.zeroByte = true;
    command.ignoreHidden = false;
    const Names fromFile{"three"};
    options = ResolveOptions(command, factory, &fromFile);
    EXPECT_TRUE(options.zeroByteFilesCountAsEmpty);
    EXPECT_FALSE(options.skipSystemFolders); // not overridden: still the store's
    EXPECT_FALSE(options.ignoreHiddenFolders);
    EXPECT_EQ(options.ignoreNames, fromFile);

    // An empty file clears the list.
    const Names none;
    // A pointer to an empty list clears the names; a null pointer, as above, keeps the store's.
    EXPECT_TRUE(ResolveOptions(command, factory, &none).ignoreNames.empty());
}

// --- whole runs -----------------------------------------------------------------

TEST(RunScanner, PrintsTheResultInOrder)
{
    TempTree tree;
    MakeStandardTree(tree);
    RunResult result = RunCli({"--defaults", tree.Root()});
    EXPECT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(result.out, StandardResult(tree, '\n'));
    EXPECT_EQ(result.err, "");

    // A trailing slash on the root changes nothing printed, and with -0 each path ends in a NUL
    // instead of a newline.
    result = RunCli({"--defaults", "-0", tree.Root() + "/"});
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.out, StandardResult(tree, '\0'));
}

#ifndef _WIN32
// A pipe, as a script reading the scanner sees it.
TEST(RunScanner, FirstLineReachesAPipeWhileTheWalkGoesOn)
{
    TempTree tree;
    tree.Folder("a");
    tree.Folder("z/y");
    fakes::TracingFileSystem fs;
    // The gate holds the listing of z, so the walk stops there after a has been found.
    fakes::ListingGate gate(tree.Path("z"));
    fs.beforeListing = gate.Hook();
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    std::FILE* out = ::fdopen(ends[1], "w");
    MemoryStream err;
    ScannerIo io;
    io.out = out;
    io.err = err.File();
    int status = -1;
    std::thread run([&] { status = RunScanner({"--defaults", tree.Root()}, fs, {}, io); });

    // Waits until the walk is blocked inside z's listing before looking at the pipe.
    EXPECT_TRUE(gate.WaitUntilHeld());
    std::string early;
    pollfd readable{ends[0], POLLIN, 0};
    // Waits up to 10 seconds for the pipe to become readable; a scanner that held its output back
    // until the end would leave early empty.
    if (::poll(&readable, 1, 10000) == 1) {
        char chunk[256];
        const ssize_t n = ::read(ends[0], chunk, sizeof chunk);
        if (n > 0)
            early.assign(chunk, static_cast<std::size_t>(n));
    }
    // Taken before the release: the first line must have arrived while the walk was still held.
    const bool stillHeld = gate.Held();
    gate.Release();
    run.join();
    // Closing the write end after the run lets the reads below end at end of file.
    std::fclose(out);
    std::string rest;
    char chunk[256];
    for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;)
        rest.append(chunk, static_cast<std::size_t>(n));
    ::close(ends[0]);

    EXPECT_EQ(early, tree.Path("a") + "\n");
    EXPECT_TRUE(stillHeld);
    EXPECT_EQ(status, kExitOk);
    // z holds only the empty y, so both are reported, z before y.
    EXPECT_EQ(early + rest, tree.Path("a") + "\n" + tree.Path("z") + "\n" + tree.Path("z/y") + "\n");
}
#endif

// A read stuck in the file system holds no stop up: once the grace is over,
// the run is ended (the program: as the signal would) without it.
TEST(RunScanner, StopEndsTheRunThoughAReadIsStuck)
{
    TempTree tree;
    tree.Folder("z/y");
    fakes::TracingFileSystem fs;
    fakes::ListingGate gate(tree.Path("z"));
    std::atomic<bool> stop{false};
    // The stop flag is raised as z's listing begins, and that listing is then held, as if the read
    // had hung.
    fs.beforeListing = [&, hold = gate.Hook()](const std::string& path) {
        stop = stop || path == tree.Path("z"); // Ctrl-C while z's listing hangs
        hold(path);
    };
    MemoryStream out;
    MemoryStream err;
    ScannerIo io;
    io.out = out.File();
    io.err = err.File();
    io.stop = &stop;
    std::atomic<bool> ended{false};
    // The run calls endNow when the grace is over; releasing the gate here lets the held listing
    // thread finish so the test can end.
    io.endNow = [&] { ended = true, gate.Release(); };
    // Releases the gate after 2000 × 10 ms = 20 seconds even if endNow never comes, so the test
    // cannot hang forever.
    std::thread guard([&] { // never ended, the listing is let go after a long while all the same
        for (int i = 0; i < 2000 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gate.Release();
    });
    // The stopped run ends with kExitSomeFailed and says on standard error that a read did not
    // return.
    EXPECT_EQ(RunScanner({"--defaults", tree.Root()}, fs, {}, io), kExitSomeFailed);
    guard.join();
    EXPECT_TRUE(ended);
    EXPECT_NE(err.Text().find("a read of the file system did not return"), std::string::npos) << err.Text();
}

TEST(RunScanner, StoreIsReadUnlessDefaultsAreAsked)
{
    TempTree tree;
    tree.Folder(".hidden");
    tree.Folder("shown");
    MemorySettingsStore store;
    // Check3 "1" ignores hidden folders, so only shown is printed, and the store is opened exactly
    // once.
    SaveSetting(store, keys::Check3, "1");
    int opened = 0;
    RunResult result = RunCli({tree.Root()}, NativeFileSystem(), &store, &opened);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(result.out, tree.Path("shown") + "\n");

    // --ignore-hidden=off overrides the stored "1", so .hidden is printed again.
    result = RunCli({"--ignore-hidden=off", tree.Root()}, NativeFileSystem(), &store);
    EXPECT_EQ(result.out, tree.Path(".hidden") + "\n" + tree.Path("shown") + "\n");

    opened = 0;
    // --defaults does not open the store, and at the defaults hidden folders are not ignored.
    result = RunCli({"--defaults", tree.Root()}, NativeFileSystem(), &store, &opened);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(result.out, tree.Path(".hidden") + "\n" + tree.Path("shown") + "\n");
}

TEST(RunScanner, IgnoreNamesFileReplacesTheList)
{
    TempTree tree;
    tree.Folder("RECYCLER");
    tree.Folder("Cache");
    tree.Folder(" lead");
    tree.Folder("lead");
    TempTree other; // the list file lives outside the scanned tree
    // The list gives two names, cache and " lead" with its blank, and replaces the default list.
    other.File("names.txt", "cache\r\n\n lead\n");
    const RunResult result = RunCli({"--defaults", "--ignore-names=" + other.Path("names.txt"), tree.Root()});
    EXPECT_EQ(result.status, kExitOk) << result.err;
    // RECYCLER is no longer ignored; "Cache" matches without regard to case;
    // " lead" matches only the name with the blank.
    EXPECT_EQ(result.out, tree.Path("lead") + "\n" + tree.Path("RECYCLER") + "\n");
}

// An ignore list saved as UTF-16 ("Unicode" in a Windows editor), in either
// byte order, ignores exactly its names; without its byte-order mark it is
// refused, never read as other names.
TEST(RunScanner, Utf16IgnoreNamesFileIsReadExactly)
{
    TempTree tree;
    tree.Folder("Grüße 日本");
    tree.Folder("kept");
    TempTree other; // the list lives outside the scanned tree
    for (const bool little : {true, false}) {
        std::string bytes;
        for (const char16_t unit : std::u16string(u"\uFEFFGrüße 日本\r\nnone")) {
            // Each UTF-16 unit becomes two bytes, low then high for little-endian or the other way
            // round, so both byte orders are written by hand.
            const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        // Each byte order is tried once with its byte-order mark and once without it: substr(2)
        // drops the mark's two bytes.
        for (const std::string& text : {bytes, bytes.substr(2)}) {
            const std::string names = other.File("names.txt", text);
            const RunResult result = RunCli({"--defaults", "--ignore-names=" + names, tree.Root()});
            // With the mark, the first name matches the folder and only kept is printed; without
            // it, the list is bad usage and nothing is scanned.
            EXPECT_EQ(result.status, text == bytes ? kExitOk : kExitUsage) << result.err;
            EXPECT_EQ(result.out, text == bytes ? tree.Path("kept") + "\n" : "");
        }
    }
}

TEST(RunScanner, UnreadableIgnoreNamesFileIsBadUsage)
{
    TempTree tree;
    // A list file that cannot be read stops the run before any scan, and the message names the
    // file.
    const RunResult result = RunCli({"--defaults", "--ignore-names=" + tree.Path("none.txt"), tree.Root()});
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_NE(result.err.find("none.txt"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

TEST(JsonLine, TextIsEscapedOrGivenAsBase64)
{
    EXPECT_EQ(JsonLine("found").Text("path", "a\"b\\c\n\x01\xC3\xA9").Object(),
              "{\"event\":\"found\",\"path\":\"a\\\"b\\\\c\\u000a\\u0001\xC3\xA9\"}");
    // A path that is not valid UTF-8 is given as path_base64 instead of path; counts and flags are
    // bare JSON values.
    EXPECT_EQ(JsonLine("kept").Text("path", "/a\xff").Count("n", 3).Flag("stopped", false).Object(),
              R"({"event":"kept","path_base64":"L2H/","n":3,"stopped":false})");
}

TEST(RunScanner, JsonLinesInResultOrderWithASummary)
{
    TempTree tree;
    tree.Folder("a/b");
    tree.File("c/f");
    std::string a = tree.Path("a");
    // Doubles each backslash so a Windows path matches its JSON escaping; at += 2 steps past the
    // pair just made, so "C:\t" becomes "C:\\t".
    for (std::size_t at = 0; (at = a.find('\\', at)) != std::string::npos; at += 2)
        a.insert(at, 1, '\\');
    const std::string b = a + (testing::kSeparator == '/' ? "/b" : "\\\\b");
    RunResult result = RunCli({"--defaults", "--json", tree.Root()});
    EXPECT_EQ(result.out, "{\"event\":\"found\",\"path\":\"" + a + "\"}\n{\"event\":\"found\",\"path\":\"" + b +
                              "\"}\n{\"event\":\"summary\",\"found\":2,\"unreadable\":0,\"stopped\":false}\n");
    // With --delete each folder is reported as removed, and the summary adds removed and kept
    // counts.
    result = RunCli({"--defaults", "--json", "--delete", tree.Root()});
    EXPECT_EQ(result.out, "{\"event\":\"removed\",\"path\":\"" + a + "\"}\n{\"event\":\"removed\",\"path\":\"" + b +
                              "\"}\n{\"event\":\"summary\",\"found\":2,\"unreadable\":0,\"removed\":2,\"kept\":0,"
                              "\"stopped\":false}\n");
}

#ifndef _WIN32
TEST(RunScanner, JunkListThatIsAFifoIsBadUsage)
{
    TempTree tree;
    ASSERT_EQ(::mkfifo(tree.Path("fifo").c_str(), 0600), 0);
    // A junk-names list that is a FIFO is refused as bad usage, and the message says which file
    // was meant.
    const RunResult result = RunCli({"--junk-names=" + tree.Path("fifo"), tree.Root()});
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_NE(result.err.find("junk-names file"), std::string::npos) << result.err;
}
#endif

#ifndef _WIN32
// A root on the kernel's own file systems is refused like a missing one,
// whatever the options: below /proc/PID, folders such as net list as empty.
TEST(RunScanner, RootOnAKernelFileSystemIsRefused)
{
    // Refused even with --skip-system=off, so the option does not reach this check.
    const RunResult result = RunCli({"--defaults", "--skip-system=off", "/proc/self/"});
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_EQ(result.err, "hollowmere-scan: cannot scan '/proc/self/': it lies on proc, a file system of the "
                          "kernel's own, which shows the running system, not files\n");
    EXPECT_EQ(result.out, "");
}
#endif

TEST(RunScanner, EveryRootIsCheckedBeforeAnyScan)
{
    TempTree tree;
    tree.Folder("good/empty");
    tree.File("file");
    // The good root is valid, yet nothing is printed: a root that is a file and one that is
    // missing stop the whole run, and both are named.
    const RunResult result = RunCli({"--defaults", tree.Path("good"), tree.Path("file"), tree.Path("missing")});
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_EQ(result.out, "");
    const std::string fileMessage = Quote(tree.Path("file")) + ": not a folder";
    const std::string missingMessage = Quote(tree.Path("missing"));
    EXPECT_NE(result.err.find(fileMessage), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(missingMessage), std::string::npos) << result.err;
}

TEST(RunScanner, UnreadableFolderIsNamedAndGivesStatusOne)
{
    TempTree tree;
    tree.Folder("top/locked/inner");
    tree.Folder("top/fine");
    tree.Folder("other");
    // Unreadable however the tests run, even as root.
    hm::fakes::TracingFileSystem fileSystem;
    // The listing of top/locked fails with EACCES whoever runs the tests, so the outcome does not
    // depend on permissions.
    fileSystem.FailListing(tree.Path("top/locked"), EACCES);
    const RunResult result = RunCli({"--defaults", tree.Root()}, fileSystem);
    EXPECT_EQ(result.status, kExitSomeFailed);
    EXPECT_EQ(result.err, "hollowmere-scan: cannot read '" + tree.Path("top/locked") + "': " +
                              std::strerror(EACCES) + "\n");
    // Neither the folder nor the one above it can be shown to be empty.
    EXPECT_EQ(result.out, tree.Path("other") + "\n" + tree.Path("top/fine") + "\n");
}

// What other programs keep is neither read nor listed, on each system's own
// file system; a maildir needs all three of its folders to be one.
TEST(RunScanner, ProtectedPlacesAreNeitherReadNorListed)
{
    TempTree tree;
    tree.File("repo/.git/HEAD", "ref: refs/heads/main\n");
    for (const char* folder : {"repo/.git/refs/heads", "repo/src", "mail/cur", "mail/new", "mail/tmp", "mail/.Sent/cur"})
        tree.Folder(folder);
    hm::fakes::TracingFileSystem fileSystem; // reading either would fail the scan
    // Either of these failed listings would be reported, so status kExitOk shows neither folder
    // was listed at all.
    fileSystem.FailListing(tree.Path("repo/.git"), EACCES);
    fileSystem.FailListing(tree.Path("mail/new"), EACCES);
    const RunResult result = RunCli({"--defaults", tree.Root()}, fileSystem);
    EXPECT_EQ(result.status, kExitOk) << result.err;
    // mail has cur, new and tmp and is left out whole; mail/.Sent has only cur, so it and its
    // empty cur are reported; repo holds .git, so only repo/src is reported.
    EXPECT_EQ(result.out, tree.Path("mail/.Sent") + "\n" + tree.Path("mail/.Sent/cur") + "\n" + tree.Path("repo/src") + "\n");
}

TEST(RunScanner, UsageMessagesGoToStandardError)
{
    // An unknown option goes to standard error with the program's prefix and a pointer to --help;
    // nothing reaches standard output.
    RunResult result = RunCli({"--frobnicate", "/"});
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("hollowmere-scan: unknown option '--frobnicate'", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("--help"), std::string::npos);

    // --version and --help write to standard output and end with kExitOk.
    result = RunCli({"--version"});
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.out, VersionText());
    EXPECT_EQ(result.out.rfind("hollowmere-scan ", 0), 0u);

    result = RunCli({"--help"});
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.out, HelpText());
    EXPECT_NE(result.out.find("--ignore-names=FILE"), std::string::npos);
}

TEST(RunScanner, ManyResultsAreAllPrinted)
{
    // Several buffers' worth of output: the same 300 folders below 30 roots.
    TempTree tree;
    // Each line is a path of more than 243 characters plus a newline; 300 folders under each of 30
    // roots give 9000 lines, over 2,196,000 bytes, above the 2 MiB checked below.
    const std::string longName(240, 'n');
    std::string once;
    for (int i = 0; i < 300; ++i) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%03d", i);
        tree.Folder(prefix + longName);
        once += tree.Path(prefix + longName) + "\n";
    }
    Names args{"--defaults"};
    std::string expected;
    for (int i = 0; i < 30; ++i) {
        args.push_back(tree.Root());
        expected += once;
    }
    // 2u << 20 is 2,097,152 bytes, so the output fills many stream buffers.
    ASSERT_GT(expected.size(), 2u << 20);
    const RunResult result = RunCli(args);
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.out.size(), expected.size());
    // EXPECT_TRUE on == keeps a failure from printing both multi-megabyte strings in full; the
    // size check above shows where they differ.
    EXPECT_TRUE(result.out == expected);
}

#ifndef _WIN32
// What the scan found is held as names, not as whole paths: a chain 30,000
// folders deep (paths of 900 MB together) goes within 1 GiB of address space.
TEST(RunScanner, DeepChainIsRemovedWithinBoundedMemory)
{
    TempTree tree;
    // Run under RunWithin with a ten-minute limit, so a run that grows past its memory or hangs
    // fails the test instead of stopping it.
    testing::MakeChain(tree.Path("deep"), 30000);
    const auto removed = [&] {
        ScannerIo io;
        // The printed paths are not checked here, so they go to /dev/null.
        io.out = std::fopen("/dev/null", "w");
        return RunScanner({"--defaults", "--delete", tree.Root()}, NativeFileSystem(), {}, io) == kExitOk;
    };
    EXPECT_EQ(RunWithin(std::chrono::minutes(10), removed), ChildEnd::Passed);
    EXPECT_FALSE(testing::Exists(tree.Path("deep")));
}

// A stop request between a zero-byte file's move aside and its removal ends
// the run after that folder: no file is left under another name, what went
// is printed and what stayed is named.
void StopHere(LeaseStep step, int)
{
    // Sends SIGTERM to this process just after a zero-byte file has been moved aside, which is the
    // moment the test below stops the run.
    if (step == LeaseStep::MovedAside)
        ::kill(::getpid(), SIGTERM);
}

// Content that arrives between the scan and the removal keeps its folder,
// whether it was to go to the trash or for good.
TEST(RunScanner, ContentArrivingAfterTheScanKeepsItsFolder)
{
    for (const char* removal : {"--trash", "--delete"}) {
        TempTree tree;
        tree.Folder("a");
        tree.Folder("b");
        TempTree bin;
        fakes::TracingFileSystem fs;
        int opened = 0; // by the scan, then by the removal
        // The scan opens a first, the removal second; late.txt is created at that second open,
        // after the scan has judged a empty.
        fs.fault = [&](fakes::TracingFileSystem::Call call, const std::string& path) {
            if (call == fakes::TracingFileSystem::Call::Open && path == tree.Path("a") && ++opened == 2)
                tree.File("a/late.txt", "x");
            return 0;
        };
        MemoryStream out;
        MemoryStream err;
        ScannerIo io;
        io.out = out.File();
        io.err = err.File();
        // For --trash the run gets a trash that moves folders into bin, a tree apart from the
        // scanned one.
        const auto trash = [&] { return std::unique_ptr<TrashService>(new fakes::RenamingTrash(bin.Root())); };
        // Either way a keeps late.txt, b is still removed, the status is kExitSomeFailed and a is
        // named on standard error.
        const int status = RunScanner({"--defaults", removal, tree.Root()}, fs, {}, io, trash);
        EXPECT_EQ(status, kExitSomeFailed) << removal;
        EXPECT_EQ(testing::ReadFile(tree.Path("a/late.txt")), "x") << removal;
        EXPECT_FALSE(testing::Exists(tree.Path("b"))) << removal;
        EXPECT_NE(err.Text().find(Quote(tree.Path("a"))), std::string::npos) << err.Text();
    }
}

TEST(RunScanner, StopRequestEndsTheRemovalAfterTheFolderAtHand)
{
    TempTree tree;
    tree.EmptyFile("a/zero");
    tree.EmptyFile("b/zero");
    const auto stopped = [&] {
        // With StopSignals in scope, the SIGTERM from StopHere is expected to raise the flag
        // io.stop points at rather than end the child.
        StopSignals signals;
        // StopHere runs at each lease step of the removal, so the stop arrives between the move
        // aside and the removal.
        SetLeaseStepSeam(StopHere);
        MemoryStream out;
        MemoryStream err;
        ScannerIo io;
        io.out = out.File();
        io.err = err.File();
        io.stop = &StopSignals::Requested();
        // a is removed and printed; b is reported as not removed because the run was stopped.
        return RunScanner({"--defaults", "--delete", tree.Root()}, NativeFileSystem(), {}, io) == kExitSomeFailed &&
               out.Text() == tree.Path("a") + "\n" &&
               err.Text() == Quote(tree.Path("b")).insert(0, "hollowmere-scan: ") +
                                 " could not be removed: the run was stopped\n";
    };
    EXPECT_EQ(RunWithin(std::chrono::minutes(1), stopped), ChildEnd::Passed);
    EXPECT_FALSE(testing::Exists(tree.Path("a")));
    EXPECT_TRUE(testing::Exists(tree.Path("b/zero")));
    // No entry below the root may start with ".hollowmere-", so no file was left under the name it
    // had while moved aside.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.Root()))
        EXPECT_NE(entry.path().filename().string().rfind(".hollowmere-", 0), 0u) << entry.path();
}
#endif

} // namespace
} // namespace hm::cli
