#include "scan/scan_engine.h"

#include "fakes/filesystem.h"
#include "fakes/mounts.h"
#include "fakes/temp_tree.h"
#include "platform/filesystem.h"
#include "fakes/memory_settings_store.h"
#include "scan/scan_listener.h"
#include "settings/options.h"
#include "settings/stored_scan_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace hm {
namespace {

// Readers where their number doesn't matter: 2, or HOLLOWMERE_TEST_READERS
// (the thread-sanitizer runs try 2 and 32).
unsigned Readers()
{
    const char* given = std::getenv("HOLLOWMERE_TEST_READERS");
    return given && std::atoi(given) > 0 ? static_cast<unsigned>(std::atoi(given)) : 2u;
}

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TempTree;

// Collects what a scan hands out.
class Recorder : public ScanListener {
public:
    void FolderFound(const std::string& path) override
    {
        found.push_back(path);
        if (onFound)
            onFound(path);
    }
    void ScanFailed(const ScanFailure& failure) override { failures.push_back(failure); }

    std::vector<std::string> found;
    std::vector<ScanFailure> failures;
    std::function<void(const std::string&)> onFound;
};

ScanOptions Options(bool zeroBytes = true, bool skipSystem = true, bool ignoreHidden = false,
                    std::vector<std::string> ignoreNames = {})
{
    ScanOptions options;
    options.zeroByteFilesCountAsEmpty = zeroBytes;
    options.skipSystemFolders = skipSystem;
    options.ignoreHiddenFolders = ignoreHidden;
    options.ignoreNames = std::move(ignoreNames);
    return options;
}

// path below tree's root, spelled with "/" whatever the system.
std::string Relative(const TempTree& tree, const std::string& path)
{
    std::string relative = path.substr(std::min(path.size(), tree.Root().size() + 1));
    if (testing::kSeparator != '/') {
        EXPECT_EQ(relative.find('/'), std::string::npos) << path << " mixes separators";
        std::replace(relative.begin(), relative.end(), testing::kSeparator, '/');
    }
    return relative;
}

// Scans roots and returns the results with tree's root cut off the front.
struct Outcome {
    std::vector<std::string> found;
    std::vector<ScanFailure> failures;
};

// Walks root on the machine's file system, reading the options from store as
// the engine goes.
Recorder ScanFromStore(const std::string& root, const SettingsStore& store, unsigned threads,
                       std::function<void(const std::string&)> onFound = {})
{
    StoredScanOptions source(store);
    ScanEngine engine(NativeFileSystem(), source, threads);
    Recorder recorder;
    recorder.onFound = std::move(onFound);
    const std::atomic<bool> stop{false};
    engine.SearchEmptyFoldersinFolder(root, recorder, stop);
    return recorder;
}

// Built up in steps: GCC 12 warns wrongly about "literal" + std::to_string().
std::string Numbered(const char* prefix, unsigned long i)
{
    std::string text = prefix;
    text += std::to_string(i);
    return text;
}

Outcome Scan(const TempTree& tree, const std::vector<std::string>& roots, ScanOptions options = Options(),
             unsigned threads = Readers(), FileSystem& fs = NativeFileSystem())
{
    ScanOptionsSource source(std::move(options));
    ScanEngine engine(fs, source, threads);
    Recorder recorder;
    const std::atomic<bool> stop{false};
    engine.ScanRoots(roots, recorder, stop);
    Outcome outcome;
    for (const std::string& path : recorder.found) {
        EXPECT_EQ(path.rfind(tree.Root(), 0), 0u) << path << " lies outside the tree";
        outcome.found.push_back(Relative(tree, path));
    }
    outcome.failures = recorder.failures;
    return outcome;
}

Outcome Scan(const TempTree& tree, ScanOptions options = Options(), unsigned threads = Readers())
{
    return Scan(tree, {tree.Root()}, std::move(options), threads);
}

TEST(ScanEngineTest, ChainOfEmptyFoldersIsListedParentFirst)
{
    TempTree tree;
    tree.Folder("A/B/C");
    tree.Folder("D");
    const Outcome outcome = Scan(tree);
    EXPECT_THAT(outcome.found, ElementsAre("A", "A/B", "A/B/C", "D"));
    EXPECT_THAT(outcome.failures, IsEmpty());
}

TEST(ScanEngineTest, MountPointsAndTheFoldersAboveThemAreNeverListed)
{
    TempTree tree;
    TempTree mounted;
    mounted.Folder("inside/empty");
    tree.Folder("A/B/m");
    tree.Folder("A/C");
    const auto bind = testing::ScopedMount::Bind(mounted.Root(), tree.Path("A/B/m"));
    if (!bind.Mounted())
        GTEST_SKIP() << bind.Why();
    // A bind mount shares the device number: only the mount itself tells.
    const Outcome outcome = Scan(tree);
    EXPECT_THAT(outcome.found, ElementsAre("A/B/m/inside", "A/B/m/inside/empty", "A/C"));
    EXPECT_THAT(outcome.failures, IsEmpty());
}

TEST(ScanEngineTest, OneFileSystemEntersNoBindMount)
{
    TempTree tree;
    TempTree mounted;
    mounted.Folder("inside/empty");
    tree.Folder("E");
    tree.Folder("m");
    const auto bind = testing::ScopedMount::Bind(mounted.Root(), tree.Path("m"));
    if (!bind.Mounted())
        GTEST_SKIP() << bind.Why();
    ScanOptions options = Options();
    EXPECT_THAT(Scan(tree, options).found, ElementsAre("E", "m/inside", "m/inside/empty"));
    options.oneFileSystem = true;
    EXPECT_THAT(Scan(tree, options).found, ElementsAre("E"));
}

TEST(ScanEngineTest, JunkFilesDontCountUnderEitherZeroByteRule)
{
    TempTree tree;
    tree.File("J/Thumbs.db", "thumbs");
    tree.File("J2/._note", "fork");
    tree.File("JZ/DESKTOP.INI", "x");
    tree.EmptyFile("JZ/zero");
    tree.File("K/Thumbs.db.bak", "x");
    tree.File("K2/a._b", "x");
    for (const bool zeroBytes : {true, false}) {
        ScanOptions options = Options(zeroBytes);
        EXPECT_THAT(Scan(tree, options).found, IsEmpty());
        options.junk = std::make_shared<const JunkNames>(JunkNames::BuiltIn());
        const std::vector<std::string> expected{"J", "J2", "JZ"};
        EXPECT_EQ(Scan(tree, options).found,
                  zeroBytes ? expected : std::vector<std::string>(expected.begin(), expected.end() - 1));
    }
    ScanOptions custom = Options();
    custom.junk = std::make_shared<const JunkNames>(JunkNames({"thumbs*", "*", "desktop.ini"}));
    EXPECT_THAT(Scan(tree, custom).found, ElementsAre("J", "JZ", "K"));
}

TEST(ScanEngineTest, AgeLimitLooksAtTheWholeTree)
{
    TempTree tree;
    tree.Folder("Old/a/b");
    tree.EmptyFile("Old/a/b/c/new");
    tree.Folder("Quiet/x");
    tree.EmptyFile("Quiet/zero");
    tree.Folder("Fresh");
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    for (const char* path : {"Old/a/b/c", "Old/a/b", "Old/a", "Old", "Quiet/x", "Quiet/zero", "Quiet"}) {
        std::error_code error;
        std::filesystem::last_write_time(testing::NativePath(tree.Path(path)), past, error);
        if (error)
            GTEST_SKIP() << "cannot set the time of " << path << ": " << error.message();
    }
    ScanOptions options = Options();
    EXPECT_THAT(Scan(tree, options).found,
                ElementsAre("Fresh", "Old", "Old/a", "Old/a/b", "Old/a/b/c", "Quiet", "Quiet/x"));
    using namespace std::chrono;
    options.modifiedAtOrBefore = duration_cast<seconds>(system_clock::now().time_since_epoch()).count() - 86400;
    EXPECT_THAT(Scan(tree, options).found, ElementsAre("Quiet", "Quiet/x"));
}

TEST(ScanEngineTest, DepthLimitNeverGuessesBeyondIt)
{
    TempTree tree;
    tree.Folder("A/B/C");
    tree.Folder("D/E");
    fakes::TracingFileSystem fs;
    fs.FailListing(tree.Path("A/B/C"), EACCES);
    ScanOptions options = Options();
    options.maxDepth = 2;
    const Outcome limited = Scan(tree, {tree.Root()}, options, Readers(), fs);
    EXPECT_THAT(limited.found, ElementsAre("D", "D/E"));
    EXPECT_THAT(limited.failures, IsEmpty()); // A/B/C was never read
    options.maxDepth = 3;
    EXPECT_THAT(Scan(tree, options).found, ElementsAre("A", "A/B", "A/B/C", "D", "D/E"));
}

TEST(ScanEngineTest, KernelFileSystemsAreNotEntered)
{
    TempTree tree;
    tree.Folder("A/proc");
    tree.Folder("A/sys");
    tree.Folder("B");
    auto proc = testing::ScopedMount::OfType("proc", tree.Path("A/proc"));
    auto sys = testing::ScopedMount::OfType("sysfs", tree.Path("A/sys"));
    if (!proc.Mounted() || !sys.Mounted())
        GTEST_SKIP() << proc.Why();
    // Their zero-byte files would otherwise make hundreds of "empty" folders.
    const Outcome outcome = Scan(tree);
    EXPECT_THAT(outcome.found, ElementsAre("B"));
    EXPECT_THAT(outcome.failures, IsEmpty());
}

TEST(ScanEngineTest, EmptyRootYieldsNothing)
{
    TempTree tree;
    EXPECT_THAT(Scan(tree).found, IsEmpty());
}

TEST(ScanEngineTest, FileAnywhereBelowKeepsEveryFolderAboveOut)
{
    TempTree tree;
    tree.File("A/B/C/deep.txt");
    tree.Folder("A/B/C/D/E");
    tree.Folder("A/F");
    tree.File("G/.hidden");           // hidden files count
    tree.File(".hiddenfolder/H/x.txt"); // so do files in hidden folders
    const Outcome outcome = Scan(tree);
    EXPECT_THAT(outcome.found, ElementsAre("A/B/C/D", "A/B/C/D/E", "A/F"));
}

TEST(ScanEngineTest, ZeroByteRule)
{
    TempTree tree;
    tree.EmptyFile("Z/a");
    tree.EmptyFile("Z/sub/b");
    tree.EmptyFile("Mixed/a");
    tree.File("Mixed/b", std::string(5, 'x'));
    tree.EmptyFile("Deep/ok/a");
    tree.File("Deep/bad/b");
    tree.Folder("Empty");

    EXPECT_THAT(Scan(tree, Options(true)).found, ElementsAre("Deep/ok", "Empty", "Z", "Z/sub"));
    EXPECT_THAT(Scan(tree, Options(false)).found, ElementsAre("Empty"));
}

TEST(ScanEngineTest, HiddenFolderRule)
{
    TempTree tree;
    tree.Folder(".h/inner");
    tree.EmptyFile(".z/a"); // a file directly in it: the hidden rule doesn't apply
    tree.Folder("plain");

    EXPECT_THAT(Scan(tree, Options(true, true, true)).found, ElementsAre(".h/inner", ".z", "plain"));
    EXPECT_THAT(Scan(tree, Options(true, true, false)).found, ElementsAre(".h", ".h/inner", ".z", "plain"));
    EXPECT_THAT(Scan(tree, Options(false, true, true)).found, ElementsAre(".h/inner", "plain"));
}

TEST(ScanEngineTest, IgnoreNamesMatchWholeNamesWithoutRegardToCase)
{
    TempTree tree;
    tree.Folder("recycled/inside");
    tree.Folder("RECYCLER");
    tree.Folder("Recyclers");
    tree.Folder("ÄRGER");
    tree.Folder("$NtUninstallKB12345$");
    // Through the store, as the settings dialog leaves it: blank lines, and a
    // line with a leading blank that must not be trimmed.
    MemorySettingsStore store;
    SaveSetting(store, keys::Text1, "\r\nRecycled\r\n\r\n RECYCLER\r\nNtUninstall\r\närger\r\n");
    const Recorder recorder = ScanFromStore(tree.Root(), store, 2);
    std::vector<std::string> found;
    for (const std::string& path : recorder.found)
        found.push_back(Relative(tree, path));
    EXPECT_THAT(found, ElementsAre("$NtUninstallKB12345$", "recycled/inside", "RECYCLER", "Recyclers"));
}

TEST(ScanEngineTest, LinksAreNeverEnteredAndCountAsFiles)
{
    TempTree outside;
    outside.Folder("far/away");
    TempTree tree;
    tree.Folder("loop/x");
    tree.Link("loop/back", "..");             // a loop back up
    tree.Link("out/there", outside.Root());   // a folder outside the root
    if (testing::DanglingLinksShow())
        tree.Link("dangling/broken", "nowhere"); // points at nothing
    tree.Folder("clean");
    const Outcome outcome = Scan(tree);
    EXPECT_THAT(outcome.found, ElementsAre("clean", "loop/x"));
    EXPECT_THAT(outcome.failures, IsEmpty());
}

TEST(ScanEngineTest, NestedAndRepeatedRootsListFoldersAgain)
{
    TempTree tree;
    tree.Folder("A/B");
    const Outcome outcome = Scan(tree, {tree.Root(), tree.Path("A"), tree.Root() + testing::kSeparator});
    EXPECT_THAT(outcome.found, ElementsAre("A", "A/B", "A/B", "A", "A/B"));
}

TEST(ScanEngineTest, OddNamesAndOrder)
{
    TempTree tree;
#ifdef _WIN32
    // Windows names can't differ by case alone, nor hold a line feed.
    for (const char* name : {"b", "a", "C", "_x", "with space", "äa", "Äb", "Zz"})
        tree.Folder(name);
    EXPECT_THAT(Scan(tree).found, ElementsAre("_x", "a", "b", "C", "with space", "Zz", "äa", "Äb"));
#else
    for (const char* name : {"b", "B", "a", "C", "_x", "with space", "new\nline", "äa", "Äb", "Zz"})
        tree.Folder(name);
    const Outcome outcome = Scan(tree);
    // Case-insensitive; "B" and "b" fold alike and fall back to their bytes.
    EXPECT_THAT(outcome.found,
                ElementsAre("_x", "a", "B", "b", "C", "new\nline", "with space", "Zz", "äa", "Äb"));
#endif
}

TEST(ScanEngineTest, SystemFoldersBelowAnyRootAreSkippedByPath)
{
    // Folders under /usr etc. can't be made here; what can be checked is that
    // a folder merely named like one is not taken for it.
    TempTree tree;
    tree.Folder("usr");
    tree.Folder("etc/x");
    EXPECT_THAT(Scan(tree).found, ElementsAre("etc", "etc/x", "usr"));
}

// The same tree seen through a file system that spells paths the Windows
// way: results join names with a backslash and the system-directory rule
// searches for the Windows folder anywhere in the path.
class WindowsStyleFileSystem final : public fakes::TracingFileSystem {
public:
    explicit WindowsStyleFileSystem(std::string windowsFolder) : windowsFolder_(std::move(windowsFolder)) {}
    PathStyle Style() const override { return PathStyle::Windows; }
    std::string WindowsFolder() const override { return windowsFolder_; }
    int OpenFolder(const std::string& path, bool followLink, Handle& folder) override
    {
        std::string posix = path;
        std::replace(posix.begin(), posix.end(), '\\', '/');
        return TracingFileSystem::OpenFolder(posix, followLink, folder);
    }

private:
    std::string windowsFolder_;
};

TEST(ScanEngineTest, WindowsStylePathsAndSystemFolders)
{
    TempTree tree;
    tree.Folder("Windows/Temp/x");
    tree.Folder("windows.old/y");
    tree.Folder("Data");
    WindowsStyleFileSystem fs(tree.Root() + "\\WINDOWS");
    ScanOptionsSource source(Options());
    ScanEngine engine(fs, source, 2);
    Recorder recorder;
    const std::atomic<bool> stop{false};
    engine.SearchEmptyFoldersinFolder(tree.Root() + "\\", recorder, stop);
    EXPECT_THAT(recorder.found, ElementsAre(tree.Root() + "\\Data"));

    ScanOptionsSource systemOff(Options(true, false));
    ScanEngine engineOff(fs, systemOff, 2);
    Recorder all;
    engineOff.SearchEmptyFoldersinFolder(tree.Root() + "\\", all, stop);
    EXPECT_THAT(all.found, ElementsAre(tree.Root() + "\\Data", tree.Root() + "\\Windows",
                                       tree.Root() + "\\Windows\\Temp", tree.Root() + "\\Windows\\Temp\\x",
                                       tree.Root() + "\\windows.old", tree.Root() + "\\windows.old\\y"));
}

// A stored list of 10,000 names, read through the store, keeps out the
// folder named by its last line; a change of the store takes effect.
TEST(ScanEngineTest, LongIgnoreListFromTheStore)
{
    TempTree tree;
    tree.Folder("keep");
    tree.Folder("LAST one");
    std::string text;
    for (int i = 0; i < 9999; ++i) {
        text += Numbered("n", static_cast<unsigned long>(i));
        text += "\r\n";
    }
    text += "last ONE";
    MemorySettingsStore store;
    SaveSetting(store, "Text1", text);
    EXPECT_THAT(ScanFromStore(tree.Root(), store, 2).found, ElementsAre(tree.Path("keep")));
    SaveSetting(store, "Text1", "keep");
    EXPECT_THAT(ScanFromStore(tree.Root(), store, 2).found, ElementsAre(tree.Path("LAST one")));
}

// The machine's file system with one private tree standing in for "/": a
// folder's canonical path is its real one with the tree's root cut off, so
// the tree's "usr" is /usr to the rules. The roots are still written as
// real paths; only where they lead counts.
class RerootedFileSystem final : public fakes::TracingFileSystem {
public:
    explicit RerootedFileSystem(std::string top) : top_(std::move(top)) {}
    int CanonicalFolderPath(Handle folder, const std::string& path, std::string& canonical) override
    {
        if (const int error = TracingFileSystem::CanonicalFolderPath(folder, path, canonical))
            return error;
        if (canonical.rfind(top_, 0) != 0)
            return EXDEV;
        canonical.erase(0, top_.size());
        if (canonical.empty())
            canonical = "/";
        return 0;
    }

private:
    std::string top_;
};

#ifndef _WIN32 // POSIX path forms; the Win32 file system has its own test of canonical roots
// Whether the scan sees "//usr", "/x/../usr", "./usr", a relative root or a
// link to /usr for what it is: with the system rule on, nothing below it is
// listed, and with it off the results are clean, full paths.
TEST(ScanEngineTest, RootsAreJudgedWhereTheyReallyLie)
{
    TempTree tree;
    tree.Folder("usr/share/empty");
    tree.Folder("usr/local");
    tree.Folder("home/ann");
    tree.Link("home/ann/tools", "../../usr");
    RerootedFileSystem fs(tree.Root());

    const std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(tree.Path("home"));
    const std::vector<std::string> roots{
        "/" + tree.Path("usr"),
        tree.Path("home/../usr"),
        tree.Path("./usr/"),
        tree.Path("usr") + "//./",
        "../usr",
        "./ann/tools",
        tree.Path("home/ann/tools"),
        tree.Path("home/ann/tools/"),
    };
    for (const std::string& root : roots) {
        ScanOptionsSource skip(Options(true, true));
        ScanEngine skipping(fs, skip, 2);
        Recorder skipped;
        const std::atomic<bool> stop{false};
        skipping.SearchEmptyFoldersinFolder(root, skipped, stop);
        EXPECT_THAT(skipped.found, IsEmpty()) << root;
        EXPECT_THAT(skipped.failures, IsEmpty()) << root;

        ScanOptionsSource all(Options(true, false));
        ScanEngine listing(fs, all, 2);
        Recorder listed;
        listing.SearchEmptyFoldersinFolder(root, listed, stop);
        EXPECT_THAT(listed.found, ElementsAre("/usr/local", "/usr/share", "/usr/share/empty")) << root;
    }
    std::filesystem::current_path(previous);

    // A root that only looks like a system tree is walked as what it is.
    ScanOptionsSource skip(Options(true, true));
    ScanEngine engine(fs, skip, 2);
    Recorder home;
    const std::atomic<bool> stop{false};
    engine.SearchEmptyFoldersinFolder(tree.Path("usr/../home"), home, stop);
    EXPECT_THAT(home.found, IsEmpty()); // ann holds a link, which counts as a file
    tree.Folder("home/bob");
    Recorder bob;
    engine.SearchEmptyFoldersinFolder(tree.Path("usr/../home"), bob, stop);
    EXPECT_THAT(bob.found, ElementsAre("/home/bob"));
}

// On the machine's own file system: results begin with the root's real,
// absolute path, and the progress shows it too.
TEST(ScanEngineTest, ResultsBeginWithTheRootsCanonicalPath)
{
    TempTree tree;
    tree.Folder("data/a/b");
    tree.Folder("side");
    tree.Link("link", "data");
    const std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(tree.Root());
    const std::vector<std::string> roots{"data", "./data", "side/../data/", "link", "./link/."};
    for (const std::string& root : roots) {
        ScanOptionsSource source(Options());
        ScanEngine engine(NativeFileSystem(), source, 2);
        Recorder recorder;
        ScanProgress progress;
        const std::atomic<bool> stop{false};
        engine.SearchEmptyFoldersinFolder(root, recorder, stop, &progress);
        EXPECT_THAT(recorder.found, ElementsAre(tree.Path("data/a"), tree.Path("data/a/b"))) << root;
        EXPECT_EQ(progress.CurrentPath().rfind(tree.Path("data"), 0), 0u) << progress.CurrentPath();
    }
    std::filesystem::current_path(previous);
    const Outcome outcome = Scan(tree, {"/" + tree.Path("side//../data//a")});
    EXPECT_THAT(outcome.found, ElementsAre("data/a/b"));
}
#endif

// A root the file system can't place is refused under the name it was given,
// rather than walked under a name that is not where its folders are.
TEST(ScanEngineTest, RootWithoutACanonicalPathIsAFailure)
{
    TempTree tree;
    tree.Folder("a/empty");
    RerootedFileSystem elsewhere("/no/such/top");
    ScanOptionsSource source(Options());
    ScanEngine engine(elsewhere, source, 2);
    Recorder recorder;
    const std::atomic<bool> stop{false};
    engine.SearchEmptyFoldersinFolder(tree.Path("a"), recorder, stop);
    EXPECT_THAT(recorder.found, IsEmpty());
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].path, tree.Path("a"));
    EXPECT_EQ(recorder.failures[0].step, kStepOpenRoot);
    EXPECT_EQ(elsewhere.OpenNow(), 0u);
}

