// The built hollowmere-scan program, run as a user would run it.

#include "fakes/mounts.h"
#include "standard_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

using hm::testing::MakeStandardTree;
using hm::testing::ReadFile;
using hm::testing::StandardResult;
using hm::testing::TempTree;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the scanner with the given arguments and XDG_CONFIG_HOME pointing at
// configHome, so no test ever reads the real user's settings. Standard
// output and error go to files, so neither is a terminal.
// A run that doesn't end within the watchdog's time is killed and fails the
// test, so a scanner that blocks shows as a failure, not a hung suite.
// workingFolder, when given, is the folder the program starts in; with
// outClosed, it starts without a standard output.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& configHome,
                      const std::string& workingFolder = {}, bool outClosed = false,
                      const std::vector<std::string>& extraEnv = {})
{
    TempTree capture;
    const std::string outPath = capture.Path("out");
    const std::string errPath = capture.Path("err");

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        bool replaced = entry.rfind("XDG_CONFIG_HOME=", 0) == 0 || entry.rfind("XDG_DATA_HOME=", 0) == 0;
        for (const std::string& extra : extraEnv)
            replaced = replaced || entry.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0;
        if (!replaced)
            env.emplace_back(*e);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    env.push_back("XDG_CONFIG_HOME=" + configHome);
    // The trash of --trash lies beside the settings, never in the user's.
    env.push_back("XDG_DATA_HOME=" + configHome + "/data");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings{HOLLOWMERE_SCAN_PROGRAM};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outClosed)
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = 0;
    ProgramRun run;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return run;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the scanner did not end; killed";
            break;
        }
        ::usleep(2000);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}

class ScannerProgram : public ::testing::Test {
protected:
    ProgramRun Run(const std::vector<std::string>& args, const std::string& workingFolder = {},
                   bool outClosed = false)
    {
        return RunProgram(args, config_.Root(), workingFolder, outClosed, env_);
    }
    void Store(const std::string& iniText) { config_.File("Quillfern.ini", iniText); }

    TempTree tree_;
    TempTree config_;
    std::vector<std::string> env_; // NAME=VALUE, for the program only
};

TEST_F(ScannerProgram, PrintsTheResultOneALine)
{
    MakeStandardTree(tree_);
    const ProgramRun run = Run({"--defaults", tree_.Root()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, StandardResult(tree_, '\n'));
    EXPECT_EQ(run.err, ""); // no progress line when standard error is no terminal
}

TEST_F(ScannerProgram, NullEndsEachPathSoNewlinesInNamesSurvive)
{
    MakeStandardTree(tree_);
    for (const char* flag : {"-0", "--null"}) {
        const ProgramRun run = Run({flag, "--defaults", tree_.Root()});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, StandardResult(tree_, '\0')) << flag;
        EXPECT_NE(run.out.find(tree_.Path("new\nline") + '\0'), std::string::npos);
    }
}

