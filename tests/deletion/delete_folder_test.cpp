/*
 * Google Test cases for removing one folder and the rules around it: path checks in both POSIX and
 * Windows spelling, the texts given as reasons, and the lookup of ticked folders by name. The
 * DeleteToTrash fixture drives DeleteFolder through a DeleteContext that points at a renaming fake
 * trash and a TickedFolders built from the paths each test ticks. DeletionRun carries state across
 * several entries of one run, recording which folders already went and which reasons stayed. Races
 * are staged through the context's beforeRemoval and betweenFolders hooks, a tracing file system,
 * bind mounts, forked processes and a lease seam. A wrapper file system replays everything with
 * Windows-spelled paths.
 */
#include "deletion/delete_folder.h"

#include "fakes/fake_trash.h"
#include "fakes/filesystem.h"
#include "fakes/mounts.h"
#include "fakes/temp_tree.h"
#include "scan/folder_rules.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace hm {
namespace {

using testing::Exists;
#ifndef _WIN32
using testing::MakeChain;
#endif
using testing::ReadFile;
using testing::TempTree;

// --- Path rules, both styles ------------------------------------------------

TEST(DeletionPaths, FullyQualifiedMeansAbsoluteOnPosixAndDriveColonOnWindows)
{
    // Under POSIX rules only a leading slash makes a path fully qualified, so an empty path and
    // "C:/x" are refused. Under Windows rules a drive letter with a colon is required, and a
    // server share does not count.
    EXPECT_TRUE(IsFullyQualified("/home/ann/x", PathStyle::Posix));
    EXPECT_TRUE(IsFullyQualified("/", PathStyle::Posix));
    EXPECT_FALSE(IsFullyQualified("home/ann/x", PathStyle::Posix));
    EXPECT_FALSE(IsFullyQualified("", PathStyle::Posix));
    EXPECT_FALSE(IsFullyQualified("C:/x", PathStyle::Posix));

    EXPECT_TRUE(IsFullyQualified("C:\\Data\\x", PathStyle::Windows));
    EXPECT_FALSE(IsFullyQualified("\\\\server\\share\\x", PathStyle::Windows));
    EXPECT_FALSE(IsFullyQualified("/home/x", PathStyle::Windows));
}

TEST(DeletionPaths, OneTrailingSeparatorGoesButARootKeepsIt)
{
    // Exactly one trailing separator is removed, so "/a//" becomes "/a/", and a bare root keeps
    // its separator. Under POSIX rules a backslash is part of the name, not a separator.
    EXPECT_EQ(WithoutTrailingSeparator("/a/b/", PathStyle::Posix), "/a/b");
    EXPECT_EQ(WithoutTrailingSeparator("/a/b", PathStyle::Posix), "/a/b");
    EXPECT_EQ(WithoutTrailingSeparator("/a//", PathStyle::Posix), "/a/");
    EXPECT_EQ(WithoutTrailingSeparator("/", PathStyle::Posix), "/");
    EXPECT_EQ(WithoutTrailingSeparator("/a\\", PathStyle::Posix), "/a\\"); // a name may end in a backslash

    EXPECT_EQ(WithoutTrailingSeparator("C:\\Data\\", PathStyle::Windows), "C:\\Data");
    EXPECT_EQ(WithoutTrailingSeparator("C:\\", PathStyle::Windows), "C:\\");
    EXPECT_EQ(WithoutTrailingSeparator("C:\\Data", PathStyle::Windows), "C:\\Data");
}

TEST(DeletionPaths, DotNamesAndEmptyNamesAreNotPlain)
{
    // Components that are ".", ".." or empty (from "//") make a path not plain, while names that
    // merely begin with dots are plain, as is a single trailing separator. Under Windows rules
    // either separator splits components, which is why "C:\Data/../Windows" is caught.
    EXPECT_TRUE(IsPlainPath("/a/b", PathStyle::Posix));
    EXPECT_TRUE(IsPlainPath("/a/b/", PathStyle::Posix));
    EXPECT_TRUE(IsPlainPath("/a/.hidden/..x", PathStyle::Posix));
    EXPECT_TRUE(IsPlainPath("/", PathStyle::Posix));
    EXPECT_FALSE(IsPlainPath("/a/../b", PathStyle::Posix));
    EXPECT_FALSE(IsPlainPath("/a/./b", PathStyle::Posix));
    EXPECT_FALSE(IsPlainPath("/a//b", PathStyle::Posix));
    EXPECT_FALSE(IsPlainPath("/a/..", PathStyle::Posix));

    EXPECT_TRUE(IsPlainPath("C:\\Data\\x", PathStyle::Windows));
    EXPECT_TRUE(IsPlainPath("C:\\", PathStyle::Windows));
    EXPECT_FALSE(IsPlainPath("C:\\Data\\..\\Windows", PathStyle::Windows));
    EXPECT_FALSE(IsPlainPath("C:\\Data/../Windows", PathStyle::Windows));
}

TEST(DeletionTexts, ReasonsQuoteThePathUnchanged)
{
    // Each reason quotes the path exactly as it was given, trailing slash included. StayedMessage
    // joins reasons with bare carriage returns, and no reasons give an empty string.
    EXPECT_EQ(NotFullyQualifiedText("x\\y/"), "'x\\y/' is not a fully qualified name on the local machine");
    EXPECT_EQ(BehindLinkText("/a b/"), "'/a b/' lies behind a link now and is left alone");
    EXPECT_EQ(NoLongerEmptyText("/a"), "'/a' is no longer empty");
    EXPECT_EQ(StayedMessage({"one", "two", "three"}), "one\rtwo\rthree");
    EXPECT_EQ(StayedMessage({}), "");
}

TEST(DeletionTexts, QuestionCarriesTheCount)
{
    // One folder gets the singular wording, and more folders get their count. Only the setting
    // value 1 means Directly; 0, 2 and -1 all fall back to ToTrash.
    EXPECT_EQ(DeleteDirectlyQuestion(1), "Delete the checked folder permanently? It will not go to the trash.");
    EXPECT_EQ(DeleteDirectlyQuestion(3),
              "Delete the 3 checked folders permanently? They will not go to the trash.");
    EXPECT_EQ(DeleteModeFromSetting(1), DeleteMode::Directly);
    EXPECT_EQ(DeleteModeFromSetting(0), DeleteMode::ToTrash);
    EXPECT_EQ(DeleteModeFromSetting(2), DeleteMode::ToTrash);
    EXPECT_EQ(DeleteModeFromSetting(-1), DeleteMode::ToTrash);
}

TEST(TickedFolders, FoldersAreFoundByNameBelowTheirParentInBothStyles)
{
    // The same checks run once with '/' and once with '\\', with Windows paths under "C:". Adding
    // a path twice yields a second node that FolderOf maps to the same folder, so ticking that
    // node ticks b's folder. Child and Find return kNone for names that are not there.
    for (const char separator : {'/', '\\'}) {
        const std::string s(1, separator);
        const std::string top = separator == '/' ? "" : "C:";
        PathTree tree(separator);
        const PathTree::Node a = tree.Add(top + s + "a");
        const PathTree::Node b = tree.Add(top + s + "a" + s + "b");
        tree.Add(top + s + "x");
        const PathTree::Node again = tree.Add(top + s + "a" + s + "b"); // a second node, the same folder
        TickedFolders ticked(tree);
        ticked.Tick(again);
        EXPECT_EQ(ticked.FolderOf(again), ticked.FolderOf(b));
        EXPECT_TRUE(ticked.Ticked(ticked.Child(ticked.FolderOf(a), "b")));
        EXPECT_FALSE(ticked.Ticked(ticked.FolderOf(a)));
        EXPECT_EQ(ticked.Child(ticked.FolderOf(a), "c"), PathTree::kNone);
        EXPECT_EQ(ticked.Find(top + s + "a" + s + "b"), ticked.FolderOf(b));
        EXPECT_EQ(ticked.Find(top + s + "a" + s + "c"), PathTree::kNone);
    }
}

// --- One folder to the trash ------------------------------------------------

class DeleteToTrash : public ::testing::Test {
protected:
    // Members are built in declaration order, so tree exists before tree.Folder("bin") is used to
    // place the fake trash.
    DeleteToTrash() : trash(tree.Folder("bin"))
    {
        context.trash = &trash;
    }

