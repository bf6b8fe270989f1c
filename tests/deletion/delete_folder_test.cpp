#include "deletion/delete_folder.h"

#include "fakes/temp_tree.h"
#include "fakes/fake_trash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <sys/resource.h>

namespace hm {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempTree;

// --- Path rules, both styles ------------------------------------------------

TEST(DeletionPaths, FullyQualifiedMeansAbsoluteOnPosixAndDriveColonOnWindows)
{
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
    EXPECT_EQ(NotFullyQualifiedText("x\\y/"), "'x\\y/' is not a fully qualified name on the local machine");
    EXPECT_EQ(DoesNotExistText("/a b/"), "'/a b/' does not exist");
    EXPECT_EQ(NoLongerEmptyText("/a"), "'/a' is no longer empty");
    EXPECT_EQ(StayedMessage({"one", "two", "three"}), "one\rtwo\rthree");
    EXPECT_EQ(StayedMessage({}), "");
}

TEST(DeletionTexts, QuestionCarriesTheCount)
{
    EXPECT_EQ(DeleteDirectlyQuestion(1), "Delete the checked folder permanently? It will not go to the trash.");
    EXPECT_EQ(DeleteDirectlyQuestion(3),
              "Delete the 3 checked folders permanently? They will not go to the trash.");
    EXPECT_EQ(DeleteModeFromSetting(1), DeleteMode::Directly);
    EXPECT_EQ(DeleteModeFromSetting(0), DeleteMode::ToTrash);
    EXPECT_EQ(DeleteModeFromSetting(2), DeleteMode::ToTrash);
    EXPECT_EQ(DeleteModeFromSetting(-1), DeleteMode::ToTrash);
}

// --- One folder to the trash ------------------------------------------------

class DeleteToTrash : public ::testing::Test {
protected:
    DeleteToTrash() : trash(tree.Folder("bin"))
    {
        context.trash = &trash;
    }

    bool Delete(const std::string& path) { return DeleteFolder(path, error, context); }