TEST(ScanEngineTest, RootThatCannotBeOpenedIsReportedAndNextRootGoesOn)
{
    TempTree tree;
    tree.Folder("A");
    tree.File("file.txt");
    const Outcome outcome = Scan(tree, {tree.Path("missing"), tree.Path("file.txt"), tree.Root()});
    EXPECT_THAT(outcome.found, ElementsAre("A"));
    ASSERT_EQ(outcome.failures.size(), 2u);
    EXPECT_EQ(outcome.failures[0].path, tree.Path("missing"));
    EXPECT_EQ(outcome.failures[0].step, 122);
    EXPECT_EQ(outcome.failures[0].description, std::strerror(ENOENT));
    EXPECT_EQ(outcome.failures[1].path, tree.Path("file.txt"));
    EXPECT_EQ(outcome.failures[1].description, std::strerror(ENOTDIR));
}

TEST(ScanEngineTest, UnreadableFolderIsAFailureAndKeepsItsAncestorsOut)
{
    TempTree tree;
    tree.Folder("P/Q/locked/inner");
    tree.Folder("P/Q/sibling");
    tree.Folder("P/R");
    tree.Folder("S");
    fakes::TracingFileSystem fs;
    fs.FailListing(tree.Path("P/Q/locked"), EACCES);
    const Outcome outcome = Scan(tree, {tree.Root()}, Options(), Readers(), fs);
    EXPECT_THAT(outcome.found, ElementsAre("P/Q/sibling", "P/R", "S"));
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].path, tree.Path("P/Q/locked"));
    EXPECT_EQ(outcome.failures[0].step, 112);
    EXPECT_EQ(outcome.failures[0].description, std::strerror(EACCES));
}

