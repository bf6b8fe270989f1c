// The freedesktop.org trash against the real file system: a private home
// trash in a temporary folder, mounts of our own where the machine lets us
// mount, and GIO's own reader (`gio trash --list/--restore`, through a private
// session bus) as the judge of what file managers will see.

#include "platform/posix/freedesktop_trash.h"

#include "fakes/temp_tree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hm {
namespace {

using testing::TempTree;
namespace fs = std::filesystem;

// Returns the file's bytes as they are; a missing file gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// lstat keeps links unfollowed, so a dangling link still exists.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A link to a folder is not a folder here, because lstat describes the link itself.
bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns 0 when nothing is there; an equal inode shows a folder was renamed, not copied.
ino_t Inode(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Keeps the permission bits together with setuid, setgid and sticky; returns 0 when nothing is
// there.
mode_t Mode(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Counts entries other than . and ..; a missing or unreadable folder counts 0 instead of throwing.
std::size_t CountEntries(const std::string& folder)
{
    std::size_t n = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        ++n;
    return n;
}

// Turns each %XX into its byte, so "a%20b" becomes "a b"; a % in the last two places is kept as it
// is.
std::string PercentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The Path= value of a record, decoded.
std::string RecordedPath(const std::string& infoPath)
{
    // Only the first line starting with Path= counts.
    std::istringstream in(ReadAll(infoPath));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Path=", 0) == 0)
            return PercentDecoded(line.substr(5));
    return {};
}

// Reads the pipe dry so the command never blocks on a full pipe, and returns pclose's wait status:
// 0 only for a clean exit, and -1 if the pipe could not be opened.
int RunCommand(const std::string& command, std::string* output = nullptr)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        if (output)
            output->append(buffer, n);
    return ::pclose(pipe);
}

// Wraps the text in single quotes and writes each quote inside as '\'', so it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Both gio and dbus-run-session must be on PATH.
bool HaveGio()
{
    return RunCommand("command -v gio >/dev/null 2>&1 && command -v dbus-run-session >/dev/null 2>&1") == 0;
}

// gio with its own session bus, so GIO's trash reader starts afresh and reads
// our XDG_DATA_HOME.
std::string GioCommand(const std::string& dataHome, const std::string& arguments)
{
    // gio's error output is thrown away, so a failure shows only as an exit status or a missing
    // listing.
    return "XDG_DATA_HOME=" + ShellQuoted(dataHome) + " dbus-run-session -- gio " + arguments + " 2>/dev/null";
}

// `gio trash --list`: trash URI -> original path. gio writes the path with
// every byte outside printable ASCII, and the backslash, as \xNN.
std::map<std::string, std::string> GioTrashList(const std::string& dataHome)
{
    std::string output;
    RunCommand(GioCommand(dataHome, "trash --list"), &output);
    std::map<std::string, std::string> listed;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        // Each listing line is URI, tab, original path; a line without a tab is skipped.
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string original;
        for (std::size_t i = tab + 1; i < line.size(); ++i) {
            // A \xNN escape is read as one byte and the four characters are skipped; any other
            // backslash is kept.
            if (line[i] == '\\' && i + 3 < line.size() && line[i + 1] == 'x') {
                original += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                original += line[i];
            }
        }
        // A URI seen twice keeps its last path.
        listed[line.substr(0, tab)] = original;
    }
    return listed;
}

// Each test gets a fresh TempTree; the trash points at data/Trash, which does not exist until the
// first move, and data serves as XDG_DATA_HOME for gio.
class FreedesktopTrashTest : public ::testing::Test {
protected:
    std::string DataHome() const { return tree.Path("data"); }
    std::string TrashFolder() const { return tree.Path("data/Trash"); }