    TempTree tree;
    fakes::RenamingTrash trash;
    DeleteContext context;
    std::string error = "left over";
};

TEST_F(DeleteToTrash, EmptyFolderGoesAndErrorTextIsCleared)
{
    // Named with a trailing slash, handed over without it.
    const std::string folder = tree.Folder("data/empty");
    EXPECT_TRUE(Delete(folder + "/"));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(Exists(folder));
    EXPECT_EQ(trash.requested, std::vector<std::string>{folder});
}

TEST_F(DeleteToTrash, RelativePathIsRefusedBeforeAnythingElse)
{
    tree.Folder("data/empty");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(tree.Root()); // the relative path would name a real folder
    const bool deleted = Delete("data/empty");
    std::filesystem::current_path(before);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(error, "'data/empty' is not a fully qualified name on the local machine");
    EXPECT_TRUE(Exists(tree.Path("data/empty")));
    EXPECT_TRUE(trash.requested.empty());
}

TEST_F(DeleteToTrash, MissingFolderFileAndLinkDoNotExistAsFolders)
{
    EXPECT_FALSE(Delete(tree.Path("gone")));
    EXPECT_EQ(error, "'" + tree.Path("gone") + "' does not exist");

    const std::string file = tree.EmptyFile("plain.txt");
    EXPECT_FALSE(Delete(file));
    EXPECT_EQ(error, "'" + file + "' does not exist");

    // A link to an empty folder, named with and without a trailing slash: the
    // link is no folder, and the folder it points to is not touched.
    const std::string target = tree.Folder("target");
    std::filesystem::create_directory_symlink(target, tree.Path("link"));
    EXPECT_FALSE(Delete(tree.Path("link")));
    EXPECT_FALSE(Delete(tree.Path("link") + "/"));
    EXPECT_EQ(error, "'" + tree.Path("link") + "/' does not exist");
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
    EXPECT_FALSE(Delete(roundabout));
    EXPECT_EQ(error, NotPlainText(roundabout));
    EXPECT_TRUE(Exists(other));
    EXPECT_TRUE(trash.requested.empty());
}

TEST_F(DeleteToTrash, FolderThatGainedAFileSinceTheScanStays)
{
    const std::string folder = tree.Folder("data/was-empty/inner");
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

TEST_F(DeleteToTrash, NestedFolderThatWentWithItsParentCountsAsGone)
{
    const std::string outer = tree.Folder("data/outer");
    const std::string inner = tree.Folder("data/outer/inner");
    DeletionRun run(context);
    EXPECT_TRUE(run.Delete(outer));
    EXPECT_TRUE(run.Delete(inner));
    EXPECT_TRUE(run.Stayed().empty());
    EXPECT_EQ(trash.requested, std::vector<std::string>{outer});
}

TEST_F(DeleteToTrash, SamePathTwiceGoesOnceAndCountsTwice)
{
    const std::string folder = tree.Folder("data/twice");
    DeletionRun run(context);
    EXPECT_TRUE(run.Delete(folder));
    EXPECT_TRUE(run.Delete(folder + "/"));
    EXPECT_EQ(trash.requested.size(), 1u);
}

TEST_F(DeleteToTrash, SiblingWithSharedPrefixDidNotGoWithIt)
{
    const std::string b = tree.Folder("data/b");
    DeletionRun run(context);
    EXPECT_TRUE(run.Delete(b));
    // "data/bc" is not below "data/b": it was never there, and that is a failure.
    EXPECT_FALSE(run.Delete(tree.Path("data/bc")));
    EXPECT_EQ(run.Stayed(), std::vector<std::string>{DoesNotExistText(tree.Path("data/bc"))});
}

TEST_F(DeleteToTrash, VanishedBeforeTheRunIsAFailureEvenBelowARefusedFolder)
{
    const std::string outer = tree.Folder("data/outer");
    trash.refusals[outer] = "no";
    DeletionRun run(context);
    EXPECT_FALSE(run.Delete(outer));
    EXPECT_FALSE(run.Delete(outer + "/never"));
    ASSERT_EQ(run.Stayed().size(), 2u);
    EXPECT_EQ(run.Stayed()[1], DoesNotExistText(outer + "/never"));
}

// --- For good -----------------------------------------------------------------

class DeleteDirectly : public DeleteToTrash {
protected:
    DeleteDirectly() { context.mode = DeleteMode::Directly; }
};

TEST_F(DeleteDirectly, EmptyTreeIsRemovedBottomUpWithoutTheTrash)
{
    tree.Folder("data/top/a/b/c");
    tree.Folder("data/top/.hidden");
    tree.EmptyFile("data/top/a/zero");
    EXPECT_TRUE(Delete(tree.Path("data/top")));
    EXPECT_FALSE(Exists(tree.Path("data/top")));
    EXPECT_TRUE(Exists(tree.Path("data")));
    EXPECT_TRUE(trash.requested.empty());
}

TEST_F(DeleteDirectly, ContentAppearingAfterTheCheckIsNeverRemoved)
{
    // The re-check passes, then a file with content turns up deep inside
    // before the removal reaches it.
    const std::string top = tree.Folder("data/top");
    context.checkTree = [&](const std::string&, bool) {
        tree.File("data/top/a/b/late.txt", "x");
        return TreeCheck{true, {}};
    };
    EXPECT_FALSE(Delete(top));
    EXPECT_EQ(error, NoLongerEmptyText(top));
    EXPECT_EQ(ReadFile(tree.Path("data/top/a/b/late.txt")), "x");
}

TEST_F(DeleteDirectly, RemovalAloneRefusesContentLinksAndNonEmptyZeroByteRules)
{
    const std::string withContent = tree.File("c/deep/down/f", "1");
    tree.Folder("c/empty-sibling");
    EXPECT_EQ(RemoveEmptyTree(tree.Path("c"), true).outcome, DirectRemoval::Outcome::NotEmpty);
    EXPECT_EQ(ReadFile(withContent), "1");

    const std::string target = tree.File("target.txt", "kept");
    tree.Folder("l");
    std::filesystem::create_symlink(target, tree.Path("l/link"));
    EXPECT_EQ(RemoveEmptyTree(tree.Path("l"), true).outcome, DirectRemoval::Outcome::NotEmpty);
    EXPECT_TRUE(Exists(tree.Path("l/link")));
    EXPECT_EQ(ReadFile(target), "kept");

    tree.EmptyFile("z/zero");
    EXPECT_EQ(RemoveEmptyTree(tree.Path("z"), false).outcome, DirectRemoval::Outcome::NotEmpty);
    EXPECT_TRUE(Exists(tree.Path("z/zero")));

    // The folder itself a link: never followed.
    const std::string realEmpty = tree.Folder("real-empty");
    std::filesystem::create_directory_symlink(realEmpty, tree.Path("dirlink"));
    EXPECT_EQ(RemoveEmptyTree(tree.Path("dirlink"), true).outcome, DirectRemoval::Outcome::NotEmpty);
    EXPECT_TRUE(Exists(realEmpty));

    EXPECT_EQ(RemoveEmptyTree("relative/x", true).outcome, DirectRemoval::Outcome::Failed);
    EXPECT_EQ(RemoveEmptyTree("/", true).outcome, DirectRemoval::Outcome::Failed);
}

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
    tree.File("full/a/b/f", "1");
    tree.EmptyFile("zero/a/z");
    EXPECT_EQ(RemoveEmptyTree(tree.Path("ok"), true).outcome, DirectRemoval::Outcome::Removed);
    EXPECT_EQ(RemoveEmptyTree(tree.Path("full"), true).outcome, DirectRemoval::Outcome::NotEmpty);
    EXPECT_EQ(RemoveEmptyTree(tree.Path("zero"), false).outcome, DirectRemoval::Outcome::NotEmpty);
    const DirectRemoval missing = RemoveEmptyTree(tree.Path("no/such/parent"), true);
    EXPECT_EQ(missing.outcome, DirectRemoval::Outcome::Failed);
    EXPECT_EQ(missing.reason, std::strerror(ENOENT));
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(DeleteDirectly, TreeDeeperThanTheDescriptorLimitStaysWithAReason)
{
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    std::string relative = "deep";
    for (int i = 0; i < 80; ++i)
        relative += "/d";
    tree.Folder(relative);
    rlimit low = old;
    low.rlim_cur = 48;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const DirectRemoval removal = RemoveEmptyTree(tree.Path("deep"), true);
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(removal.outcome, DirectRemoval::Outcome::Failed);
    EXPECT_EQ(removal.reason, std::strerror(EMFILE));
    EXPECT_TRUE(Exists(tree.Path("deep")));
}

} // namespace
} // namespace hm