TEST(ScanEngineTest, FolderThatCannotBeOpenedIsAFailureToo)
{
    TempTree tree;
    tree.Folder("A/closed");
    tree.Folder("B");
    fakes::TracingFileSystem fs;
    fs.FailOpening(tree.Path("A/closed"), EACCES);
    const Outcome outcome = Scan(tree, {tree.Root()}, Options(), Readers(), fs);
    EXPECT_THAT(outcome.found, ElementsAre("B"));
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].path, tree.Path("A/closed"));
    EXPECT_EQ(outcome.failures[0].step, 112);
}

TEST(ScanEngineTest, UnreadableRootIsAFailureWithNoResults)
{
    TempTree tree;
    tree.Folder("A");
    fakes::TracingFileSystem fs;
    fs.FailListing(tree.Root(), EIO);
    const Outcome outcome = Scan(tree, {tree.Root()}, Options(), Readers(), fs);
    EXPECT_THAT(outcome.found, IsEmpty());
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].step, 112);
    EXPECT_EQ(outcome.failures[0].description, std::strerror(EIO));
}

TEST(ScanEngineTest, FolderSwappedForALinkIsNotEntered)
{
    // The listing says "folder" for a link, as if it had been swapped in after
    // the listing: opening it must refuse, and it counts as a file.
    TempTree outside;
    outside.Folder("empty");
    TempTree tree;
    tree.Link("A/link", outside.Root());
    tree.Folder("B");
    fakes::TracingFileSystem fs;
    fs.DisguiseType(EntryType::Link, EntryType::Folder);
    const Outcome outcome = Scan(tree, {tree.Root()}, Options(), Readers(), fs);
    EXPECT_THAT(outcome.found, ElementsAre("B"));
    EXPECT_THAT(outcome.failures, IsEmpty());
}