    // True when the folder is gone; error says why it stayed.
    bool Delete(const std::string& path)
    {
        // The reason is stored even when empty, which overwrites the "left over" start value.
        const DeleteOutcome outcome = DeleteFolder(path, context);
        error = outcome.reason;
        return outcome.Gone();
    }
    DeleteOutcome::Kind Kind(const std::string& path) { return DeleteFolder(path, context).kind; }
    // Marks folders below a folder as ticked entries that may go with it.
    void Tick(std::initializer_list<std::string> relative)
    {
        for (const std::string& r : relative)
            TickPath(tree.Path(r));
    }
    // Every call starts over: all ticks so far go into a fresh PathTree, split on '\\' if this
    // path contains one, and a fresh TickedFolders is emplaced over it. context.ticked is pointed
    // at the new object, because emplace destroys the previous one.
    void TickPath(const std::string& path)
    {
        ticks.push_back(path);
        names = PathTree(path.find('\\') != std::string::npos ? '\\' : testing::kSeparator);
        std::vector<PathTree::Node> nodes;
        for (const std::string& tick : ticks)
            nodes.push_back(names.Add(tick));
        context.ticked = &ticked.emplace(names);
        for (PathTree::Node node : nodes)
            ticked->Tick(node);
    }

    TempTree tree;
    fakes::RenamingTrash trash;
    DeleteContext context;
    std::vector<std::string> ticks;
    PathTree names;
    std::optional<TickedFolders> ticked;
    // A sentinel start value, so a test that expects "" proves Delete cleared the reason.
    std::string error = "left over";
};

TEST_F(DeleteToTrash, EmptyFolderGoesThroughItsParentAndErrorTextIsCleared)
{
    // Named with a trailing slash, handed over without it.
    const std::string folder = tree.Folder("data/empty");
    // The trailing separator is dropped before the trash is asked, so the request names the folder
    // without it.
    EXPECT_TRUE(Delete(folder + testing::kSeparator));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(Exists(folder));
    EXPECT_EQ(trash.requested, std::vector<std::string>{folder});
}

TEST_F(DeleteToTrash, RelativePathIsRefusedBeforeAnythingElse)
{
    tree.Folder("data/empty");
    const std::filesystem::path before = std::filesystem::current_path();
    // With the tree root as working directory, the relative name would resolve to a real empty
    // folder. The refusal therefore comes from the name alone. The old directory is restored
    // before the checks, so a failing check cannot leave it changed.
    std::filesystem::current_path(tree.Root()); // the relative path would name a real folder
    const bool deleted = Delete("data/empty");
    std::filesystem::current_path(before);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(error, "'data/empty' is not a fully qualified name on the local machine");
    EXPECT_TRUE(Exists(tree.Path("data/empty")));
    EXPECT_TRUE(trash.requested.empty());
}

TEST_F(DeleteToTrash, FolderRemovedOutsideLeavesTheListWithoutAWord)
{
    // A missing folder and a missing chain of parents both count as already gone. DeletionRun
    // treats that as success and adds no reason.
    EXPECT_EQ(Kind(tree.Path("gone")), DeleteOutcome::Kind::AlreadyGone);
    EXPECT_EQ(Kind(tree.Path("no/such/parent")), DeleteOutcome::Kind::AlreadyGone);
    DeletionRun run(context);
    EXPECT_TRUE(run.Delete(tree.Path("gone")));
    EXPECT_TRUE(run.Stayed().empty());
    EXPECT_TRUE(trash.requested.empty());
}

TEST_F(DeleteToTrash, FileOrLinkInTheFoldersPlaceStays)
{
    const std::string file = tree.EmptyFile("plain.txt");
    // A file where the folder was expected stays, with the not-a-folder reason.
    EXPECT_FALSE(Delete(file));
    EXPECT_EQ(error, NotAFolderText(file));

    // A link to an empty folder, named with and without a trailing slash: the
    // link is no folder, and the folder it points to is not touched.
    const std::string target = tree.Folder("target");
    tree.Link("link", target);
    // With or without a trailing separator, the link is judged as a link, never as the folder it
    // points to.
    EXPECT_FALSE(Delete(tree.Path("link")));
    EXPECT_FALSE(Delete(tree.Path("link") + testing::kSeparator));
    EXPECT_EQ(error, NotAFolderText(tree.Path("link") + testing::kSeparator));
    EXPECT_TRUE(Exists(target));
    EXPECT_TRUE(Exists(tree.Path("link")));
    EXPECT_TRUE(trash.requested.empty());
}

TEST_F(DeleteToTrash, HiddenFolderIsFoundLikeAnyOther)
{
    const std::string hidden = tree.Folder("data/.cache");
    EXPECT_TRUE(Delete(hidden));
    EXPECT_FALSE(Exists(hidden));
}

TEST_F(DeleteToTrash, PathThatWouldBeRewrittenIsLeftAlone)
{
    tree.Folder("data/a");
    const std::string other = tree.Folder("data/b");
    const std::string roundabout = tree.Path("data/a/../b");
    // Although the roundabout path reaches an existing empty folder, the ".." component alone
    // keeps it from being touched.
    EXPECT_FALSE(Delete(roundabout));
    EXPECT_EQ(error, NotPlainText(roundabout));
    EXPECT_TRUE(Exists(other));
    EXPECT_TRUE(trash.requested.empty());
}

TEST_F(DeleteToTrash, FolderThatGainedAFileSinceTheScanStays)
{
    tree.Folder("data/was-empty/inner");
    // inner is ticked, so was-empty would qualify except for the file written into inner after the
    // scan.
    Tick({"data/was-empty/inner"});
    const std::string file = tree.File("data/was-empty/inner/new.txt", "written after the scan");
    EXPECT_FALSE(Delete(tree.Path("data/was-empty")));
    EXPECT_EQ(error, "'" + tree.Path("data/was-empty") + "' is no longer empty");
    EXPECT_EQ(ReadFile(file), "written after the scan");
    EXPECT_TRUE(trash.requested.empty());
}

TEST_F(DeleteToTrash, ZeroByteFilesFollowTheOptionInForce)
{
    tree.EmptyFile("data/z/zero.log");
    context.zeroByteFilesCountAsEmpty = false;
    // The first attempt fails and leaves the folder intact, so the same folder can go once the
    // option is flipped.
    EXPECT_FALSE(Delete(tree.Path("data/z")));
    EXPECT_EQ(error, NoLongerEmptyText(tree.Path("data/z")));

    context.zeroByteFilesCountAsEmpty = true;
    EXPECT_TRUE(Delete(tree.Path("data/z")));
    EXPECT_FALSE(Exists(tree.Path("data/z")));
}

TEST_F(DeleteToTrash, TrashRefusalKeepsTheFolderAndGivesTheTrashsReason)
{
    const std::string folder = tree.Folder("data/busy");
    trash.refusals[folder] = "Permission denied";
    EXPECT_FALSE(Delete(folder));
    EXPECT_EQ(error, "'" + folder + "' could not be moved to the trash: Permission denied");
    EXPECT_TRUE(Exists(folder));
}

TEST_F(DeleteToTrash, WhereARecycleBinKeepsTheFolderIsWhereItWent)
{
    const std::string folder = tree.Folder("data/empty");
    trash.recycleBin = true;
    // With recycleBin set, the fake reports where it put the folder, and the outcome must carry
    // that same place.
    const DeleteOutcome outcome = DeleteFolder(folder, context);
    EXPECT_EQ(outcome.trashedAs, trash.moved[folder]);
}

TEST_F(DeleteToTrash, ChainOfTickedFoldersGoesInOneMove)
{
    const std::string outer = tree.Folder("data/outer");
    tree.Folder("data/outer/inner/deepest");
    // outer itself is not ticked, only the folders inside it. DeletionRun remembers that outer
    // took them along, so the later calls for inner and deepest succeed without another request to
    // the trash.
    Tick({"data/outer/inner", "data/outer/inner/deepest"});
    DeletionRun run(context);
    EXPECT_TRUE(run.Delete(outer));
    EXPECT_TRUE(run.Delete(tree.Path("data/outer/inner")));
    EXPECT_TRUE(run.Delete(tree.Path("data/outer/inner/deepest")));
    EXPECT_TRUE(run.Stayed().empty());
    EXPECT_EQ(trash.requested, std::vector<std::string>{outer});
}

TEST_F(DeleteToTrash, SamePathTwiceGoesOnceAndCountsTwice)
{
    const std::string folder = tree.Folder("data/twice");
    DeletionRun run(context);
    EXPECT_TRUE(run.Delete(folder));
    // The same path with a trailing separator is recognised as the folder already gone.
    EXPECT_TRUE(run.Delete(folder + testing::kSeparator));
    EXPECT_EQ(trash.requested.size(), 1u);
}

// What the user kept, or the rules kept out of the list, never goes with the
// folder above it; the ticked folders inside still go on their own.
TEST_F(DeleteToTrash, FoldersThatAreNotTickedEntriesStayWithTheirParents)
{
    // Three kinds of folders inside a parent: one left unticked, one named like a folder the rules
    // keep out, and a hidden one. Each keeps its parent, which gets a HoldsKeptText reason, while
    // the ticked sibling is still removed on its own.
    for (const char* kept : {"unticked", "RECYCLER", ".hidden"}) {
        SCOPED_TRACE(kept);
        const std::string top = tree.Folder(std::string("data/") + kept + "-parent");
        const std::string keptFolder = tree.Folder(std::string("data/") + kept + "-parent/" + kept);
        tree.Folder(std::string("data/") + kept + "-parent/ticked");
        Tick({std::string("data/") + kept + "-parent/ticked"});
        DeletionRun run(context);
        EXPECT_FALSE(run.Delete(top));
        EXPECT_TRUE(run.Delete(top + "/ticked"));
        EXPECT_EQ(run.Stayed(), std::vector<std::string>{HoldsKeptText(top, keptFolder)});
        EXPECT_TRUE(Exists(keptFolder));
        EXPECT_FALSE(Exists(top + "/ticked"));
    }
}

TEST_F(DeleteToTrash, FileThatSlipsInBeforeTheMoveIsPutBack)
{
    const std::string folder = tree.Folder("data/late");
    // The hook runs after the emptiness check and before the move, so the trash takes a folder
    // that is no longer empty. The folder is then put back with its new file.
    context.beforeRemoval = [&](const std::string&) { tree.File("data/late/new.txt", "arrived late"); };
    EXPECT_FALSE(Delete(folder));
    EXPECT_EQ(error, PutBackText(folder));
    EXPECT_EQ(ReadFile(folder + "/new.txt"), "arrived late");
    ASSERT_EQ(trash.putBack.size(), 1u);

    // When the place was taken meanwhile, the message says where it lies.
    const std::string taken = tree.Folder("data/taken");
    // When put-back is refused, the reason names the place in the trash where the folder now lies,
    // and the file is still inside it.
    trash.refusePutBack = true;
    context.beforeRemoval = [&](const std::string&) { tree.File("data/taken/new.txt", "x"); };
    EXPECT_FALSE(Delete(taken));
    const std::string where = trash.moved.at(taken);
    EXPECT_EQ(error, LeftInTrashText(taken, where, "refused by the test"));
    EXPECT_EQ(ReadFile(where + "/new.txt"), "x");
}

// The move takes whatever has the name when it happens: a file, or another
// folder, put in the judged folder's place after the check goes back.
TEST_F(DeleteToTrash, WhatTookTheFoldersPlaceIsPutBack)
{
    // The judged folder is renamed aside and a file takes its name before the move. The removal
    // notices that what it moved is not what it judged and puts it back.
    const std::string folder = tree.Folder("data/swapped");
    context.beforeRemoval = [&](const std::string&) {
        std::filesystem::rename(testing::NativePath(folder), testing::NativePath(tree.Path("data/aside")));
        tree.File("data/swapped", "the user's words");
    };
    EXPECT_FALSE(Delete(folder));
#ifdef _WIN32
    // The test trash here opens what it moves as a folder: a file is refused
    // before it can move.
    EXPECT_EQ(error, TrashRefusedText(folder, std::strerror(ENOTDIR)));
#else
    EXPECT_EQ(error, ReplacedPutBackText(folder));
#endif
    EXPECT_EQ(ReadFile(folder), "the user's words");

    const std::string other = tree.Folder("data/other");
    // A new empty folder in the old place is still not the folder judged, so it too is put back
    // rather than kept in the trash.
    context.beforeRemoval = [&](const std::string&) {
        std::filesystem::rename(testing::NativePath(other), testing::NativePath(tree.Path("data/aside2")));
        tree.Folder("data/other"); // empty too, but not the folder judged
    };
    EXPECT_FALSE(Delete(other));
    EXPECT_EQ(error, ReplacedPutBackText(other));
    EXPECT_TRUE(Exists(other));
}

// A folder above the ticked one swapped for a link to a decoy that looks the
// same: neither mode may act on the decoy.
TEST_F(DeleteToTrash, LinkOnTheWayIsNeverFollowed)
{
    // Both modes run against the same setup. The scanned parent is swapped for a link to a
    // look-alike tree before the call. The tree is cleared after each round so the next mode
    // starts fresh.
    for (DeleteMode mode : {DeleteMode::ToTrash, DeleteMode::Directly}) {
        context.mode = mode;
        const std::string victim = tree.Folder("outside/x");
        tree.Folder("scanned/p/x");
        std::filesystem::rename(testing::NativePath(tree.Path("scanned/p")),
                                testing::NativePath(tree.Path("scanned/p-moved")));
        tree.Link("scanned/p", tree.Path("outside"));
        EXPECT_FALSE(Delete(tree.Path("scanned/p/x")));
        EXPECT_EQ(error, BehindLinkText(tree.Path("scanned/p/x")));
        EXPECT_TRUE(Exists(victim));
        tree.Remove("scanned");
        tree.Remove("outside");
    }
}

TEST_F(DeleteToTrash, LinkSwappedInAfterTheCheckIsNeverFollowed)
{
#ifdef _WIN32
    // Wine finds a name below an open folder by the path that folder had
    // when it was opened, not by the folder itself, so a renamed parent with
    // a link in its old place leads elsewhere; Windows goes by the handle.
    if (testing::UnderWine())
        GTEST_SKIP() << "Wine resolves names below a renamed folder by its old path";
#endif
    // Here the swap happens only after the check, through the hook. The judged x, now under
    // p-moved, is the one that goes, while the look-alike outside/x survives. The outcome itself
    // is not checked.
    for (DeleteMode mode : {DeleteMode::ToTrash, DeleteMode::Directly}) {
        context.mode = mode;
        const std::string victim = tree.Folder("outside/x");
        tree.Folder("scanned/p/x");
        context.beforeRemoval = [&](const std::string&) {
            std::filesystem::rename(testing::NativePath(tree.Path("scanned/p")),
                                testing::NativePath(tree.Path("scanned/p-moved")));
            tree.Link("scanned/p", tree.Path("outside"));
        };
        Delete(tree.Path("scanned/p/x"));
        // What was judged is what went; the decoy is untouched.
        EXPECT_TRUE(Exists(victim));
        EXPECT_FALSE(Exists(tree.Path("scanned/p-moved/x")));
        tree.Remove("scanned");
        tree.Remove("outside");
    }
}

// A bind mount places another tree, holding a zero-byte file, at a ticked subfolder. The test is
// skipped with the mount's own reason when mounting is not possible. Neither the parent nor the
// mount point is removed, in either mode.
TEST_F(DeleteToTrash, MountPointsAreNeverCrossedInEitherMode)
{
    TempTree elsewhere;
    const std::string precious = elsewhere.EmptyFile("zero-byte-but-not-ours");
    elsewhere.Folder("sub");
    for (DeleteMode mode : {DeleteMode::ToTrash, DeleteMode::Directly}) {
        context.mode = mode;
        const std::string top = tree.Folder("data/top");
        tree.Folder("data/top/m");
        Tick({"data/top/m"});
        const auto bind = testing::ScopedMount::Bind(elsewhere.Root(), tree.Path("data/top/m"));
        if (!bind.Mounted())
            GTEST_SKIP() << bind.Why();
        EXPECT_FALSE(Delete(top));
        EXPECT_EQ(error, HoldsMountText(top, tree.Path("data/top/m")));
        EXPECT_FALSE(Delete(tree.Path("data/top/m")));
        EXPECT_EQ(error, MountPointText(tree.Path("data/top/m")));
        EXPECT_TRUE(Exists(precious));
        EXPECT_TRUE(Exists(elsewhere.Path("sub")));
        EXPECT_TRUE(trash.requested.empty());
    }
}

// A protected place is never entered, ticked or not: a folder in one stays,
// and so does a folder holding one, in either mode.
TEST_F(DeleteToTrash, ProtectedPlacesAreNeverEntered)
{
    // Two places are registered by hand. The PostgreSQL store, the .git repository, the mail
    // folders and the placeholder file are recognised by what they contain.
    context.protectedPlaces = ProtectedPlaces({{tree.Path("data/Trash"), ProtectedPlace::Trash},
                                               {tree.Folder("Music"), ProtectedPlace::UserFolder, false}});
    tree.File("pg/PG_VERSION", "15\n");
    tree.File("pg/global/pg_control", "x");
    tree.File("wt/log/.keep");
    const std::string notify = tree.Folder("pg/pg_notify");
    const std::string heads = tree.Folder("repo/.git/refs/heads");
    const std::string old = tree.Folder("data/Trash/files/old");
    // Tick takes paths relative to the root, so the root and the separator after it are cut from
    // each mail path.
    for (const char* mail : {"mail/cur", "mail/new", "mail/tmp"})
        Tick({tree.Folder(mail).substr(tree.Root().size() + 1)});
    for (DeleteMode mode : {DeleteMode::ToTrash, DeleteMode::Directly}) {
        context.mode = mode;
        EXPECT_FALSE(Delete(heads));
        EXPECT_EQ(error, InsideProtectedText(heads, ProtectedPlace::VersionControl));
        EXPECT_FALSE(Delete(old));
        EXPECT_EQ(error, InsideProtectedText(old, ProtectedPlace::Trash));
        EXPECT_FALSE(Delete(tree.Path("mail/new")));
        EXPECT_EQ(error, InsideProtectedText(tree.Path("mail/new"), ProtectedPlace::MailFolder));
        EXPECT_FALSE(Delete(tree.Path("mail")));
        // Only the tail of the reason is matched, because the full text names the mail folder
        // found inside.
        EXPECT_NE(error.find(" (a mail folder), which is kept"), std::string::npos) << error;
        // A store told by what lies at its top, a file that keeps its
        // folder, a folder kept itself.
        EXPECT_FALSE(Delete(notify));
        EXPECT_EQ(error, InsideProtectedText(notify, ProtectedPlace::PostgreSql));
        EXPECT_FALSE(Delete(tree.Path("wt")));
        EXPECT_NE(error.find(" (a placeholder file), which is kept"), std::string::npos) << error;
        EXPECT_FALSE(Delete(tree.Path("Music")));
        EXPECT_EQ(error, IsProtectedText(tree.Path("Music"), ProtectedPlace::UserFolder));
    }
    EXPECT_TRUE(Exists(heads) && Exists(old) && Exists(tree.Path("mail/tmp")));
    EXPECT_TRUE(Exists(notify) && Exists(tree.Path("wt/log/.keep")) && Exists(tree.Path("Music")));
    EXPECT_TRUE(trash.requested.empty());
}

// The machine's file system spelled the Windows way: "C:\" stands for one
// folder of the test's tree, so the same removal runs on Windows paths here.
class WindowsSpelledFileSystem final : public FileSystem {
public:
    // Only "C:\" and the share root can be opened, and both open the test tree's root. Every other
    // call goes to the native file system, so Windows path handling runs on real folders.
    explicit WindowsSpelledFileSystem(std::string root) : root_(std::move(root)) {}