TEST_F(ScannerProgram, RootsInTheOrderGivenAndRepeatedRootsTwice)
{
    tree_.Folder("one/x");
    tree_.Folder("two/y");
    const ProgramRun run = Run({"--defaults", tree_.Path("two"), tree_.Path("one"), tree_.Path("two/")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, tree_.Path("two/y") + "\n" + tree_.Path("one/x") + "\n" + tree_.Path("two/y") + "\n");
}

TEST_F(ScannerProgram, SwitchesOverrideTheBuiltInOptions)
{
    MakeStandardTree(tree_);
    const ProgramRun run = Run({"--defaults", "--zero-byte=off", "--ignore-hidden=on", tree_.Root()});
    EXPECT_EQ(run.status, 0);
    const std::string expected = tree_.Path("a") + "\n" + tree_.Path("a/b") + "\n" + tree_.Path("a/b/c") + "\n" +
                                 tree_.Path("full/e") + "\n" + tree_.Path("new\nline") + "\n" +
                                 tree_.Path("RECYCLER/inner") + "\n";
    EXPECT_EQ(run.out, expected);
}

TEST_F(ScannerProgram, ReadsTheDesktopProgramsSettings)
{
    tree_.Folder(".hidden");
    tree_.Folder("Temp");
    tree_.Folder("kept");
    Store("[Hollowmere]\nCheck3=1\nText1=temp\n");
    ProgramRun run = Run({tree_.Root()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, ""); // the store needs no application object, and says nothing
    EXPECT_EQ(run.out, tree_.Path("kept") + "\n");

    // Overrides apply on top of what was read; --defaults reads nothing.
    run = Run({"--ignore-hidden=off", tree_.Root()});
    EXPECT_EQ(run.out, tree_.Path(".hidden") + "\n" + tree_.Path("kept") + "\n");
    run = Run({"--defaults", tree_.Root()});
    EXPECT_EQ(run.out, tree_.Path(".hidden") + "\n" + tree_.Path("kept") + "\n" + tree_.Path("Temp") + "\n");
}

TEST_F(ScannerProgram, BadUsageExitsWithTwo)
{
    tree_.File("file");
    tree_.Folder("dir");

    ProgramRun run = Run({"--bogus", tree_.Root()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("unknown option '--bogus'"), std::string::npos) << run.err;

    run = Run({"--defaults"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no folder"), std::string::npos) << run.err;

    run = Run({"--defaults", tree_.Path("missing")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(tree_.Path("missing")), std::string::npos) << run.err;

    run = Run({"--defaults", tree_.Path("file")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("not a folder"), std::string::npos) << run.err;

    run = Run({"--defaults", "--ignore-names=" + tree_.Path("missing.txt"), tree_.Root()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
}

// However a root is written, results begin with the folder's real, full
// path; a root that is a link is walked as the folder it names.
TEST_F(ScannerProgram, RootsAreResolvedToTheFolderTheyName)
{
    tree_.Folder("data/empty");
    tree_.Folder("other");
    tree_.Link("link", "data");
    const std::string expected = tree_.Path("data/empty") + "\n";
    const std::string parent = tree_.Root().substr(0, tree_.Root().rfind('/'));
    const std::string base = tree_.Root().substr(tree_.Root().rfind('/') + 1);
    struct Case {
        std::string root;
        std::string workingFolder;
    };
    const std::vector<Case> cases{
        {std::string("/").append(tree_.Path("data")), {}},
        {tree_.Path("data//"), {}},
        {tree_.Path("other/../data"), {}},
        {tree_.Path("./data/."), {}},
        {"data", tree_.Root()},
        {"./data/", tree_.Root()},
        {base + "/data", parent},
        {tree_.Path("link"), {}},
        {"link/", tree_.Root()},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Run({"--defaults", c.root}, c.workingFolder);
        EXPECT_EQ(run.status, 0) << c.root << ": " << run.err;
        EXPECT_EQ(run.out, expected) << c.root;
    }
}

// A settings file or a names file that is a FIFO or a device must not hold
// the scanner up: the settings fall back to the defaults (and the file stays
// what it was), the names file is refused.
TEST_F(ScannerProgram, FilesThatAreNotFilesAreRefusedAtOnce)
{
    tree_.Folder("Temp");
    tree_.Folder("kept");
    ASSERT_EQ(::mkfifo(config_.Path("Quillfern.ini").c_str(), 0600), 0);
    ProgramRun run = Run({tree_.Root()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, tree_.Path("kept") + "\n" + tree_.Path("Temp") + "\n");
    EXPECT_NE(run.err.find("is not a regular file"), std::string::npos) << run.err;
    struct stat info {};
    ASSERT_EQ(::lstat(config_.Path("Quillfern.ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    ASSERT_EQ(::mkfifo(tree_.Path("names").c_str(), 0600), 0);
    for (const std::string& names : {tree_.Path("names"), std::string("/dev/zero")}) {
        run = Run({"--defaults", "--ignore-names=" + names, tree_.Path("kept")});
        EXPECT_EQ(run.status, 2) << names;
        EXPECT_NE(run.err.find("'" + names + "' is not a regular file"), std::string::npos) << run.err;
    }
}

TEST_F(ScannerProgram, UnlistableFolderExitsWithOne)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder; the unit tests cover this through a failing listing";
    tree_.Folder("locked/inner");
    tree_.Folder("open");
    ASSERT_EQ(::chmod(tree_.Path("locked").c_str(), 0), 0);
    const ProgramRun run = Run({"--defaults", tree_.Root()});
    ::chmod(tree_.Path("locked").c_str(), 0700);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot read '" + tree_.Path("locked") + "'"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, tree_.Path("open") + "\n");
}

TEST_F(ScannerProgram, DeleteRemovesWhatWasFoundAndNamesWhatStayed)
{
    tree_.Folder("a");
    tree_.Folder("b/c");
    tree_.Folder("d/.hidden");
    const std::string kept = tree_.File("e/f/content.txt", "1");
    tree_.EmptyFile("z/zero");
    const std::string root = tree_.Root();
    const ProgramRun run = Run({"--defaults", "--ignore-hidden=on", "--delete", root});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, root + "/a\n" + root + "/b\n" + root + "/b/c\n" + root + "/z\n");
    EXPECT_EQ(run.err, "hollowmere-scan: '" + root + "/d' holds '" + root + "/d/.hidden', which is kept\n");
    EXPECT_FALSE(hm::testing::Exists(root + "/a"));
    EXPECT_FALSE(hm::testing::Exists(root + "/b"));
    EXPECT_FALSE(hm::testing::Exists(root + "/z"));
    EXPECT_TRUE(hm::testing::Exists(root + "/d/.hidden"));
    EXPECT_EQ(ReadFile(kept), "1");

    // Once all that is found can go, the status says so.
    const ProgramRun again = Run({"--defaults", "--delete", "-0", root});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, root + "/d" + '\0' + root + "/d/.hidden" + '\0');
    EXPECT_EQ(ReadFile(kept), "1");
}

TEST_F(ScannerProgram, TrashMovesWhatWasFoundIntoARealTrash)
{
    tree_.Folder("tmp");
    tree_.Folder("b/tmp");
    tree_.Folder("c/.hidden");
    const std::string root = tree_.Root();
    const ProgramRun run = Run({"--defaults", "--ignore-hidden=on", "--trash", root});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, root + "/b\n" + root + "/b/tmp\n" + root + "/tmp\n");
    EXPECT_EQ(run.err, "hollowmere-scan: '" + root + "/c' holds '" + root + "/c/.hidden', which is kept\n");
    // Two folders of one name lie side by side in the trash, each with the
    // record of where it came from.
    const std::string trash = config_.Path("data/Trash");
    EXPECT_TRUE(hm::testing::Exists(trash + "/files/b/tmp"));
    EXPECT_TRUE(hm::testing::Exists(trash + "/files/tmp"));
    EXPECT_NE(ReadFile(trash + "/info/tmp.trashinfo").find("Path=" + root + "/tmp\n"), std::string::npos);
    EXPECT_NE(ReadFile(trash + "/info/b.trashinfo").find("Path=" + root + "/b\n"), std::string::npos);
    EXPECT_FALSE(hm::testing::Exists(root + "/b"));
    EXPECT_TRUE(hm::testing::Exists(root + "/c/.hidden"));
}

// Without a standard output, no file the scanner opens may take its number:
// the records would get result lines. Each record stays whole, and the run
// says its results went nowhere.
TEST_F(ScannerProgram, ClosedStandardOutputLeavesEveryTrashRecordWhole)
{
    for (int i = 0; i < 400; ++i)
        tree_.Folder("f/" + std::to_string(i));
    const ProgramRun run = Run({"--defaults", "--trash", tree_.Path("f")}, {}, /*outClosed=*/true);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "hollowmere-scan: cannot write the results: standard output is closed\n");
    const std::string info = config_.Path("data/Trash/info");
    for (int i = 0; i < 400; ++i) {
        const std::string record = ReadFile(info + "/" + std::to_string(i) + ".trashinfo");
        EXPECT_EQ(record.substr(0, record.find("DeletionDate=")),
                  "[Trash Info]\nPath=" + tree_.Path("f/" + std::to_string(i)) + "\n");
        EXPECT_EQ(record.substr(record.find("DeletionDate=") + 33), "X-Hollowmere-Trashed=true\n") << record;
    }
}

// What other programs keep is never listed nor removed, by --trash or by
// --delete: the trash (its record of an earlier entry still leads back), a git
// repository and a bare one (git still works), a maildir's three folders, and,
// as root, lost+found and a mount's own trash at the root of a file system.
TEST_F(ScannerProgram, ProtectedPlacesAreNeverListedNorRemoved)
{
    TempTree earlier;
    earlier.Folder("old");
    ASSERT_EQ(Run({"--defaults", "--trash", earlier.Root()}).status, 0);
    const std::string trash = config_.Path("data/Trash");
    const std::string record = ReadFile(trash + "/info/old.trashinfo");
    tree_.File("repo/.git/HEAD", "ref: refs/heads/main\n");
    tree_.File("bare.git/HEAD", "ref: refs/heads/main\n");
    std::vector<std::string> kept{trash + "/files/old"};
    for (const char* folder : {"repo/.git/objects/pack", "repo/.git/refs/heads", "repo/.git/refs/tags",
                               "bare.git/objects/info", "bare.git/refs/heads", "mail/cur", "mail/new", "mail/tmp"})
        kept.push_back(tree_.Folder(folder));
    const auto usb = hm::testing::ScopedMount::OfType("tmpfs", tree_.Folder("usb"));
    std::vector<std::string> listed{"plain", "repo/src", "repo/src/empty"};
    if (usb.Mounted()) {
        for (const char* folder : {"usb/lost+found", "usb/.Trash-1000/files/x", "usb/$RECYCLE.BIN/S-1-5/y"})
            kept.push_back(tree_.Folder(folder));
        listed.push_back("usb/empty");
    }
    for (const char* mode : {"--trash", "--delete"}) {
        std::string expected;
        for (const std::string& folder : listed)
            expected += tree_.Folder(folder) + "\n";
        EXPECT_EQ(Run({"--defaults", tree_.Root(), config_.Path("data")}).out, expected);
        // A tmpfs has no trash, as GIO has none there: its empty folder stays.
        const bool usbStays = usb.Mounted() && std::string_view(mode) == "--trash";
        if (usbStays)
            expected.erase(expected.find(tree_.Path("usb/empty")));
        const ProgramRun run = Run({"--defaults", mode, tree_.Root(), config_.Path("data")});
        EXPECT_EQ(run.status, usbStays ? 1 : 0) << run.err;
        EXPECT_EQ(run.out, expected) << mode;
        for (const std::string& folder : kept)
            EXPECT_TRUE(hm::testing::Exists(folder)) << folder << " after " << mode;
        EXPECT_EQ(ReadFile(trash + "/info/old.trashinfo"), record);
        if (std::system("git --version >/dev/null 2>&1") == 0) {
            for (const char* git : {"repo' status", "bare.git' rev-parse --git-dir"})
                EXPECT_EQ(std::system(("git -C '" + tree_.Path(git) + " >/dev/null 2>&1").c_str()), 0) << git;
        }
    }
    // A root inside the trash yields nothing, and standard error says why.
    const ProgramRun inside = Run({"--defaults", "--delete", trash + "/files"});
    EXPECT_EQ(inside.status, 0);
    EXPECT_EQ(inside.out, "");
    EXPECT_EQ(inside.err, "hollowmere-scan: '" + trash + "/files' is inside the trash; nothing in it is listed\n");
    EXPECT_TRUE(hm::testing::Exists(trash + "/files/old"));
    if (!usb.Mounted())
        GTEST_SKIP() << "the places at a file system's root: " << usb.Why();
}

// The stores ordinary programs make, laid out as each program lays them
// out, and the places the user's configuration names: nothing in them is
// offered or moved, each is named with why, and the rest of the tree is
// judged as anywhere else.
TEST_F(ScannerProgram, StoresOfOtherProgramsAreKept)
{
    const std::string home = tree_.Folder("home");
    tree_.File("home/.mh_profile", "Path: Mail\n");
    config_.File("user-dirs.dirs", "XDG_MUSIC_DIR=\"" + tree_.Path("Music") + "\"\n");
    for (const auto& [file, content] : std::initializer_list<std::pair<const char*, const char*>>{
             {"pg/PG_VERSION", "15\n"}, {"pg/global/pg_control", "x"}, {"mariadb/ibdata1", "x"},
             {"mariadb/mysql/db.frm", "x"}, {"svnrepo/format", "5\n"}, {"svnwc/.svn/wc.db", "x"},
             {"ost/config", "[core]\n"}, {"fp/deploy", "x"}, {"fp/metadata", "[Runtime]\n"},
             {"wine/system.reg", "WINE REGISTRY Version 2\n"}, {"chroot/etc/os-release", "ID=debian\n"},
             {"chroot/var/lib/dpkg/status", "x"}, {"wt/.git/HEAD", "ref: refs/heads/main\n"},
             {"wt/.gitmodules", "[submodule \"lib\"]\n\tpath = vendor/lib\n"}, {"wt/log/.keep", ""},
             {"wt/tmp/.gitkeep", ""}, {"pkg/migrations/__init__.py", ""}})
        tree_.File(file, content);
    const std::vector<std::pair<std::string, const char*>> kept{
        {"chroot", "system-root"},     {"fp", "flatpak"},          {"home/Mail", "mh-mail"},
        {"mariadb", "mysql"},          {"Music", "user-folder"},   {"ost", "ostree"},
        {"pg", "postgresql"},          {"svnrepo", "svn-repository"}, {"svnwc", "svn-working-copy"},
        {"sync/.stfolder", "sync-marker"}, {"tmpdir", "temporary-folder"}, {"ts/PG_15_202209061", "postgresql"},
        {"wine", "wine-prefix"},       {"wt/.git", "version-control"}, {"wt/vendor/lib", "git-submodule"}};
    std::vector<std::string> stay;
    for (const char* folder : {"pg/pg_notify", "pg/pg_tblspc", "mariadb/emptydb", "svnrepo/db/transactions",
                               "svnwc/branches", "svnwc/tags", "ost/objects", "ost/refs/heads", "fp/files/lib/GL",
                               "wine/drive_c/windows/temp", "chroot/proc", "chroot/dev/pts", "chroot/tmp",
                               "sync/.stfolder", "tmpdir", "ts/PG_15_202209061", "wt/vendor/lib", "home/Mail/drafts",
                               "home/Mail/lists/work"})
        stay.push_back(tree_.Folder(folder));
    std::string expected;
    for (const char* folder : {"Music/inside", "plain", "sync/docs", "tmpdir/x", "wt/build"})
        expected += tree_.Folder(folder) + "\n";

    env_ = {"TMPDIR=" + tree_.Path("tmpdir"), "HOME=" + home};
    const ProgramRun json = Run({"--defaults", "--json", tree_.Root()});
    const ProgramRun trashed = Run({"--defaults", "--trash", tree_.Root()});
    const ProgramRun deleted = Run({"--defaults", "--delete", tree_.Root()});

    EXPECT_EQ(json.status, 0) << json.err;
    for (const auto& [folder, kind] : kept) {
        const std::string line = "{\"event\":\"kept\",\"path\":\"" + tree_.Path(folder) + "\",\"kind\":\"" + kind + "\"";
        EXPECT_NE(json.out.find(line), std::string::npos) << line << "\n" << json.out;
    }
    EXPECT_NE(json.err.find("'" + tree_.Path("pg") + "' is kept: a PostgreSQL data folder (the server won't start"),
              std::string::npos)
        << json.err;
    EXPECT_EQ(trashed.status, 0) << trashed.err;
    EXPECT_EQ(trashed.out, expected);
    EXPECT_EQ(deleted.out, "");
    for (const std::string& folder : stay)
        EXPECT_TRUE(hm::testing::Exists(folder)) << folder;
    for (const char* file : {"wt/log/.keep", "wt/tmp/.gitkeep", "pkg/migrations/__init__.py"})
        EXPECT_TRUE(hm::testing::Exists(tree_.Path(file))) << file;
}

TEST_F(ScannerProgram, TrashAndDeleteTogetherIsBadUsage)
{
    tree_.Folder("a");
    const ProgramRun run = Run({"--trash", "--delete", tree_.Root()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--trash and --delete"), std::string::npos) << run.err;
    EXPECT_TRUE(hm::testing::Exists(tree_.Path("a")));
}

TEST_F(ScannerProgram, VersionAndHelp)
{
    ProgramRun run = Run({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("hollowmere-scan ") + HOLLOWMERE_PROJECT_VERSION + "\n");

    run = Run({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Usage: hollowmere-scan [OPTIONS] ROOT...", 0), 0u) << run.out;
}

} // namespace