TEST(ScanEngineTest, ListingWithoutTypesGivesTheSameResult)
{
    TempTree tree;
    tree.EmptyFile("Z/zero");
    tree.File("F/full", std::string(3, 'x'));
    tree.Link("L/loop", "..");
    tree.Folder("E/F");
    fakes::TracingFileSystem fs;
    for (EntryType type : {EntryType::Folder, EntryType::RegularFile, EntryType::Link})
        fs.DisguiseType(type, EntryType::Unknown);
    const Outcome outcome = Scan(tree, {tree.Root()}, Options(), Readers(), fs);
    EXPECT_THAT(outcome.found, ElementsAre("E", "E/F", "Z"));
}

using Call = fakes::TracingFileSystem::Call;

// One reader, the whole tree read before it is judged: the calls come in
// one order.
Recorder ReadThenJudge(FileSystem& fs, const TempTree& tree, const std::atomic<bool>& stop,
                       std::size_t openLimit = 128)
{
    ScanOptionsSource source(Options());
    ScanEngine engine(fs, source, 1);
    engine.SetResultsAsRead(false);
    engine.SetOpenFolderLimit(openLimit);
    Recorder recorder;
    engine.SearchEmptyFoldersinFolder(tree.Root(), recorder, stop);
    return recorder;
}