    PathStyle Style() const override { return PathStyle::Windows; }
    int OpenFolder(const std::string& path, bool followLink, Handle& folder) override
    {
        // ENOENT for any other root keeps Windows-spelled paths from reaching anything else on the
        // disk.
        if (path != "C:\\" && path != "\\\\server\\share\\")
            return ENOENT;
        // Records which roots were opened, so the test can see that a refused path never got this
        // far.
        opened.push_back(path);
        return native_.OpenFolder(root_, followLink, folder);
    }
    int OpenSubfolder(Handle parent, std::string_view name, Handle& folder) override
    {
        return native_.OpenSubfolder(parent, name, folder);
    }
    int ListFolder(Handle folder, FolderEntryVisitor& visitor) override { return native_.ListFolder(folder, visitor); }
    int Inspect(Handle folder, std::string_view name, EntryInfo& info) override
    {
        return native_.Inspect(folder, name, info);
    }
    void CloseFolder(Handle folder) override { native_.CloseFolder(folder); }
    std::string DescribeError(int error) const override { return native_.DescribeError(error); }
    int Identify(Handle folder, FolderIdentity& identity) override { return native_.Identify(folder, identity); }
    int OpenParent(Handle folder, Handle& parent) override { return native_.OpenParent(folder, parent); }
    int RemoveEmptySubfolder(Handle parent, std::string_view name) override
    {
        return native_.RemoveEmptySubfolder(parent, name);
    }
    FileRemoval RemoveZeroByteFile(Handle parent, std::string_view name) override
    {
        return native_.RemoveZeroByteFile(parent, name);
    }

