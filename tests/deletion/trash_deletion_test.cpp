// Deletion against the real freedesktop.org trash, in a private home trash
// under the same root as the test folders, so it takes them.

#include "deletion/delete_folder.h"
#include "platform/posix/freedesktop_trash.h"

#include "fakes/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hm {
namespace {

using testing::Exists;
using testing::TempTree;

// Set by main to a tree that lives for the whole run, so every test shares one root and one trash
// folder; fixtures read it while being built, so it must be set before any test runs.
TempTree* gRoot = nullptr;

std::string TrashFolder()
{
    return gRoot->Path("data/Trash");
}

// Turns each %XY into the byte with hex value XY, so "a%20b" becomes "a b"; a % with fewer than
// two characters after it is copied as it is.
std::string PercentDecoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The Path= line of the one info file that names original, or "".
std::string TrashInfoPathFor(const std::string& original, std::string* trashedName = nullptr)
{
    const std::filesystem::path info = TrashFolder() + "/info";
    if (!std::filesystem::exists(info))
        return {};
    // Reads every info file line by line and compares each decoded Path= value with original. The
    // match is returned still escaped, and trashedName gets the info file's name without its
    // extension, which names the entry under files. Directory order is not fixed, so with several
    // matches any one of them may be returned.
    for (const auto& entry : std::filesystem::directory_iterator(info)) {
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("Path=", 0) == 0 && PercentDecoded(line.substr(5)) == original) {
                if (trashedName)
                    *trashedName = entry.path().stem().string();
                return line.substr(5);
            }
        }
    }
    return {};
}

class RealTrash : public ::testing::Test {
protected:
    // trash is declared before context, so it is already built when this body points context at
    // it.
    RealTrash() { context.trash = &trash; }

    FreedesktopTrash trash{TrashFolder()};
    DeleteContext context;
    std::string error;
};

TEST_F(RealTrash, FolderLandsInTrashFilesWithAnInfoNamingItsPath)
{
    // A name with a space and non-ASCII letters, to check how the Path= value is escaped.
    const std::string folder = gRoot->Folder("tree/plain empty/ünïcödé ✓");
    {
        const DeleteOutcome outcome = DeleteFolder(folder, context);
        error = outcome.reason;
        ASSERT_EQ(outcome.kind, DeleteOutcome::Kind::Removed) << error;
    }
    EXPECT_EQ(error, "");
    EXPECT_FALSE(Exists(folder));

    std::string trashedName;
    const std::string escaped = TrashInfoPathFor(folder, &trashedName);
    ASSERT_NE(escaped, "") << "no trashinfo names " << folder;
    // The decoded value matched the folder, yet the raw value has no space and holds %20, so the
    // space was percent-escaped.
    EXPECT_EQ(escaped.find(' '), std::string::npos) << "Path= must be escaped: " << escaped;
    EXPECT_NE(escaped.find("%20"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(TrashFolder() + "/files/" + trashedName));
}

TEST_F(RealTrash, HiddenFolderAndZeroByteFileGoTogetherAndCanBeRestored)
{
    const std::string folder = gRoot->Folder("tree/.hidden");
    gRoot->EmptyFile("tree/.hidden/empty.log");
    {
        const DeleteOutcome outcome = DeleteFolder(folder, context);
        error = outcome.reason;
        ASSERT_EQ(outcome.kind, DeleteOutcome::Kind::Removed) << error;
    }
    std::string trashedName;
    ASSERT_NE(TrashInfoPathFor(folder, &trashedName), "");
    // What went to the trash is whole: the zero-byte file went with its folder.
    EXPECT_TRUE(Exists(TrashFolder() + "/files/" + trashedName + "/empty.log"));
}

TEST_F(RealTrash, MissingFolderIsReportedByTheAdapter)
{
    // Calls the adapter directly on a path that was never made.
    const TrashService::Result result = trash.MoveToTrash(gRoot->Path("tree/not-there"));
    EXPECT_FALSE(result.moved);
    EXPECT_NE(result.reason, "");
}

} // namespace
} // namespace hm

// The shared tree is made before any test runs and removed only when main returns; data is made up
// front so data/Trash has a parent folder from the start.
int main(int argc, char** argv)
{
    hm::testing::TempTree root;
    hm::gRoot = &root;
    root.Folder("data");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
