/*
 * Tests the parsers that turn configuration text into folder paths: an XDG user-dirs file, fstab
 * lines, systemd mount unit names, an MH profile's Path entry and a Flatpak installation section.
 * Each parser gets a literal text and its expected result, so they run on any platform. On Windows
 * a second test asks PlacesOfThisUser for the shell's folders and scans the profile with the
 * default options. It then checks that no folder found is one of those places or, for places
 * marked wholeTree, lies below one.
 */
#include "platform/user_places.h"

#include <gtest/gtest.h>

#include <algorithm>

#ifdef _WIN32
#include "platform/filesystem.h"
#include "scan/scan_engine.h"
#include "scan/scan_options.h"

#include <atomic>
#endif

namespace hm {
namespace {

// The configuration files as their programs write them.
TEST(UserPlacesTest, ConfigurationFilesAsTheirProgramsWriteThem)
{
    // $HOME takes the given home and a trailing slash goes. The escaped quote becomes a plain one.
    // Neither the bare "$HOME/" entry nor the XDG_OTHER key gives a path.
    EXPECT_EQ(UserDirsFromConfig("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                 "XDG_MUSIC_DIR=\"/srv/My Music/\"\nXDG_PUBLICSHARE_DIR=\"$HOME/\"\n"
                                 "XDG_VIDEOS_DIR=\"$HOME/Vid\\\"eos\"\nXDG_OTHER=\"$HOME/no\"\n",
                                 "/home/ann"),
              (std::vector<std::string>{"/home/ann/Desktop", "/srv/My Music", "/home/ann/Vid\"eos"}));
    // The comment line and the one-field "broken" line are skipped, and "/" and "none" give no
    // path. \040 becomes a space and a trailing slash is dropped.
    EXPECT_EQ(MountPointsFromFstab("# <file system> <mount point> <type>\nUUID=1 / ext4 defaults 0 1\n"
                                   "/dev/sdb1\t/home/ann/mnt/back\\040up  ext4 noauto 0 2\n"
                                   "/swapfile none swap sw 0 0\nLABEL=x /media/x/ vfat user 0 0\nbroken\n"),
              (std::vector<std::string>{"/home/ann/mnt/back up", "/media/x"}));
    // A dash stands for a slash and \x2d for a literal dash. Both .mount and .automount count,
    // while the root unit "-.mount" and other suffixes give an empty string.
    EXPECT_EQ(MountPointOfUnit("home-ann-mnt\\x2dbackup.mount"), "/home/ann/mnt-backup");
    EXPECT_EQ(MountPointOfUnit("srv-nfs.automount"), "/srv/nfs");
    EXPECT_EQ(MountPointOfUnit("-.mount"), "");
    EXPECT_EQ(MountPointOfUnit("srv-nfs.service"), "");
    // The key matches as "path" and "Path". A relative value is joined to the home, an absolute
    // one stands, and with no key the result is empty.
    EXPECT_EQ(MhMailRoot("Editor: vi\npath: Mail/\n", "/home/ann"), "/home/ann/Mail");
    EXPECT_EQ(MhMailRoot("Path: /var/mail/ann\n", "/home/ann"), "/var/mail/ann");
    EXPECT_EQ(MhMailRoot("Editor: vi\n", "/home/ann"), "");
    // The trailing slash of Path= is dropped.
    EXPECT_EQ(FlatpakInstallationPath("[Installation \"extra\"]\nPath=/opt/flatpak/\nDisplayName=Extra\n"),
              "/opt/flatpak");
}

#ifdef _WIN32
// The shell's known folders: each named, and a scan of the profile offers
// none of them, nor anything in the Start menu.
TEST(UserPlacesTest, KnownFoldersAreNeverOffered)
{
    const std::vector<UserPlace> places = PlacesOfThisUser();
    // Lowers only A to Z, so names compare without ASCII case.
    const auto folded = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return text;
    };
    std::string profile;
    std::vector<std::string> names;
    for (const UserPlace& place : places) {
        const std::string path = folded(place.path);
        // The last name after the final backslash. With no backslash, npos + 1 wraps to 0 and the
        // whole path is kept.
        names.push_back(path.substr(path.find_last_of('\\') + 1));
        if (profile.empty() && place.kind == UserPlace::Kind::UserFolder)
            profile = place.path; // FOLDERID_Profile comes first
    }
    // Each of these must be the last name of some place.
    for (const char* name : {"sendto", "recent", "favorites", "themes", "start menu"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    // Collects every folder the scan reports and ignores failures.
    struct Found final : ScanListener {
        void FolderFound(const std::string& path) override { paths.push_back(path); }
        void ScanFailed(const ScanFailure&) override {}
        std::vector<std::string> paths;
    } found;
    ScanOptionsSource options(ScanOptions::Defaults());
    std::atomic<bool> stop{false};
    // stop stays false, so the scan runs to its end.
    ScanEngine(NativeFileSystem(), options).SearchEmptyFoldersinFolder(profile, found, stop);
    for (const std::string& result : found.paths) {
        for (const UserPlace& place : places) {
            const std::string kept = folded(place.path);
            const std::string path = folded(result);
            // The trailing backslash keeps a place from matching a sibling that only starts with
            // its name.
            EXPECT_FALSE(path == kept || (place.wholeTree && path.rfind(kept + "\\", 0) == 0))
                << result << " is offered";
        }
    }
}
#endif

} // namespace
} // namespace hm