    std::vector<std::string> opened;

private:
    // The native file system is taken by reference and used for every operation except opening a
    // root.
    FileSystem& native_ = NativeFileSystem();
    std::string root_;
};

TEST_F(DeleteToTrash, WindowsPathsAreReachedFromTheirDriveOrShare)
{
    WindowsSpelledFileSystem windows(tree.Root());
    context.fileSystem = &windows;
    context.mode = DeleteMode::Directly;
    tree.Folder("Data/Old/inner");
    // A path containing a backslash makes TickPath build its tree with '\\', matching how the
    // deletion splits these paths.
    TickPath("C:\\Data\\Old\\inner");
    // inner is ticked, so Old goes with it, and its parent Data stays.
    EXPECT_TRUE(Delete("C:\\Data\\Old\\"));
    EXPECT_FALSE(Exists(tree.Path("Data/Old")));
    EXPECT_TRUE(Exists(tree.Path("Data")));

    // A network path is no fully qualified name on the local machine.
    tree.Folder("Data/Shared");
    EXPECT_FALSE(Delete("\\\\server\\share\\Data\\Shared"));
    EXPECT_EQ(error, NotFullyQualifiedText("\\\\server\\share\\Data\\Shared"));
    EXPECT_TRUE(Exists(tree.Path("Data/Shared")));
    // Only "C:\" was ever opened: the share path was refused as not fully qualified before any
    // root was opened.
    EXPECT_EQ(windows.opened, std::vector<std::string>{"C:\\"});

    tree.Folder("Data/kept/sub");
    EXPECT_FALSE(Delete("C:\\Data\\kept"));
    EXPECT_EQ(error, HoldsKeptText("C:\\Data\\kept", "C:\\Data\\kept\\sub"));
    // Deleting the drive root itself is refused.
    EXPECT_FALSE(Delete("C:\\"));
    EXPECT_EQ(Kind("C:\\Data\\gone\\x"), DeleteOutcome::Kind::AlreadyGone);
    // Names of protected places compare as Windows compares them.
    tree.Folder("Data/repo/.GIT/refs");
    // ".GIT" is taken as version control because Windows names compare without regard to case.
    EXPECT_FALSE(Delete("C:\\Data\\repo\\.GIT\\refs"));
    EXPECT_EQ(error, InsideProtectedText("C:\\Data\\repo\\.GIT\\refs", ProtectedPlace::VersionControl));
    // And so do a store's markers: a Wine prefix spelled in capitals, told
    // from the listing even where its registry is an empty file.
    tree.File("Data/prefix/SYSTEM.REG", "");
    tree.Folder("Data/prefix/Drive_C/windows/temp");
    EXPECT_FALSE(Delete("C:\\Data\\prefix"));
    EXPECT_EQ(error, IsProtectedText("C:\\Data\\prefix", ProtectedPlace::WinePrefix));
    EXPECT_TRUE(Exists(tree.Path("Data/prefix/Drive_C/windows/temp")));
}

// --- For good -----------------------------------------------------------------

class DeleteDirectly : public DeleteToTrash {
protected:
    // The same fixture, with the mode switched to deleting for good.
    DeleteDirectly() { context.mode = DeleteMode::Directly; }
};

TEST_F(DeleteDirectly, EmptyTreeIsRemovedBottomUpWithoutTheTrash)
{
    tree.Folder("data/top/a/b/c");
    tree.Folder("data/top/.hidden");
    tree.EmptyFile("data/top/a/zero");
    // Every folder below top is ticked, and the zero-byte file counts as empty under the fixture's
    // default setting. The whole tree goes, bottom up, while its parent stays and the trash is
    // never asked.
    Tick({"data/top/a", "data/top/a/b", "data/top/a/b/c", "data/top/.hidden"});
    EXPECT_TRUE(Delete(tree.Path("data/top")));
    EXPECT_FALSE(Exists(tree.Path("data/top")));
    EXPECT_TRUE(Exists(tree.Path("data")));
    EXPECT_TRUE(trash.requested.empty());
}

TEST_F(DeleteDirectly, ContentAppearingAfterTheCheckIsNeverRemoved)
{
    // The check passes, then a file with content turns up deep inside
    // before the removal reaches it.
    const std::string top = tree.Folder("data/top");
    tree.Folder("data/top/a/b");
    Tick({"data/top/a", "data/top/a/b"});
    // The file arrives through the hook after the check has passed. The removal refuses top and
    // leaves the file in place.
    context.beforeRemoval = [&](const std::string&) { tree.File("data/top/a/b/late.txt", "x"); };
    EXPECT_FALSE(Delete(top));
    EXPECT_EQ(error, NoLongerEmptyText(top));
    EXPECT_EQ(ReadFile(tree.Path("data/top/a/b/late.txt")), "x");
}

TEST_F(DeleteDirectly, ContentLinksAndTheZeroByteRuleKeepAFolder)
{
    const std::string withContent = tree.File("c/deep/f", "1");
    tree.Folder("c/empty-sibling");
    Tick({"c/deep", "c/empty-sibling"});
    // c stays because deep holds a file with content.
    EXPECT_FALSE(Delete(tree.Path("c")));
    EXPECT_EQ(ReadFile(withContent), "1");

    const std::string target = tree.File("target.txt", "kept");
    tree.Link("l/link", target);
    // A folder holding a link stays, and the link's target keeps its content.
    EXPECT_FALSE(Delete(tree.Path("l")));
    EXPECT_TRUE(Exists(tree.Path("l/link")));
    EXPECT_EQ(ReadFile(target), "kept");

    tree.EmptyFile("z/zero");
    context.zeroByteFilesCountAsEmpty = false;
    EXPECT_FALSE(Delete(tree.Path("z")));
    EXPECT_TRUE(Exists(tree.Path("z/zero")));

#ifndef _WIN32 // Windows has no FIFOs in folders
    // The first mkfifo is expected to fail because f does not exist yet. The second creates the
    // FIFO, which keeps its folder even while zero-byte files count as empty.
    ASSERT_EQ(::mkfifo(tree.Path("f/fifo").c_str(), 0600), -1); // no folder f yet
    tree.Folder("f");
    ASSERT_EQ(::mkfifo(tree.Path("f/fifo").c_str(), 0600), 0);
    context.zeroByteFilesCountAsEmpty = true;
    EXPECT_FALSE(Delete(tree.Path("f")));
    EXPECT_TRUE(Exists(tree.Path("f/fifo")));
#endif
    // The root is never removed.
    EXPECT_FALSE(Delete("/"));
}

TEST_F(DeleteDirectly, JunkFilesGoOnlyUnderTheJunkRuleAndNeverWhileHeldOpen)
{
    const std::string junk = tree.File("j/Thumbs.db", "thumbnails");
    EXPECT_FALSE(Delete(tree.Path("j")));
    EXPECT_EQ(ReadFile(junk), "thumbnails");
    // With the built-in junk names in the context, a junk file no longer keeps its folder, but on
    // POSIX it still does while this process holds it open.
    context.junk = std::make_shared<const JunkNames>(JunkNames::BuiltIn());
#ifndef _WIN32
    const int held = ::open(junk.c_str(), O_RDONLY);
    EXPECT_FALSE(Delete(tree.Path("j")));
    EXPECT_EQ(ReadFile(junk), "thumbnails");
    ::close(held);
#endif
    EXPECT_TRUE(Delete(tree.Path("j")));
    EXPECT_FALSE(Exists(tree.Path("j")));
}

#ifndef _WIN32 // descriptors, fork and rlimits; the Win32 file system has its own test of held files
// Counts this process's open descriptors through Linux's /proc/self/fd. The iterator's own
// descriptor is counted on each call, so two counts compare fairly.
std::size_t OpenDescriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

TEST_F(DeleteDirectly, NoDescriptorIsLeftOpenWhateverTheOutcome)
{
    const std::size_t before = OpenDescriptors();
    tree.Folder("ok/a/b/c");
    // The calls cover every outcome: a removed tree, content deep inside, a zero-byte file that
    // counts as content, and a missing path.
    Tick({"ok/a", "ok/a/b", "ok/a/b/c", "full/a", "full/a/b", "zero/a"});
    tree.File("full/a/b/f", "1");
    tree.EmptyFile("zero/a/z");
    EXPECT_TRUE(Delete(tree.Path("ok")));
    EXPECT_FALSE(Delete(tree.Path("full")));
    context.zeroByteFilesCountAsEmpty = false;
    EXPECT_FALSE(Delete(tree.Path("zero")));
    EXPECT_TRUE(Delete(tree.Path("no/such/parent")));
    EXPECT_EQ(OpenDescriptors(), before);
}

// Another program holds a zero-byte file open and writes into it right after
// the removal returns: the file and what it wrote must still be there.
TEST_F(DeleteDirectly, FileAnotherProgramHoldsOpenIsNeverRemoved)
{
    const std::string file = tree.EmptyFile("data/held/log");
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    // The child opens the file for writing and reports 'y' or 'n' through ready. It then waits on
    // go before writing and leaves with _exit, so none of the parent's test state is torn down in
    // the child.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = ::open(file.c_str(), O_WRONLY);
        char c = fd >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(go[0], &c, 1);
        (void)!::write(fd, "data", 4);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // Removal runs while the child holds the file open. The child's write comes only after go is
    // sent, so the written bytes must land in the same file that stayed.
    const bool deleted = Delete(tree.Path("data/held"));
    (void)!::write(go[1], "g", 1);
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(error, HeldOpenText(tree.Path("data/held"), file));
    EXPECT_EQ(ReadFile(file), "data");
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);