// A look-up that fails (of an entry's type, or of a size left for later)
// leaves its folder and those above it unread; its subfolders are read.
TEST(ScanEngineTest, FailedLookUpIsAFailureOfItsFolder)
{
    TempTree tree;
    tree.Folder("P/A/sub");
    tree.Folder("P/A/other");
    tree.EmptyFile("Z/zero");
    tree.Folder("Z/sub");
    fakes::TracingFileSystem fs;
    fs.DisguiseType(EntryType::Folder, EntryType::Unknown);
    fs.fault = [&](Call call, const std::string& path) {
        return call == Call::Inspect && (path == tree.Path("P/A/sub") || path == tree.Path("Z/zero")) ? EIO : 0;
    };
    const Outcome outcome = Scan(tree, {tree.Root()}, Options(), Readers(), fs);
    ASSERT_FALSE(outcome.failures.empty());
    EXPECT_EQ(outcome.failures[0].path, tree.Path("P/A"));
    EXPECT_EQ(outcome.failures[0].description, std::strerror(EIO));
#ifndef _WIN32 // a Windows listing gives the sizes
    EXPECT_THAT(outcome.found, ElementsAre("P/A/other", "Z/sub"));
    EXPECT_EQ(outcome.failures.back().path, tree.Path("Z"));
#endif
}

TEST(ScanEngineTest, NameGivenTwiceByAListingIsOneEntry)
{
    TempTree tree;
    tree.Folder("A/B");
    tree.EmptyFile("Z/zero");
    fakes::TracingFileSystem fs;
    fs.RepeatEntries();
    EXPECT_THAT(Scan(tree, {tree.Root()}, Options(), Readers(), fs).found, ElementsAre("A", "A/B", "Z"));
}

// EINTR and EAGAIN are asked again a few times, never after a stop.
TEST(ScanEngineTest, InterruptedCallsAreMadeAgainAFewTimes)
{
    TempTree tree;
    tree.Folder("Busy");
    tree.Folder("Forever");
    for (bool stopThere : {false, true}) {
        std::map<std::string, int> calls;
        std::atomic<bool> stop{false};
        fakes::TracingFileSystem fs;
        fs.fault = [&](Call call, const std::string& path) {
            const int made = ++calls[path];
            if (call == Call::List && path == tree.Path("Forever"))
                return stop = stopThere, EINTR;
            return call == Call::List && path == tree.Path("Busy") && made <= 3 ? EAGAIN : 0;
        };
        const Recorder recorder = ReadThenJudge(fs, tree, stop);
        EXPECT_LE(calls[tree.Path("Forever")], stopThere ? 2 : 20) << "its open and the listings";
        if (stopThere)
            continue;
        EXPECT_THAT(recorder.found, ElementsAre(tree.Path("Busy")));
        ASSERT_EQ(recorder.failures.size(), 1u);
        EXPECT_EQ(recorder.failures[0].description, std::strerror(EINTR));
    }
}

// After a stop no call begins: no listing, no look-up of a listing under
// way, no size left for later.
TEST(ScanEngineTest, NoCallBeginsAfterAStop)
{
    TempTree tree;
    for (int i = 0; i < 10; ++i) {
        tree.EmptyFile(Numbered("d", i) + "/zero");
        tree.Folder(Numbered("d", i) + "/sub");
    }
    for (std::size_t stopAt : {3u, 15u, 30u}) {
        fakes::TracingFileSystem fs;
        fs.DisguiseType(EntryType::Folder, EntryType::Unknown);
        std::atomic<bool> stop{false};
        std::size_t calls = 0;
        std::size_t late = 0;
        // Outside the tree: the look along the root's way up, not the reading.
        fs.fault = [&](Call, const std::string& path) {
            if (path.rfind(tree.Root(), 0) == 0 && (stop ? ++late != 0 : ++calls == stopAt))
                stop = true;
            return 0;
        };
        ReadThenJudge(fs, tree, stop);
        EXPECT_EQ(late, 0u) << "stopped at call " << stopAt;
        EXPECT_EQ(fs.OpenNow(), 0u);
    }
}

// Past the open-folder budget folders are opened again by name: one that is
// not the folder read (the folder above renamed away for a moment, or
// another put in its place) gives nothing that counts.
TEST(ScanEngineTest, FolderOpenedAgainByNameIsProvedToBeTheOneRead)
{
    for (bool swapped : {false, true}) {
        TempTree tree;
        tree.File("a/b/c/data", "x");
        tree.Folder("e");
        fakes::TracingFileSystem fs;
        int opened = 0;
        fs.fault = [&](Call call, const std::string& path) {
            if (call != Call::Open || path != tree.Path("a") || ++opened != 2)
                return 0;
            if (!swapped)
                return ENOENT;
            std::filesystem::rename(tree.Path("a"), tree.Path("away"));
            tree.Folder("a/b");
            return 0;
        };
        const Recorder recorder = ReadThenJudge(fs, tree, std::atomic<bool>{false}, 1);
        EXPECT_THAT(recorder.found, ElementsAre(tree.Path("e"))) << swapped;
        ASSERT_EQ(recorder.failures.size(), 1u);
        EXPECT_EQ(recorder.failures[0].path, tree.Path("a/b"));
    }
}

