// hollowmere-scan --put-back with the lines --trash --json wrote: read in both
// path styles, and against a private freedesktop.org trash.

#include "cli/put_back_command.h"

#include "cli/json_line.h"
#include "platform/posix/freedesktop_trash.h"

#include "fakes/fake_trash.h"
#include "fakes/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <tuple>

namespace hm::cli {
namespace {

using testing::TempTree;

// Three lines: a folder with its trashed_as, a path inside it without one, and a path beside it
// without one. In Windows style the slash in C:\t\a/b separates, so it lies inside; in Posix style
// the backslash in /t/a\b is part of the name a\b, so that path lies beside /t/a.
TEST(TrashedLines, ALineThatDoesntSayWhereIsPassedOverOnlyInsideAFolderAbove)
{
    fakes::RenamingTrash trash("");
    for (const auto& [style, top, where, inside, beside] :
         {std::tuple{PathStyle::Windows, "C:\\t\\a", "C:\\$Recycle.Bin\\S-1-5\\$R1AB2CD", "C:\\t\\a/b", "C:\\t\\a b"},
          std::tuple{PathStyle::Posix, "/t/a", "/d/Trash/files/a", "/t/a/b", "/t/a\\b"}}) {
        std::vector<std::string> skipped;
        const std::vector<TrashedFolder> folders =
            TrashedFolders(JsonLine("trashed").Text("path", top).Text("trashed_as", where).Object() + "\n" +
                               JsonLine("trashed").Text("path", inside).Object() + "\n" +
                               JsonLine("trashed").Text("path", beside).Object(),
                           style, trash, skipped);
        ASSERT_EQ(folders.size(), 1u);
        // Only the line that says where the folder went becomes a folder to put back, with that
        // location as its entry.
        EXPECT_EQ(folders[0].path + " as " + folders[0].entry.Where(), std::string(top) + " as " + where);
        // The inner line is passed over without a message; only the one beside it is reported, by
        // its line number.
        EXPECT_EQ(skipped, std::vector<std::string>{"line 3 is skipped: it doesn't say where in the trash the folder went"});
    }
}

// Each test gets a temporary tree, a freedesktop.org trash inside it at data/Trash, and output and
// error streams in temporary files.
class PutBackCommand : public ::testing::Test {
protected:
    PutBackCommand()
    {
        io.out = std::tmpfile();
        io.err = std::tmpfile();
    }
    ~PutBackCommand() override
    {
        std::fclose(io.out);
        std::fclose(io.err);
    }
    // The line --trash --json prints for a folder moved to the trash now.
    std::string TrashedLine(const std::string& relative)
    {
        tree.Folder(relative);
        // The folder really goes into the trash, so trashed_as is the path the trash chose for it.
        const TrashService::Result moved = trash.MoveToTrash(tree.Path(relative));
        EXPECT_TRUE(moved.moved) << moved.reason;
        return JsonLine("trashed").Text("path", tree.Path(relative)).Text("trashed_as", moved.trashedPath).Object() +
               "\n";
    }
    static std::string Read(std::FILE* stream)
    {
        // Rewinds first, so the whole stream is read from its start whatever was written last.
        std::rewind(stream);
        std::string text;
        for (int c; (c = std::fgetc(stream)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

    TempTree tree;
    FreedesktopTrash trash{tree.Path("data/Trash")};
    ScannerIo io;
};

TEST_F(PutBackCommand, FromAFileEveryFolderGoesBack)
{
    // The name with byte 0xff is not valid UTF-8, and the summary line is not a trashed event, so
    // it gives no folder.
    const std::string lines = TrashedLine("t/a\xff") + TrashedLine("t/b") + "{\"event\":\"summary\",\"trashed\":2}\n";
    const std::string file = tree.File("lines.jsonl", lines);
    EXPECT_EQ(RunPutBack({"--put-back", file}, trash, NativeFileSystem(), io), kExitOk) << Read(io.err);
    // t/b is printed before t/a: the folders go back in the reverse of the order their lines give.
    EXPECT_EQ(Read(io.out), tree.Path("t/b") + "\n" + tree.Path("t/a\xff") + "\n");
    EXPECT_TRUE(std::filesystem::is_directory(tree.Path("t/a\xff")));
}

TEST_F(PutBackCommand, FromStandardInputABadLineIsNamedAndSkipped)
{
    std::FILE* in = std::tmpfile();
    // The first line ends in the middle of an object, so it cannot be parsed; the second still
    // names a real trashed folder.
    const std::string lines = "{\"event\":\"trashed\",\"path\":\n" + TrashedLine("t/a");
    std::fwrite(lines.data(), 1, lines.size(), in);
    std::rewind(in);
    // The bad line is named on standard error, the good one's folder still goes back, and the
    // status says that some failed.
    EXPECT_EQ(RunPutBack({"--put-back", "-"}, trash, NativeFileSystem(), io, in), kExitSomeFailed);
    std::fclose(in);
    EXPECT_EQ(Read(io.err), "hollowmere-scan: line 1 is skipped: it can't be read as a line of --json\n");
    EXPECT_TRUE(std::filesystem::is_directory(tree.Path("t/a")));
}

TEST_F(PutBackCommand, NoFileIsBadUsage)
{
    // --put-back with neither a file nor - after it is bad usage.
    EXPECT_EQ(RunPutBack({"--put-back"}, trash, NativeFileSystem(), io), kExitUsage);
}

} // namespace
} // namespace hm::cli