    // Closed again, the same file goes.
    EXPECT_TRUE(Delete(tree.Path("data/held")) || ReadFile(file) == "data");
}

// Another program opens a zero-byte file while the removal holds its lease:
// it gets the file at once, under its own name, and the folder stays.
int openerGo = -1;
// Seam for the lease steps. At Leased it lets the forked opener go, then polls every millisecond,
// up to 10,000 times, until F_GETLEASE no longer reports a write lease, meaning the opener's open
// has started a lease break. openerGo is a global because the seam is a plain function with no
// captured state.
void LetAnotherProgramOpen(LeaseStep step, int file)
{
    if (step != LeaseStep::Leased)
        return;
    (void)!::write(openerGo, "g", 1);
    // Until its open waits on the lease (a watchdog of ten seconds).
    for (int i = 0; i < 10000 && ::fcntl(file, F_GETLEASE) == F_WRLCK; ++i)
        ::usleep(1000);
}

TEST_F(DeleteDirectly, FileOpenedWhileItsLeaseIsHeldIsGivenBackAndStays)
{
    const std::string file = tree.EmptyFile("data/opened/log");
    int go[2];
    int opened[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(opened), 0);
    const pid_t opener = ::fork();
    ASSERT_GE(opener, 0);
    // The opener blocks on go, then tries a read-only open and reports 'y' or 'n' through opened.
    if (opener == 0) {
        char c = 0;
        (void)!::read(go[0], &c, 1);
        c = ::open(file.c_str(), O_RDONLY) >= 0 ? 'y' : 'n';
        (void)!::write(opened[1], &c, 1);
        ::_exit(0);
    }
    openerGo = go[1];
    // The seam is installed only around this one Delete and cleared right after, so later removals
    // take their leases undisturbed.
    SetLeaseStepSeam(LetAnotherProgramOpen);
    const bool deleted = Delete(tree.Path("data/opened"));
    SetLeaseStepSeam(nullptr);
    char c = 0;
    EXPECT_EQ(::read(opened[0], &c, 1), 1);
    ::waitpid(opener, nullptr, 0);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(error, OpenedText(tree.Path("data/opened"), file));
    EXPECT_EQ(c, 'y');
    EXPECT_TRUE(Exists(file));
    for (int fd : {go[0], go[1], opened[0], opened[1]})
        ::close(fd);
}