// A folder that always holds a file with content under changing names,
// listed while "old" had it and looked up once "new" had it and "old" came
// back empty, is read again; one that changes at every listing, three times.
TEST(ScanEngineTest, ZeroByteJudgementIsMadeAgainBetweenTwoEqualChangeTimes)
{
    TempTree tree;
    tree.File("F/old", "data");
    tree.Folder("F/sub");
    tree.EmptyFile("Z/zero");
    tree.EmptyFile("Busy/zero");
    fakes::TracingFileSystem fs;
    fs.fault = [&](Call call, const std::string& path) {
        if (call == Call::Inspect && path == tree.Path("F/old") && !testing::Exists(tree.Path("F/new"))) {
            tree.File("F/new", "data");
            std::filesystem::remove(path);
            tree.EmptyFile("F/old");
        }
        if (call == Call::List && path == tree.Path("Busy")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15)); // past the clock's tick
            tree.EmptyFile("Busy/tmp");
            std::filesystem::remove(tree.Path("Busy/tmp"));
        }
        return 0;
    };
    const Recorder recorder = ReadThenJudge(fs, tree, std::atomic<bool>{false});
    EXPECT_THAT(recorder.found, ElementsAre(tree.Path("F/sub"), tree.Path("Z")));
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].path, tree.Path("Busy"));
    EXPECT_EQ(recorder.failures[0].description, "it changed each time it was read");
}

TEST(ScanEngineTest, SizesAreAskedOnlyWhileAFolderCouldStillBeAllZero)
{
    TempTree tree;
    for (int i = 0; i < 20; ++i)
        tree.File(Numbered("Full/f", i), std::string(10, 'x'));
    tree.File("Odd/link-first", std::string(10, 'x'));
    fakes::TracingFileSystem fs;
    Scan(tree, {tree.Root()}, Options(), 1, fs);
    // One size for "Full" (the first file settles it), one for "Odd", beyond
    // the look along the root's way that an empty root beside it costs too.
    TempTree empty;
    fakes::TracingFileSystem way;
    Scan(empty, {empty.Root()}, Options(), 1, way);
    EXPECT_LE(fs.Inspections() - way.Inspections(), 2u);
    // Without the zero-byte rule no size matters at all.
    fakes::TracingFileSystem sizeless;
    Scan(tree, {tree.Root()}, Options(false), 1, sizeless);
    EXPECT_EQ(sizeless.Inspections(), way.Inspections());
}

// A folder whose subfolder holds data can't qualify, whatever its own files:
// read to the end before judging, their sizes are never asked; those of a
// folder that may still qualify are.
TEST(ScanEngineTest, NoSizesAskedOfAFolderASubfolderRulesOut)
{
#ifdef _WIN32
    GTEST_SKIP() << "a Windows listing gives every size: none is looked up";
#endif
    TempTree tree;
    tree.EmptyFile("P/zero");
    tree.File("P/sub/data", "xy");
    tree.EmptyFile("Q/zero");
    tree.Folder("Q/sub");
    TempTree empty;
    const auto inspections = [](const TempTree& where, unsigned threads, std::size_t found) {
        fakes::TracingFileSystem fs;
        ScanOptionsSource source(Options());
        ScanEngine engine(fs, source, threads);
        engine.SetResultsAsRead(false);
        Recorder recorder;
        const std::atomic<bool> stop{false};
        engine.SearchEmptyFoldersinFolder(where.Root(), recorder, stop);
        EXPECT_EQ(recorder.found.size(), found);
        return fs.Inspections();
    };
    const std::size_t way = inspections(empty, 1, 0);
    for (unsigned threads : {1u, 4u})
        // P/sub/data and Q/zero, and Q/zero again as Q, judged by a
        // zero-byte file, is read once more.
        EXPECT_EQ(inspections(tree, threads, 2) - way, 3u) << threads;
}

// Options change while results go out: the store's new ignore list applies
// from the next folder judged.
TEST(ScanEngineTest, OptionChangeTakesEffectAtTheNextFolder)
{
    TempTree tree;
    tree.Folder("a");
    tree.Folder("later");
    tree.Folder("z/later");
    MemorySettingsStore store;
    SaveSetting(store, keys::Text1, "");
    const Recorder recorder = ScanFromStore(tree.Root(), store, 2, [&](const std::string&) {
        SaveSetting(store, keys::Text1, "x\r\nLATER");
    });
    EXPECT_THAT(recorder.found, ElementsAre(tree.Path("a"), tree.Path("z")));
}

TEST(ScanEngineTest, StoredOptionsThatAreNotPlainNumbers)
{
    TempTree tree;
    tree.Folder(".hidden");
    tree.EmptyFile("zero/a");
    const auto run = [&](std::string_view check1, std::string_view check3) {
        MemorySettingsStore store;
        SaveSetting(store, keys::Check1, check1);
        SaveSetting(store, keys::Check3, check3);
        return ScanFromStore(tree.Root(), store, 1).found.size();
    };
    EXPECT_EQ(run("1", "1"), 1u);     // zero reported, .hidden not
    EXPECT_EQ(run(" 1 ", "2"), 2u);   // blanks allowed; Check3 2 is off
    EXPECT_EQ(run("0.6", "0.6"), 1u); // rounds to 1 both
    EXPECT_EQ(run("abc", "abc"), 2u); // defaults: Check1 on, Check3 off
    EXPECT_EQ(run("0", "0"), 1u);
}

TEST(ScanEngineTest, StoredCheck2OfTwoTurnsTheSystemRuleOn)
{
    MemorySettingsStore store;
    SaveSetting(store, keys::Check2, "2");
    StoredScanOptions source(store);
    EXPECT_TRUE(source.Current().skipSystemFolders);
}

// count tops t0, t1, ..., each with a chain a/b and a folder c, every third c
// holding a file: empty folders and full ones in turn, for a stop to fall
// among.
void MakeTopsToStopAmong(TempTree& tree, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::string top = Numbered("t", i);
        tree.Folder(top + "/a/b");
        tree.Folder(top + "/c");
        if (i % 3 == 0)
            tree.File(top + "/c/file");
    }
}

// A stop partway hands out the start of the full result, and never a folder
// whose tree wasn't read.
TEST(ScanEngineTest, StopInTheMiddle)
{
    TempTree tree;
    MakeTopsToStopAmong(tree, 30);
    const std::vector<std::string> full = Scan(tree).found;
    ASSERT_FALSE(full.empty());

    for (unsigned threads : {1u, 2u, 4u}) {
        for (std::size_t after : {1u, 7u, 40u}) {
            fakes::TracingFileSystem fs;
            std::atomic<bool> stop{false};
            std::atomic<std::size_t> seen{0};
            fs.beforeListing = [&](const std::string&) {
                if (++seen == after)
                    stop = true;
            };
            ScanOptionsSource source(Options());
            ScanEngine engine(fs, source, threads);
            Recorder recorder;
            engine.SearchEmptyFoldersinFolder(tree.Root(), recorder, stop);
            ASSERT_LT(recorder.found.size(), full.size());
            for (std::size_t at = 0; at < recorder.found.size(); ++at)
                EXPECT_EQ(Relative(tree, recorder.found[at]), full[at]) << threads << " threads, stop after " << after;
            EXPECT_EQ(fs.OpenNow(), 0u) << "handles left open after a stop";
        }
    }
}