    TempTree tree;
    FreedesktopTrash trash{TrashFolder()};
};

// ---- the home trash ----------------------------------------------------------

TEST_F(FreedesktopTrashTest, MissingHomeTrashIsMadePrivateAndTakesTheFolder)
{
    const std::string folder = tree.Folder("work/empty");
    const TrashService::Result result = trash.MoveToTrash(folder);
    ASSERT_TRUE(result.moved) << result.reason;
    EXPECT_FALSE(Exists(folder));
    EXPECT_EQ(result.trashedPath, TrashFolder() + "/files/empty");
    EXPECT_EQ(result.infoPath, TrashFolder() + "/info/empty.trashinfo");
    EXPECT_TRUE(IsFolder(result.trashedPath));
    // Every folder the move had to make is private (0700), and the record itself is 0600.
    for (const std::string& made : {DataHome(), TrashFolder(), TrashFolder() + "/files", TrashFolder() + "/info"})
        EXPECT_EQ(Mode(made), 0700u) << made;
    EXPECT_EQ(Mode(result.infoPath), 0600u);
}

TEST_F(FreedesktopTrashTest, RecordIsWholeWithAbsolutePathAndTodaysDate)
{
    // The name holds a space, a percent sign, a newline and a byte that is not valid UTF-8.
    const std::string folder = tree.Folder(std::string("odd/a b%c\nd\xFF"));
    const std::time_t before = std::time(nullptr);
    const TrashService::Result result = trash.MoveToTrash(folder);
    ASSERT_TRUE(result.moved) << result.reason;

    const std::string text = ReadAll(result.infoPath);
    // Path= must be encoded by TrashPathEncoded, and DeletionDate must follow right after it.
    const std::string head = "[Trash Info]\nPath=" + TrashPathEncoded(folder) + "\nDeletionDate=";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    // The date, then the line that says this program wrote the record.
    ASSERT_EQ(text.substr(head.size() + 19), "\nX-Hollowmere-Trashed=true\n") << text;
    std::tm when {};
    // The date must parse as local time and stop right at the newline, with no fraction or zone.
    const char* end = ::strptime(text.c_str() + head.size(), "%Y-%m-%dT%H:%M:%S", &when);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(*end, '\n');
    // tm_isdst -1 lets mktime settle daylight saving; one second of slack on each side absorbs the
    // clock ticking during the move.
    when.tm_isdst = -1;
    const std::time_t written = std::mktime(&when);
    EXPECT_GE(written, before - 1);
    EXPECT_LE(written, std::time(nullptr) + 1);
    EXPECT_EQ(RecordedPath(result.infoPath), folder);
}

TEST_F(FreedesktopTrashTest, GioListsEveryOddNameWithItsOriginalPath)
{
    if (!HaveGio())
        GTEST_SKIP() << "gio (libglib2.0-bin, gvfs) or dbus-run-session is missing";
    // The names cover a space, a percent, a newline, invalid UTF-8, a backslash, non-ASCII letters
    // and a leading dot.
    const std::vector<std::string> names = {"with space", "50%", "new\nline", std::string("bad\xFF\xFE"),
                                            "back\\slash", "ünï ✓", ".hidden"};
    std::set<std::string> expected;
    for (const std::string& name : names) {
        const std::string folder = tree.Folder("odd/" + name);
        const TrashService::Result result = trash.MoveToTrash(folder);
        ASSERT_TRUE(result.moved) << result.reason;
        expected.insert(folder);
    }
    std::set<std::string> listed;
    for (const auto& [uri, original] : GioTrashList(DataHome()))
        listed.insert(original);
    // Comparing sets means every trashed folder must be listed and nothing else.
    EXPECT_EQ(listed, expected);
}

TEST_F(FreedesktopTrashTest, GioRestoresAFolderExactly)
{
    if (!HaveGio())
        GTEST_SKIP() << "gio (libglib2.0-bin, gvfs) or dbus-run-session is missing";
    // Printable ASCII only: gio 2.74's --restore writes every other byte of
    // the original path as \xNN, for the entries GIO trashed itself too.
    const std::string folder = tree.Folder("deep/er/odd %41 ~name");
    // EmptyFile takes a path under the tree's root, so the root and its slash are cut off.
    tree.EmptyFile(folder.substr(tree.Root().size() + 1) + "/inside.log");
    const ino_t inode = Inode(folder);
    const TrashService::Result result = trash.MoveToTrash(folder);
    ASSERT_TRUE(result.moved) << result.reason;
    ASSERT_FALSE(Exists(folder));

    const auto listed = GioTrashList(DataHome());
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_EQ(listed.begin()->second, folder);
    // The restore is asked for by the URI gio itself listed.
    ASSERT_EQ(RunCommand(GioCommand(DataHome(), "trash --restore " + ShellQuoted(listed.begin()->first))), 0);
    // The same inode proves gio renamed the folder back instead of copying it.
    EXPECT_EQ(Inode(folder), inode);
    EXPECT_TRUE(Exists(folder + "/inside.log"));
    EXPECT_FALSE(Exists(result.infoPath));
    EXPECT_FALSE(Exists(result.trashedPath));
}

TEST_F(FreedesktopTrashTest, FoldersOfOneNameNeverOverwriteEachOtherAcrossRuns)
{
    std::set<std::string> trashed;
    std::map<std::string, std::string> records; // info path -> its text
    for (int run = 0; run < 2; ++run) {
        // The second run uses a new FreedesktopTrash, so a free name has to be found on disk, not
        // remembered.
        FreedesktopTrash again{TrashFolder()};
        FreedesktopTrash& runTrash = run == 0 ? trash : again;
        for (int i = 0; i < 30; ++i) {
            // All 60 folders share the name tmp, under different parents.
            const std::string folder = tree.Folder("run" + std::to_string(run) + "/p" + std::to_string(i) + "/tmp");
            const TrashService::Result result = runTrash.MoveToTrash(folder);
            ASSERT_TRUE(result.moved) << result.reason;
            // insert() fails on a repeat, so no two moves may land in one place.
            EXPECT_TRUE(trashed.insert(result.trashedPath).second) << result.trashedPath;
            EXPECT_EQ(RecordedPath(result.infoPath), folder);
            records[result.infoPath] = ReadAll(result.infoPath);
        }
    }
    EXPECT_EQ(CountEntries(TrashFolder() + "/files"), 60u);
    EXPECT_EQ(CountEntries(TrashFolder() + "/info"), 60u);
    // Records from earlier moves must still read as they did when written.
    for (const auto& [info, text] : records)
        EXPECT_EQ(ReadAll(info), text) << info;
    // One plain name and 59 numbered ones, so the sixtieth move lands at tmp.60.
    EXPECT_TRUE(trashed.count(TrashFolder() + "/files/tmp"));
    EXPECT_TRUE(trashed.count(TrashFolder() + "/files/tmp.60"));
}

TEST_F(FreedesktopTrashTest, LeftoversOfEarlierRunsAreSkippedNotTouched)
{
    // A record without its folder, and folders without their records: an
    // empty one (a plain rename would replace it) and one with a file.
    tree.File("data/Trash/info/tmp.trashinfo", "[Trash Info]\nPath=/gone\nDeletionDate=2020-01-01T00:00:00\n");
    const ino_t lone = Inode(tree.Folder("data/Trash/files/tmp.2"));
    tree.File("data/Trash/files/tmp.3/kept.txt", "kept");
    const std::string folder = tree.Folder("x/tmp");
    const TrashService::Result result = trash.MoveToTrash(folder);
    ASSERT_TRUE(result.moved) << result.reason;
    // A name is passed over when either its record or its folder exists, so tmp, tmp.2 and tmp.3
    // all go and tmp.4 is used.
    EXPECT_EQ(result.trashedPath, TrashFolder() + "/files/tmp.4");
    EXPECT_EQ(ReadAll(TrashFolder() + "/info/tmp.trashinfo"),
              "[Trash Info]\nPath=/gone\nDeletionDate=2020-01-01T00:00:00\n");
    // The empty tmp.2 keeps its inode and stays empty, so nothing was renamed over it.
    EXPECT_EQ(Inode(TrashFolder() + "/files/tmp.2"), lone);
    EXPECT_EQ(CountEntries(TrashFolder() + "/files/tmp.2"), 0u);
    EXPECT_EQ(ReadAll(TrashFolder() + "/files/tmp.3/kept.txt"), "kept");
    EXPECT_FALSE(Exists(TrashFolder() + "/info/tmp.2.trashinfo"));
    EXPECT_FALSE(Exists(TrashFolder() + "/info/tmp.3.trashinfo"));
    EXPECT_FALSE(Exists(TrashFolder() + "/files/tmp"));
    EXPECT_EQ(RecordedPath(result.infoPath), folder);
}

TEST_F(FreedesktopTrashTest, LongestNameGoesWithARecordThatFits)
{
    // 255 bytes is the longest name Linux file systems take; the name plus ".trashinfo" would be
    // longer, yet both moves must succeed, in distinct places, with their Path= intact.
    const std::string name(255, 'n');
    const std::string first = tree.Folder("a/" + name);
    const std::string second = tree.Folder("b/" + name);
    const TrashService::Result one = trash.MoveToTrash(first);
    const TrashService::Result two = trash.MoveToTrash(second);
    ASSERT_TRUE(one.moved) << one.reason;
    ASSERT_TRUE(two.moved) << two.reason;
    EXPECT_NE(one.trashedPath, two.trashedPath);
    EXPECT_EQ(RecordedPath(one.infoPath), first);
    EXPECT_EQ(RecordedPath(two.infoPath), second);
}

TEST_F(FreedesktopTrashTest, TrashFoldersThatAreLinksOrFilesAreRefused)
{
    // Each case names itself and builds a bad trash layout inside a fresh tree.
    struct Case {
        const char* what;
        std::function<void(TempTree&)> make;
    };
    const std::vector<Case> cases = {
        {"Trash is a link", [](TempTree& t) { t.Link("data/Trash", t.Folder("elsewhere")); }},
        {"Trash is a file", [](TempTree& t) { t.File("data/Trash", "x"); }},
        {"files is a link",
         [](TempTree& t) {
             t.Folder("data/Trash/info");
             t.Link("data/Trash/files", t.Folder("elsewhere"));
         }},
        {"info is a link",
         [](TempTree& t) {
             t.Folder("data/Trash/files");
             t.Link("data/Trash/info", t.Folder("elsewhere"));
         }},
        {"info is a file",
         [](TempTree& t) {
             t.Folder("data/Trash/files");
             t.File("data/Trash/info", "x");
         }},
    };
    for (const Case& c : cases) {
        TempTree local;
        c.make(local);
        FreedesktopTrash refusing{local.Path("data/Trash")};
        const std::string folder = local.Folder("work/empty");
        const TrashService::Result result = refusing.MoveToTrash(folder);
        EXPECT_FALSE(result.moved) << c.what;
        // Every refusal gives the same reason text.
        EXPECT_NE(result.reason.find("is a link or not a folder"), std::string::npos) << c.what << ": " << result.reason;
        EXPECT_TRUE(IsFolder(folder)) << c.what;
        // Only the link cases make elsewhere, and nothing may have been written through the link.
        if (Exists(local.Path("elsewhere"))) {
            EXPECT_EQ(CountEntries(local.Path("elsewhere")), 0u) << c.what;
        }
    }
}

TEST_F(FreedesktopTrashTest, TrashRemovedMeanwhileIsMadeAgain)
{
    ASSERT_TRUE(trash.MoveToTrash(tree.Folder("w/one")).moved);
    // The whole trash is deleted between moves, so the next move must find it gone and make it
    // anew.
    fs::remove_all(TrashFolder());
    const TrashService::Result result = trash.MoveToTrash(tree.Folder("w/two"));
    ASSERT_TRUE(result.moved) << result.reason;
    EXPECT_TRUE(IsFolder(TrashFolder() + "/files/two"));
    EXPECT_EQ(RecordedPath(TrashFolder() + "/info/two.trashinfo"), tree.Path("w/two"));

    // Only files/ gone: the record made for the move is taken back, then all
    // goes again into fresh folders.
    fs::remove_all(TrashFolder() + "/files");
    const TrashService::Result third = trash.MoveToTrash(tree.Folder("w/three"));
    ASSERT_TRUE(third.moved) << third.reason;
    EXPECT_TRUE(IsFolder(TrashFolder() + "/files/three"));
    EXPECT_EQ(RecordedPath(third.infoPath), tree.Path("w/three"));
    // Two records remain: two's, and the one made for three.
    EXPECT_EQ(CountEntries(TrashFolder() + "/info"), 2u);
}

TEST_F(FreedesktopTrashTest, NameAndPathMustAgree)
{
    const std::string folder = tree.Folder("w/real");
    const int parent = ::open(tree.Path("w").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(parent, 0);
    // The name under the parent and the full path must name the same entry: another name, a
    // relative path and ".." are each refused, and the folder stays.
    EXPECT_FALSE(trash.MoveToTrashAt(parent, "real", tree.Path("w/other")).moved);
    EXPECT_FALSE(trash.MoveToTrashAt(parent, "real", "w/real").moved);
    EXPECT_FALSE(trash.MoveToTrashAt(parent, "..", tree.Path("w/..")).moved);
    EXPECT_TRUE(IsFolder(folder));
    const TrashService::Result result = trash.MoveToTrashAt(parent, "real", folder);
    EXPECT_TRUE(result.moved) << result.reason;
    // A missing folder is refused.
    EXPECT_FALSE(trash.MoveToTrash(tree.Path("w/not-there")).moved);
    ::close(parent);
}

TEST_F(FreedesktopTrashTest, PutBackRestoresExactlyOrRefusesATakenName)
{
    const std::string folder = tree.Folder("w/back");
    tree.EmptyFile("w/back/zero");
    const ino_t inode = Inode(folder);
    const int parent = ::open(tree.Path("w").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(parent, 0);
    const TrashService::Result result = trash.MoveToTrashAt(parent, "back", folder);
    ASSERT_TRUE(result.moved) << result.reason;

    // Something took the name meanwhile: the entry stays in the trash, whole.
    tree.Folder("w/back");
    std::string reason;
    // The taken name makes PutBackAt fail with a reason, leaving the trash entry and the new
    // folder as they were.
    EXPECT_FALSE(trash.PutBackAt(result, parent, "back", reason));
    EXPECT_NE(reason, "");
    EXPECT_TRUE(IsFolder(result.trashedPath));
    EXPECT_TRUE(Exists(result.infoPath));
    EXPECT_EQ(CountEntries(folder), 0u);

    ::rmdir(folder.c_str());
    // A new FreedesktopTrash can put back using the Result alone.
    EXPECT_TRUE(FreedesktopTrash{TrashFolder()}.PutBackAt(result, parent, "back", reason)) << reason;
    EXPECT_EQ(Inode(folder), inode);
    EXPECT_TRUE(Exists(folder + "/zero"));
    EXPECT_FALSE(Exists(result.trashedPath));
    EXPECT_FALSE(Exists(result.infoPath));
    ::close(parent);
}

// ---- other mounts --------------------------------------------------------------

// A file system of our own at a folder, unmounted at the end: a ramfs, which
// the desktop's trash takes, unless told otherwise.
class TestMount {
public:
    // Mounts with mode 0755 and keeps strerror's text when mounting fails, so the test can skip
    // and say why.
    explicit TestMount(const std::string& at, const char* type = "ramfs") : at_(at)
    {
        if (::mount("hollowmere-test", at.c_str(), type, 0, "mode=0755") == 0)
            mounted_ = true;
        else
            error_ = std::strerror(errno);
    }
    ~TestMount()
    {
        // MNT_DETACH unmounts even while something still has the mount open.
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }
    // Remounts read-only; the outcome is not checked.
    void ReadOnly()
    {
        ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
    }

private:
    std::string at_;
    bool mounted_ = false;
    std::string error_;
};

// Skips the test when the mount failed; do/while makes the macro one statement.
#define MOUNT_OR_SKIP(m)                                                                                     \
    do {                                                                                                     \
        if (!(m).Mounted())                                                                                  \
            GTEST_SKIP() << "can't mount here (needs root and mount rights): " << (m).Error();              \
    } while (false)

TEST_F(FreedesktopTrashTest, FolderOnAnotherMountGoesToThatMountsTrash)
{
    const std::string top = tree.Folder("mnt");
    TestMount mount(top);
    MOUNT_OR_SKIP(mount);
    const std::string folder = tree.Folder(std::string("mnt/sub/odd name\xFF"));
    const TrashService::Result result = trash.MoveToTrash(folder);
    ASSERT_TRUE(result.moved) << result.reason;
    // The mount's own trash is .Trash-<effective uid> at its top.
    const std::string own = top + "/.Trash-" + std::to_string(::geteuid());
    EXPECT_EQ(result.trashedPath, own + std::string("/files/odd name\xFF"));
    EXPECT_EQ(result.infoPath, own + std::string("/info/odd name\xFF.trashinfo"));
    EXPECT_TRUE(IsFolder(result.trashedPath));
    EXPECT_EQ(Mode(own), 0700u);
    // Relative to the top of the mount.
    EXPECT_EQ(RecordedPath(result.infoPath), std::string("sub/odd name\xFF"));
    // The home trash is never made for a folder on another mount.
    EXPECT_FALSE(Exists(TrashFolder()));

    // Put back from that trash too.
    const int parent = ::open((top + "/sub").c_str(), O_RDONLY | O_DIRECTORY);
    std::string reason;
    // Putting back works from the mount's trash through the Result too.
    EXPECT_TRUE(trash.PutBackAt(result, parent, std::string("odd name\xFF"), reason)) << reason;
    ::close(parent);
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_FALSE(Exists(result.infoPath));
}

TEST_F(FreedesktopTrashTest, SharedStickyTrashOfAMountIsUsedPerUser)
{
    const std::string top = tree.Folder("mnt");
    TestMount mount(top);
    MOUNT_OR_SKIP(mount);
    // The sticky 01777 mode is set again with chmod because mkdir's mode is cut by the umask.
    ASSERT_EQ(::mkdir((top + "/.Trash").c_str(), 01777), 0);
    ::chmod((top + "/.Trash").c_str(), 01777);
    const TrashService::Result result = trash.MoveToTrash(tree.Folder("mnt/f"));
    ASSERT_TRUE(result.moved) << result.reason;
    // A shared trash is used through the user's own subfolder, .Trash/<uid>, and no .Trash-<uid>
    // is made.
    const std::string own = top + "/.Trash/" + std::to_string(::geteuid());
    EXPECT_EQ(result.trashedPath, own + "/files/f");
    EXPECT_EQ(RecordedPath(result.infoPath), "f");
    EXPECT_FALSE(Exists(top + "/.Trash-" + std::to_string(::geteuid())));
}

TEST_F(FreedesktopTrashTest, SharedTrashWithoutStickyBitOrAsALinkIsPassedOver)
{
    // A shared .Trash without the sticky bit, or one that is a link to a sticky folder, is passed
    // over for .Trash-<uid>, and nothing lands in elsewhere.
    for (const bool link : {false, true}) {
        TempTree local;
        const std::string top = local.Folder("mnt");
        TestMount mount(top);
        MOUNT_OR_SKIP(mount);
        const std::string elsewhere = local.Folder("elsewhere");
        ::chmod(elsewhere.c_str(), 01777);
        if (link) {
            local.Link("mnt/.Trash", elsewhere);
        } else {
            ASSERT_EQ(::mkdir((top + "/.Trash").c_str(), 0777), 0);
        }
        FreedesktopTrash mountTrash{local.Path("data/Trash")};
        const TrashService::Result result = mountTrash.MoveToTrash(local.Folder("mnt/f"));
        ASSERT_TRUE(result.moved) << result.reason;
        EXPECT_EQ(result.trashedPath, top + "/.Trash-" + std::to_string(::geteuid()) + "/files/f");
        EXPECT_EQ(CountEntries(elsewhere), 0u);
    }
}

TEST_F(FreedesktopTrashTest, MountTrashThatIsALinkIsRefused)
{
    const std::string top = tree.Folder("mnt");
    TestMount mount(top);
    MOUNT_OR_SKIP(mount);
    const std::string elsewhere = tree.Folder("mnt/elsewhere");
    // Here .Trash-<uid> itself is a link, and the move is refused rather than sent somewhere else.
    tree.Link("mnt/.Trash-" + std::to_string(::geteuid()), elsewhere);
    const std::string folder = tree.Folder("mnt/f");
    const TrashService::Result result = trash.MoveToTrash(folder);
    EXPECT_FALSE(result.moved);
    EXPECT_NE(result.reason.find("is a link or not a folder"), std::string::npos) << result.reason;
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_EQ(CountEntries(elsewhere), 0u);
}

TEST_F(FreedesktopTrashTest, HomeTrashLinkedToAnotherMountIsRefusedAsALink)
{
    const std::string top = tree.Folder("mnt");
    TestMount mount(top);
    MOUNT_OR_SKIP(mount);
    tree.Folder("data");
    // The home trash is a link pointing into the other mount.
    tree.Link("data/Trash", tree.Folder("mnt/elsewhere"));
    const std::string folder = tree.Folder("w/f");
    const TrashService::Result result = trash.MoveToTrash(folder);
    EXPECT_FALSE(result.moved);
    EXPECT_NE(result.reason.find("is a link or not a folder"), std::string::npos) << result.reason;
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_EQ(CountEntries(top + "/elsewhere"), 0u);
}

TEST_F(FreedesktopTrashTest, ReadOnlyMountKeepsItsFolderWithAReason)
{
    const std::string top = tree.Folder("mnt");
    TestMount mount(top);
    MOUNT_OR_SKIP(mount);
    const std::string folder = tree.Folder("mnt/f");
    // The mount goes read-only only after the folder exists.
    mount.ReadOnly();
    const TrashService::Result result = trash.MoveToTrash(folder);
    EXPECT_FALSE(result.moved);
    EXPECT_NE(result.reason, "");
    EXPECT_TRUE(IsFolder(folder));
}

TEST_F(FreedesktopTrashTest, FolderThatCantBeRenamedIntoTheTrashStaysAndLeavesNoRecord)
{
    // A bind mount: the same file system as the home trash, yet another mount,
    // so a rename can't cross it.
    const std::string source = tree.Folder("source");
    const std::string view = tree.Folder("view");
    tree.Folder("source/f");
    if (::mount(source.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "can't bind-mount here (needs root and mount rights): " << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{view};

    // The home trash exists first, so the failure comes from the rename crossing the mount, not
    // from a missing trash.
    ASSERT_TRUE(trash.MoveToTrash(tree.Folder("w/first")).moved); // the home trash is there
    const TrashService::Result result = trash.MoveToTrash(view + "/f");
    EXPECT_FALSE(result.moved);
    EXPECT_NE(result.reason.find("never copied"), std::string::npos) << result.reason;
    EXPECT_TRUE(IsFolder(view + "/f"));
    // The record written before the rename must be taken back: only first's record remains.
    EXPECT_FALSE(Exists(TrashFolder() + "/info/f.trashinfo"));
    EXPECT_EQ(CountEntries(TrashFolder() + "/info"), 1u);
}

TEST_F(FreedesktopTrashTest, FolderOnASystemMountStaysWithAReason)
{
    bool mounted = false;
    // Reads this process's mount table and skips unless /dev/shm is a mount of its own.
    std::istringstream lines(ReadAll("/proc/self/mountinfo"));
    for (std::string line; std::getline(lines, line);) {
        MountEntry entry;
        mounted = mounted || (ParseMountInfoLine(line, entry) && entry.mountPoint == "/dev/shm");
    }
    if (!mounted)
        GTEST_SKIP() << "/dev/shm is not a mount of its own here";
    const std::string trashOfShm = "/dev/shm/.Trash-" + std::to_string(::geteuid());
    // The test must neither make nor remove /dev/shm's trash.
    const bool hadTrash = Exists(trashOfShm);
    // mkdtemp fills in the XXXXXX of the pattern in place.
    char pattern[] = "/dev/shm/hm-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr) << std::strerror(errno);
    const std::string folder = std::string(pattern) + "/f";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);

    const TrashService::Result result = trash.MoveToTrash(folder);
    EXPECT_FALSE(result.moved);
    EXPECT_EQ(result.reason, "no trash on this file system; use Delete directly");
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_EQ(Exists(trashOfShm), hadTrash);
    ::rmdir(folder.c_str());
    ::rmdir(pattern);
}

// The desktop's trash refuses a tmpfs wherever it is mounted, and any mount
// that fstab or mount(8) marks x-gvfs-notrash: what went into a trash there
// would never be listed. The folder stays, and no trash is made.
TEST_F(FreedesktopTrashTest, FolderWhereTheDesktopHasNoTrashStaysWithAReason)
{
    const std::string top = tree.Folder("mnt");
    TestMount mount(top, "tmpfs");
    MOUNT_OR_SKIP(mount);
    const std::string folder = tree.Folder("mnt/f");
    const TrashService::Result result = trash.MoveToTrash(folder);
    EXPECT_FALSE(result.moved);
    EXPECT_EQ(result.reason, "no trash on this file system; use Delete directly");
    EXPECT_TRUE(IsFolder(folder));
    // Only f is left at the top of the mount, so no .Trash-<uid> was made.
    EXPECT_EQ(CountEntries(top), 1u);

    // A commented fstab line, a line without the option, an fstab line whose \040 stands for a
    // space, and a line in the KEY=value form with OPTS=.
    const std::string tables = "# /dev/sdb1 /srv/a ext4 x-gvfs-notrash 0 2\n/dev/sdb1 /srv/b ext4 defaults\n"
                               "UUID=1 /srv/my\\040disk  ext4 rw,x-gvfs-notrash 0 2\n"
                               "ID=7 SRC=/dev/sdc1 TARGET=/srv/c ROOT=/ OPTS=x-gvfs-notrash,x-gvfs-show\n";
    EXPECT_TRUE(MountTableSaysNoTrash(tables, "/srv/my disk"));
    EXPECT_TRUE(MountTableSaysNoTrash(tables, "/srv/c"));
    EXPECT_FALSE(MountTableSaysNoTrash(tables, "/srv/a"));
    EXPECT_FALSE(MountTableSaysNoTrash(tables, "/srv/b"));
}

TEST_F(FreedesktopTrashTest, MountRootItselfStays)
{
    const std::string top = tree.Folder("mnt");
    TestMount mount(top);
    MOUNT_OR_SKIP(mount);
    // The top of a mount can't be trashed and stays where it is.
    const TrashService::Result result = trash.MoveToTrash(top);
    EXPECT_FALSE(result.moved);
    EXPECT_NE(result.reason.find("top of a mounted file system"), std::string::npos) << result.reason;
    EXPECT_TRUE(IsFolder(top));
}

} // namespace
} // namespace hm