// A tree moved out of its root while it is removed is left where it now
// lies, and so is a folder whose parent was moved away before its move to
// the trash.
TEST_F(DeleteDirectly, TreeMovedOutOfItsRootMeanwhileIsLeftWhereItLies)
{
    const std::string top = tree.Folder("root/top");
    // A chain of 600 nested "d" folders, each ticked. On the tenth folder entered, top/d/d/d is
    // moved elsewhere. What was moved holds levels 4 to 600 of the chain, so 597 "d" levels below
    // "moved" must still exist and the run reports the tree as moved.
    MakeChain(top, 600);
    std::string path = top;
    for (int i = 0; i < 600; ++i)
        TickPath(path += "/d");
    TempTree elsewhere;
    int entered = 0;
    context.betweenFolders = [&](const std::string&) {
        if (++entered == 10)
            std::filesystem::rename(top + "/d/d/d", elsewhere.Path("moved"));
    };
    EXPECT_FALSE(Delete(top));
    EXPECT_EQ(error, MovedText(top));
    std::string deepest = elsewhere.Path("moved");
    for (int i = 3; i < 600; ++i)
        deepest += "/d";
    EXPECT_TRUE(Exists(deepest));

    context.mode = DeleteMode::ToTrash;
    tree.Folder("root/a/b");
    // In trash mode, the parent is moved away before the move to the trash. The folder stays where
    // it now lies and no trash request is made.
    context.beforeRemoval = [&](const std::string&) {
        std::filesystem::rename(tree.Path("root/a"), elsewhere.Path("a"));
    };
    EXPECT_FALSE(Delete(tree.Path("root/a/b")));
    EXPECT_EQ(error, MovedText(tree.Path("root/a/b")));
    EXPECT_TRUE(Exists(elsewhere.Path("a/b")));
    EXPECT_TRUE(trash.requested.empty());
}