TEST(ScanEngineTest, StopFromTheListenerEndsTheOutput)
{
    TempTree tree;
    tree.Folder("a");
    tree.Folder("b");
    tree.Folder("c");
    ScanOptionsSource source(Options());
    ScanEngine engine(NativeFileSystem(), source, 2);
    // Once the whole tree is read, a stop ends the output at once (and while
    // it is still read too: see below).
    engine.SetResultsAsRead(false);
    std::atomic<bool> stop{false};
    Recorder recorder;
    recorder.onFound = [&](const std::string&) { stop = true; };
    engine.ScanRoots({tree.Root(), tree.Root()}, recorder, stop);
    EXPECT_THAT(recorder.found, ElementsAre(tree.Path("a")));
}

// The same while results go out as they are read: a stop once every folder
// is read ends the output too, and no later root is scanned.
TEST(ScanEngineTest, StopAfterTheReadingEndsTheOutputWhileResultsGoOutAsRead)
{
    TempTree tree;
    tree.Folder("a");
    tree.Folder("b");
    tree.Folder("c");
    fakes::TracingFileSystem fs;
    ScanOptionsSource source(Options());
    ScanEngine engine(fs, source, 2);
    std::atomic<bool> stop{false};
    Recorder recorder;
    recorder.onFound = [&](const std::string&) {
        // The root and its three folders: nothing is left to read.
        while (fs.Listings() < 4)
            std::this_thread::yield();
        stop = true;
    };
    engine.ScanRoots({tree.Root(), tree.Root()}, recorder, stop);
    EXPECT_THAT(recorder.found, ElementsAre(tree.Path("a")));
}

// Records under a lock, for a test that looks while the scan runs.
class SharedRecorder : public ScanListener {
public:
    void FolderFound(const std::string& path) override
    {
        std::lock_guard lock(mutex_);
        found_.push_back(path);
    }
    void ScanFailed(const ScanFailure& failure) override
    {
        std::lock_guard lock(mutex_);
        failures_.push_back(failure.path + " " + std::to_string(failure.step));
    }
    std::vector<std::string> Found() const
    {
        std::lock_guard lock(mutex_);
        return found_;
    }
    std::vector<std::string> Failures() const
    {
        std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> found_;
    std::vector<std::string> failures_;
};

bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(ScanEngineTest, ResultsGoOutWhileTheRestIsStillRead)
{
    TempTree tree;
    tree.Folder("a/b");
    tree.Folder("m/n");
    tree.File("m/file", "x");
    tree.Folder("z/y");
    for (unsigned threads : {1u, 2u, 16u}) {
        fakes::TracingFileSystem fs;
        fakes::ListingGate gate(tree.Path("z"));
        fs.beforeListing = gate.Hook();
        ScanOptionsSource source(Options());
        ScanEngine engine(fs, source, threads);
        SharedRecorder recorder;
        const std::atomic<bool> stop{false};
        std::thread scan([&] { engine.SearchEmptyFoldersinFolder(tree.Root(), recorder, stop); });

        EXPECT_TRUE(gate.WaitUntilHeld());
        // Everything before z in result order is decided while z is held.
        EXPECT_TRUE(WaitFor([&] { return recorder.Found().size() == 3; })) << threads << " threads";
        const std::vector<std::string> early = recorder.Found();
        const bool stillHeld = gate.Held();
        gate.Release();
        scan.join();
        EXPECT_THAT(early, ElementsAre(tree.Path("a"), tree.Path("a/b"), tree.Path("m/n")));
        EXPECT_TRUE(stillHeld);
        EXPECT_THAT(recorder.Found(), ElementsAre(tree.Path("a"), tree.Path("a/b"), tree.Path("m/n"),
                                                  tree.Path("z"), tree.Path("z/y")));
    }
}

// Readers take the earliest folders in result order: a's subfolders are all
// taken before z's, even when z was listed while a's were being read.
TEST(ScanEngineTest, ReadersTakeTheEarliestFoldersFirst)
{
    TempTree tree;
    for (int i = 0; i < 40; ++i) {
        tree.Folder(Numbered("a/", i));
        tree.Folder(Numbered("z/", i));
    }
    for (unsigned threads : {2u, 32u}) {
        fakes::TracingFileSystem fs;
        std::mutex mutex;
        std::condition_variable changed;
        int zBegun = 0, aBegun = 0, aBegunAtZ = -1;
        // a and z are read side by side, z is listed once a/0 is, and a/0 is
        // held until the next folder is taken.
        fs.beforeListing = [&](const std::string& path) {
            std::unique_lock lock(mutex);
            const auto below = [&](const char* name) { return path.rfind(tree.Path(name) + testing::kSeparator, 0) == 0; };
            aBegun += below("a");
            if (below("z") && aBegunAtZ < 0)
                aBegunAtZ = aBegun;
            zBegun += path == tree.Path("z");
            changed.notify_all();
            const auto hold = [&](auto until) { changed.wait_for(lock, std::chrono::seconds(5), until); };
            if (path == tree.Path("a"))
                hold([&] { return zBegun > 0; });
            if (path == tree.Path("z"))
                hold([&] { return aBegun > 0; });
            if (path == tree.Path("a/0"))
                hold([&] { return aBegun > 1 || aBegunAtZ >= 0; });
        };
        EXPECT_EQ(Scan(tree, {tree.Root()}, Options(), threads, fs).found.size(), 82u);
        EXPECT_GE(aBegunAtZ + static_cast<int>(threads), 41) << threads << " threads";
    }
}

// What a scan hands out as it reads, against the same scan handing out its
// results only once the whole tree is read.
struct BothWays {
    std::vector<std::string> asRead, found;
    std::vector<std::string> asReadFailures, failures;
};

BothWays ScanBothWays(const TempTree& tree, const ScanOptions& options, unsigned threads,
                      const std::function<void(fakes::TracingFileSystem&)>& prepare)
{
    BothWays both;
    for (bool asRead : {true, false}) {
        fakes::TracingFileSystem fs;
        prepare(fs);
        ScanOptionsSource source(options);
        ScanEngine engine(fs, source, threads);
        engine.SetResultsAsRead(asRead);
        SharedRecorder recorder;
        const std::atomic<bool> stop{false};
        engine.SearchEmptyFoldersinFolder(tree.Root(), recorder, stop);
        (asRead ? both.asRead : both.found) = recorder.Found();
        (asRead ? both.asReadFailures : both.failures) = recorder.Failures();
    }
    return both;
}

TEST(ScanEngineTest, ResultsAsReadEqualTheResultOfTheWholeRead)
{
    TempTree tree;
    std::mt19937 random(777);
    std::vector<std::string> folders{""};
    std::vector<std::string> unreadable;
    for (int i = 0; i < 500; ++i) {
        const std::string parent = folders[random() % folders.size()];
        const std::string name = std::string(1, "aB.cD"[random() % 5]) + std::to_string(random() % 40);
        const std::string path = parent.empty() ? name : parent + "/" + name;
        if (std::filesystem::exists(tree.Path(path)))
            continue;
        switch (random() % 8) {
        case 0: tree.EmptyFile(path); break;
        case 1: tree.File(path, "x"); break;
        default:
            tree.Folder(path);
            folders.push_back(path);
            if (random() % 25 == 0)
                unreadable.push_back(tree.Path(path));
        }
    }
    ASSERT_FALSE(unreadable.empty());
    auto prepare = [&](fakes::TracingFileSystem& fs) {
        for (const std::string& path : unreadable)
            fs.FailListing(path, EACCES);
    };
    for (const ScanOptions& options : {Options(), Options(false, true, true, {"a1", "b2"})}) {
        for (unsigned threads : {1u, 3u, 16u}) {
            const BothWays both = ScanBothWays(tree, options, threads, prepare);
            EXPECT_GT(both.found.size(), 10u);
            EXPECT_EQ(both.asRead, both.found) << threads << " threads";
            EXPECT_EQ(both.asReadFailures, both.failures) << threads << " threads";
            EXPECT_GE(both.failures.size(), 3u); // those not below another unreadable folder
        }
    }
}

// A random tree scanned with one thread, several threads and a tight limit on
// open handles gives one result, and the same as a plain recursive check.
bool TreeQualifies(const std::filesystem::path& folder, bool zeroBytes)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_symlink())
            return false;
        if (entry.is_directory()) {
            if (!TreeQualifies(entry.path(), zeroBytes))
                return false;
        } else if (!zeroBytes || !entry.is_regular_file() || entry.file_size() != 0) {
            return false;
        }
    }
    return true;
}

