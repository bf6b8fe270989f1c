#include "scan/protected_places.h"

#include <gtest/gtest.h>

#include <set>

namespace hm {
namespace {

// A folder that answers as the test says: the markers it holds, the paths
// below it that exist, and the files it can read.
struct Parent final : ParentFolder {
    explicit Parent(bool mountRoot = false, std::set<Marker> markers = {}, std::string path = {})
        : mountRoot(mountRoot), markers(std::move(markers)), path(std::move(path))
    {
    }
    bool mountRoot;
    std::set<Marker> markers;
    std::string path;
    std::set<std::string> below; // "etc/os-release"
    std::string gitmodules;
    char separator = '/';
    bool IsMountRoot() override { return mountRoot; }
    bool Holds(Marker marker) override { return markers.count(marker) != 0; }
    bool HoldsAt(std::initializer_list<std::string_view> names) override
    {
        std::string joined;
        for (std::string_view name : names)
            joined += (joined.empty() ? "" : "/") + std::string(name);
        return below.count(joined) != 0;
    }
    bool ReadFile(std::string_view name, std::string& content) override
    {
        content = gitmodules;
        return name == ".gitmodules" && !gitmodules.empty();
    }
    std::string PathOf(std::string_view name) override
    {
        return name.empty() ? path : path + separator + std::string(name);
    }
};

using P = ProtectedPlace;
using M = Marker;

// The same rules in both path styles; names compare as each file system does.
TEST(ProtectedPlacesTest, EachPlaceInBothStyles)
{
    for (PathStyle style : {PathStyle::Posix, PathStyle::Windows}) {
        const bool windows = style == PathStyle::Windows;
        const char sep = Separator(style);
        const std::string home = windows ? "C:\\Users\\ann" : "/home/ann";
        const ProtectedPlaces places({{home + sep + "Trash", P::Trash},
                                      {home + sep + "docker", P::ContainerStorage},
                                      {home + sep + "Music", P::UserFolder, false}});
        const auto kept = [&](std::string_view name, Parent parent = Parent()) {
            parent.separator = sep;
            parent.path = parent.path.empty() ? home : parent.path;
            return places.PlaceOf(name, style, parent);
        };
        const auto place = [&](std::string_view name, Parent parent = Parent()) { return kept(name, parent).place; };
        for (const char* vcs : {".git", ".hg", ".svn", ".bzr", "_darcs", ".jj"})
            EXPECT_EQ(place(vcs), P::VersionControl) << vcs;
        EXPECT_EQ(place(".GIT"), windows ? P::VersionControl : P::None);
        for (const char* mail : {"cur", "new", "tmp"}) {
            EXPECT_EQ(place(mail, Parent(false, {M::Cur, M::New, M::Tmp})), P::MailFolder);
            EXPECT_EQ(place(mail), P::None); // without the other two beside it
        }
        for (const char* trash : {".Trash", ".Trash-1000", "$RECYCLE.BIN", "$Recycle.Bin", "RECYCLER", "recycled"}) {
            EXPECT_EQ(place(trash, Parent(true)), P::Trash) << trash;
            EXPECT_EQ(place(trash), P::None) << trash; // below a mount's root, a folder like any other
        }
        EXPECT_EQ(place(".Trash-1000x", Parent(true)), P::None);
        EXPECT_EQ(place("lost+found", Parent(true)), P::LostAndFound);
        EXPECT_EQ(place("lost+found"), P::None);
        for (const char* sync : {".stfolder", ".stversions", ".dropbox.cache"})
            EXPECT_EQ(place(sync), P::SyncMarker) << sync;
        EXPECT_EQ(place("PG_15_202209061"), P::PostgreSql);
        EXPECT_EQ(place("PG_15_"), P::None);
        EXPECT_EQ(place("PG_x_1"), P::None);
        // By path: the home trash and a container store whole, a user
        // folder itself, nowhere else.
        EXPECT_EQ(place("docker"), P::ContainerStorage);
        EXPECT_TRUE(kept("docker").wholeTree);
        EXPECT_EQ(place("Music"), P::UserFolder);
        EXPECT_FALSE(kept("Music").wholeTree);
        EXPECT_EQ(place("Trash", Parent(false, {}, home + sep + "Documents")), P::None);
        EXPECT_EQ(place(windows ? "trash" : "Trash", Parent(false, {}, windows ? "c:\\users\\ANN" : home)), P::Trash);

        // Stores, by what their programs write at their top.
        const auto store = [&](std::set<Marker> markers, std::set<std::string> below = {}) {
            Parent folder(false, std::move(markers), home);
            folder.below = std::move(below);
            return ProtectedPlaces::StoreOf(style, folder);
        };
        EXPECT_EQ(store({M::Head, M::Objects, M::Refs}), P::VersionControl);
        EXPECT_EQ(store({M::Config, M::Objects, M::Refs}), P::OsTree);
        EXPECT_EQ(store({M::PgVersion, M::Global}), P::PostgreSql);
        EXPECT_EQ(store({M::PgVersion}), P::None);
        for (Marker mysql : {M::Ibdata1, M::MysqlIbd, M::AriaLogControl})
            EXPECT_EQ(store({mysql}), P::MySql);
        EXPECT_EQ(store({M::AutoCnf, M::MysqlFolder}), P::MySql);
        EXPECT_EQ(store({M::AutoCnf}), P::None);
        EXPECT_EQ(store({M::Format, M::Db}), P::SubversionRepository);
        EXPECT_EQ(store({M::SvnFolder}), P::SubversionWorkingCopy);
        EXPECT_EQ(store({M::Deploy, M::Files, M::Metadata}), P::Flatpak);
        EXPECT_EQ(store({M::SystemReg, M::DriveC}), P::WinePrefix);
        EXPECT_EQ(store({M::Etc, M::Var}, {"etc/os-release", "var/lib/dpkg/status"}), P::SystemRoot);
        EXPECT_EQ(store({M::Etc, M::Usr}, {"etc/os-release", "usr/lib/os-release"}), P::SystemRoot);
        EXPECT_EQ(store({M::Etc, M::Usr, M::Var}, {"etc/os-release"}), P::None);
        EXPECT_EQ(store({M::Etc, M::Var, M::Usr}), P::None);
        Parent top(false, {M::Etc, M::Var}, windows ? "Z:\\" : "/"); // the running system's own
        top.below = {"etc/os-release", "var/lib/dpkg/status"};
        EXPECT_EQ(ProtectedPlaces::StoreOf(style, top), P::None);

        // Files that keep their folder.
        for (const char* placeholder : {".gitkeep", ".keep", ".gitignore", ".npmignore", ".placeholder", ".empty",
                                        ".hgkeep", "__init__.py"})
            EXPECT_TRUE(IsPlaceholderFile(placeholder, style)) << placeholder;
        EXPECT_EQ(IsPlaceholderFile(".GITKEEP", style), windows);
        EXPECT_FALSE(IsPlaceholderFile("keep", style));
        EXPECT_FALSE(IsPlaceholderFile("__init__.pyc", style));
    }
}

// The paths git's .gitmodules names, in git's own spelling of them.
TEST(ProtectedPlacesTest, SubmodulePaths)
{
    Parent tree(false, {M::GitModules, M::DotGit});
    tree.gitmodules = "[submodule \"a\"]\n\tpath = libs/a\n\turl = ../a.git\n"
                      "[submodule \"b\"]\n    path=b/\r\n[submodule \"c\"]\n\tpath = \"with space\"\n"
                      "\tpath = ../outside\n\tpathname = no\n";
    EXPECT_EQ(ProtectedPlaces::SubmodulePaths(tree), (std::vector<std::string>{"libs/a", "b", "with space"}));
    tree.markers.erase(M::DotGit); // not a working tree
    EXPECT_TRUE(ProtectedPlaces::SubmodulePaths(tree).empty());
}

TEST(ListingMarksTest, NamesAsEachFileSystemComparesThem)
{
    ListingMarks posix;
    ListingMarks windows;
    for (auto [name, folder] : {std::pair{"PG_VERSION", false}, {"global", true}, {"Drive_C", true},
                                {"mysql", false}, {".git", false}, {"aria_log_control", false}}) {
        posix.Note(name, folder, PathStyle::Posix);
        windows.Note(name, folder, PathStyle::Windows);
    }
    EXPECT_TRUE(posix.Has(M::PgVersion) && posix.Has(M::Global) && posix.Has(M::DotGit));
    EXPECT_TRUE(posix.Has(M::AriaLogControl));
    EXPECT_FALSE(posix.Has(M::DriveC));
    EXPECT_TRUE(windows.Has(M::DriveC));
    EXPECT_FALSE(posix.Has(M::MysqlFolder)); // a file named mysql is no data folder's
}

} // namespace
} // namespace hm
