#include "scan/protected_places.h"

#include <gtest/gtest.h>

namespace hm {
namespace {

// A parent that answers as the test says.
struct Parent final : ParentFolder {
    explicit Parent(bool mountRoot = false, bool maildir = false, bool git = false, std::string path = {})
        : mountRoot(mountRoot), maildir(maildir), git(git), path(std::move(path))
    {
    }
    bool mountRoot, maildir, git;
    std::string path;
    char separator = '/';
    bool IsMountRoot() override { return mountRoot; }
    bool IsMaildir() override { return maildir; }
    bool IsGitRepository() override { return git; }
    std::string PathOf(std::string_view name) override { return path + separator + std::string(name); }
};

using P = ProtectedPlace;

// The same rules in both path styles; names compare as each file system does.
TEST(ProtectedPlacesTest, EachPlaceInBothStyles)
{
    for (PathStyle style : {PathStyle::Posix, PathStyle::Windows}) {
        const bool windows = style == PathStyle::Windows;
        const char sep = Separator(style);
        const std::string home = windows ? "C:\\Users\\ann" : "/home/ann";
        const ProtectedPlaces places({{home + sep + "Trash", P::Trash}, {home + sep + "docker", P::ContainerStorage}});
        const auto place = [&](std::string_view name, Parent parent = Parent()) {
            parent.separator = sep;
            parent.path = parent.path.empty() ? home : parent.path;
            return places.PlaceOf(name, style, parent);
        };
        for (const char* vcs : {".git", ".hg", ".svn", ".bzr", "_darcs", ".jj"})
            EXPECT_EQ(place(vcs), P::VersionControl) << vcs;
        EXPECT_EQ(place(".GIT"), windows ? P::VersionControl : P::None);
        EXPECT_EQ(place("refs", Parent(false, false, true)), P::VersionControl); // in a bare repository
        for (const char* mail : {"cur", "new", "tmp"}) {
            EXPECT_EQ(place(mail, Parent(false, true)), P::MailFolder);
            EXPECT_EQ(place(mail), P::None); // without the other two beside it
        }
        for (const char* trash : {".Trash", ".Trash-1000", "$RECYCLE.BIN", "$Recycle.Bin", "RECYCLER", "recycled"}) {
            EXPECT_EQ(place(trash, Parent(true)), P::Trash) << trash;
            EXPECT_EQ(place(trash), P::None) << trash; // below a mount's root, a folder like any other
        }
        EXPECT_EQ(place(".Trash-1000x", Parent(true)), P::None);
        EXPECT_EQ(place("lost+found", Parent(true)), P::LostAndFound);
        EXPECT_EQ(place("lost+found"), P::None);
        // By path: the home trash and a container store, nowhere else.
        EXPECT_EQ(place("docker"), P::ContainerStorage);
        EXPECT_EQ(place("Trash", Parent(false, false, false, home + sep + "Documents")), P::None);
        EXPECT_EQ(place(windows ? "trash" : "Trash", Parent(false, false, false, windows ? "c:\\users\\ANN" : home)),
                  P::Trash);
    }
}

} // namespace
} // namespace hm
