// Putting back what went to the real freedesktop.org trash, in a private
// home trash beside the test folders.

#include "deletion/put_back.h"
#include "platform/posix/freedesktop_trash.h"

#include "fakes/temp_tree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hm {
namespace {

using testing::TempTree;

class PutBack : public ::testing::Test {
protected:
    // Moves the folder at relative into the fixture's trash and pairs its full original path with
    // the trash's answer; the check is non-fatal, so a failed move is reported but the test still
    // goes on with that result.
    TrashedFolder Trash(const std::string& relative)
    {
        const std::string path = tree.Path(relative);
        TrashService::Result moved = trash.MoveToTrash(path);
        EXPECT_TRUE(moved.moved) << moved.reason;
        return TrashedFolder{path, moved};
    }

    // Declared before trash so it already exists when trash's initializer asks it for a path; the
    // trash lives under the tree's root and is removed along with it.
    TempTree tree;
    FreedesktopTrash trash{tree.Path("data/Trash")};
};

TEST_F(PutBack, NewestFirstSoAParentIsBackBeforeItsChild)
{
    tree.Folder("t/parent/child");
    // The child is trashed first (index 0), then its now empty parent (index 1).
    const std::vector<TrashedFolder> folders = {Trash("t/parent/child"), Trash("t/parent")};
    const PutBackReport report = PutBackNewestFirst(folders, trash, NativeFileSystem());
    EXPECT_EQ(report.stayed, std::vector<std::string>{});
    // Index 1 comes back before index 0: the parent must be in place again before the child can be
    // put back inside it.
    EXPECT_EQ(report.back, (std::vector<std::size_t>{1, 0}));
    EXPECT_TRUE(std::filesystem::is_directory(tree.Path("t/parent/child")));
    // An empty info folder shows that both records were used up by the put back.
    EXPECT_TRUE(std::filesystem::is_empty(tree.Path("data/Trash/info")));
}

TEST_F(PutBack, APlaceTakenMeanwhileLeavesItInTheTrashNamed)
{
    tree.Folder("t/a");
    const TrashedFolder a = Trash("t/a");
    // Remakes t/a at its original place after it went to the trash, so the put back finds that
    // place taken.
    tree.File("t/a/mine", "new");
    const PutBackReport report = PutBackNewestFirst({a}, trash, NativeFileSystem());
    ASSERT_EQ(report.stayed.size(), 1u);
    EXPECT_NE(report.stayed[0].find("'" + a.path + "' stays in the trash"), std::string::npos) << report.stayed[0];
    EXPECT_TRUE(report.back.empty());
    // Both the trashed copy and the newly made file are left as they were.
    EXPECT_TRUE(std::filesystem::is_directory(a.entry.trashedPath));
    EXPECT_TRUE(std::filesystem::exists(tree.Path("t/a/mine")));
}

TEST_F(PutBack, ARecordThisProgramDidNotWriteIsNeverActedOn)
{
    tree.Folder("t");
    // The trash entry and its info record are made by hand rather than through MoveToTrash, so the
    // trash adapter never wrote them.
    tree.Folder("data/Trash/files/other");
    tree.File("data/Trash/info/other.trashinfo",
              "[Trash Info]\nPath=" + tree.Path("t/other") + "\nDeletionDate=2024-01-01T00:00:00\n");
    // A result built by hand: moved, no reason, then the trashed folder and its info file.
    TrashService::Result entry{true, {}, tree.Path("data/Trash/files/other"),
                               tree.Path("data/Trash/info/other.trashinfo")};
    const PutBackReport report = PutBackNewestFirst({{tree.Path("t/other"), entry}}, trash, NativeFileSystem());
    ASSERT_EQ(report.stayed.size(), 1u);
    EXPECT_NE(report.stayed[0].find("not written by this program"), std::string::npos) << report.stayed[0];
    EXPECT_FALSE(std::filesystem::exists(tree.Path("t/other")));
}

TEST_F(PutBack, ARecordNamingAnotherPlaceIsRefused)
{
    tree.Folder("t/a");
    TrashedFolder a = Trash("t/a");
    // Points the record at t/b while the info file still names t/a.
    a.path = tree.Path("t/b");
    const PutBackReport report = PutBackNewestFirst({a}, trash, NativeFileSystem());
    ASSERT_EQ(report.stayed.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(tree.Path("t/b")));
}

} // namespace
} // namespace hm