void Expected(const std::filesystem::path& folder, const std::string& relative, std::vector<std::string>& out)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_directory() && !entry.is_symlink())
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = [&] { std::string s = a; for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c))); return s; }();
        const std::string lb = [&] { std::string s = b; for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c))); return s; }();
        return la != lb ? la < lb : a < b;
    });
    for (const std::string& name : names) {
        const std::string path = relative.empty() ? name : relative + "/" + name;
        if (TreeQualifies(folder / name, true))
            out.push_back(path);
        Expected(folder / name, path, out);
    }
}

TEST(ScanEngineTest, RandomTreeSameResultWhateverTheThreadsAndHandleLimit)
{
    TempTree tree;
    std::mt19937 random(12345);
    std::vector<std::string> folders{""};
    for (int i = 0; i < 600; ++i) {
        const std::string parent = folders[random() % folders.size()];
        const std::string name = std::string(1, "aBcDe"[random() % 5]) + std::to_string(random() % 50);
        const std::string path = parent.empty() ? name : parent + "/" + name;
        if (std::filesystem::exists(tree.Path(path)))
            continue;
        switch (random() % 6) {
        case 0: tree.EmptyFile(path); break;
        case 1: tree.File(path, std::string(1 + random() % 3, 'x')); break;
        default:
            tree.Folder(path);
            folders.push_back(path);
        }
    }
    std::vector<std::string> expected;
    Expected(tree.Root(), "", expected);
    ASSERT_GT(expected.size(), 20u);

    EXPECT_EQ(Scan(tree, Options(), 1).found, expected);
    EXPECT_EQ(Scan(tree, Options(), 4).found, expected);

    for (std::size_t limit : {0u, 3u}) {
        fakes::TracingFileSystem fs;
        ScanOptionsSource source(Options());
        ScanEngine engine(fs, source, 2);
        engine.SetOpenFolderLimit(limit);
        Recorder recorder;
        const std::atomic<bool> stop{false};
        engine.SearchEmptyFoldersinFolder(tree.Root(), recorder, stop);
        ASSERT_EQ(recorder.found.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(recorder.found[i], tree.Path(expected[i]));
        // The root, one folder being read and one being opened per thread,
        // plus the pending ones allowed.
        EXPECT_LE(fs.MostOpenAtOnce(), 1 + 2 * 2 + limit + 2);
        EXPECT_EQ(fs.OpenNow(), 0u);
    }
}

// Reads that wait on the device (a cold disk) let more readers in than there
// are processors; the result is the same.
TEST(ScanEngineTest, ReadersGrowWhileReadsWaitOnTheDevice)
{
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    if (processors >= ScanEngine::kDefaultReaders / 2)
        GTEST_SKIP() << processors << " processors: the readers start at nearly all there may be";
    TempTree tree;
    for (int i = 0; i < 200; ++i)
        tree.Folder(Numbered("f", i));
    fakes::TracingFileSystem fs;
    std::atomic<unsigned> reading{0};
    std::atomic<unsigned> mostAtOnce{0};
    fs.beforeListing = [&](const std::string&) {
        const unsigned now = ++reading;
        unsigned most = mostAtOnce.load();
        while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --reading;
    };
    ScanOptionsSource source(Options());
    ScanEngine engine(fs, source);
    Recorder recorder;
    const std::atomic<bool> stop{false};
    engine.SearchEmptyFoldersinFolder(tree.Root(), recorder, stop);
    EXPECT_EQ(recorder.found.size(), 200u);
    EXPECT_GT(mostAtOnce.load(), processors);
}

TEST(ScanEngineTest, ProgressCountsEveryFolderRead)
{
    TempTree tree;
    for (int i = 0; i < 300; ++i)
        tree.Folder(Numbered("f", i) + "/g");
    ScanOptionsSource source(Options());
    ScanEngine engine(NativeFileSystem(), source, 2);
    Recorder recorder;
    ScanProgress progress;
    const std::atomic<bool> stop{false};
    engine.SearchEmptyFoldersinFolder(tree.Root(), recorder, stop, &progress);
    EXPECT_EQ(progress.FoldersRead(), 601u);
    EXPECT_EQ(progress.CurrentPath().rfind(tree.Root(), 0), 0u);
}

} // namespace
} // namespace hm