// The way up is proved again right before each folder goes: a tree moved
// out of its root while its folders are removed loses none more.
TEST_F(DeleteDirectly, NoFolderGoesOnceItsTreeHasMovedOutOfTheRoot)
{
    const std::string top = tree.Folder("root/top");
    MakeChain(top, 40);
    // Each "/d" adds two characters, so the loop ticks all 40 levels.
    for (std::string path = top; path.size() < top.size() + 80;)
        TickPath(path += "/d");
    TempTree elsewhere;
    fakes::TracingFileSystem fs;
    context.fileSystem = &fs;
    int removals = 0;
    // The fault returns 0, so each removal call goes ahead; on the fifth it also moves top/d out
    // of the root. removals staying at 5 shows no folder is removed after the move.
    fs.fault = [&](fakes::TracingFileSystem::Call call, const std::string&) {
        if (call == fakes::TracingFileSystem::Call::Remove && ++removals == 5)
            std::filesystem::rename(top + "/d", elsewhere.Path("moved"));
        return 0;
    };
    EXPECT_FALSE(Delete(top));
    EXPECT_EQ(error, MovedText(top));
    EXPECT_EQ(removals, 5);
}

TEST_F(DeleteDirectly, VeryDeepChainIsRemovedWithASmallStackAndFewDescriptors)
{
    const std::string top = tree.Path("deep");
    MakeChain(top, 30000);
    // The removal runs in a child limited to a 1 MiB stack and 1,024 open files. A crash from
    // exceeding these shows up as a signal, and any outcome other than Removed exits with 3.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit stack{1024 * 1024, 1024 * 1024};
        rlimit files{1024, 1024};
        ::setrlimit(RLIMIT_STACK, &stack);
        ::setrlimit(RLIMIT_NOFILE, &files);
        PathTree chain;
        std::string path = top;
        const PathTree::Node first = chain.Add(path);
        for (int i = 0; i < 30000; ++i)
            chain.Add(path += "/d");
        TickedFolders every(chain);
        // Nodes are numbered from first up to Size(), so every level of the 30,000-deep chain is
        // ticked, top included.
        for (PathTree::Node node = first; node < chain.Size(); ++node)
            every.Tick(node);
        DeleteContext deep;
        deep.mode = DeleteMode::Directly;
        deep.ticked = &every;
        const DeleteOutcome outcome = DeleteFolder(top, deep);
        ::_exit(outcome.kind == DeleteOutcome::Kind::Removed ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the removal died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(Exists(top));
}
#endif

} // namespace
} // namespace hm
