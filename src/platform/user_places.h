#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// The places that the user's and the system's own configuration names, which
// other programs need as they are: the trash, container and Flatpak stores,
// the desktop's user folders, the temporary folders, the mount points the
// system knows, MH's mail root; on Windows the shell's known folders, the
// packaged apps' folders and the Start menu.
struct UserPlace {
    enum class Kind : std::uint8_t {
        Trash,
        ContainerStorage,
        UserFolder,
        Temporary,
        MountPoint,
        MhMail,
        Flatpak,
        AppFolders,
    };
    std::string path; // absolute and, where it exists, with every link resolved
    Kind kind;
    bool wholeTree;   // nothing in it is read; otherwise only the folder itself is kept
};

// The places of the user running the program, read once at start.
std::vector<UserPlace> PlacesOfThisUser();

// Adds a place unless one of that path (compared without regard to case
// with foldCase) is there already: the first kind named wins.
void AddUserPlace(std::vector<UserPlace>& places, UserPlace place, bool foldCase);

// ---- How the configuration files name them (pure, for both systems' tests).

// The folders user-dirs.dirs names ("$HOME/Music", "/srv/music"), with $HOME
// replaced; a value naming the home folder itself turns the folder off.
std::vector<std::string> UserDirsFromConfig(std::string_view text, std::string_view home);
// The second field of each line of /etc/fstab, octal escapes (\040) undone;
// "none", swap and anything not absolute left out.
std::vector<std::string> MountPointsFromFstab(std::string_view text);
// The folder a systemd .mount or .automount unit mounts on, from its name
// ("home-ann-mnt\x2dbackup.mount" -> "/home/ann/mnt-backup"); empty for any
// other name.
std::string MountPointOfUnit(std::string_view unitName);
// MH's mail root from ~/.mh_profile's "Path:" line, relative to home unless
// absolute; empty without one.
std::string MhMailRoot(std::string_view profile, std::string_view home);
// The "Path=" of a Flatpak installation's .conf file; empty without one.
std::string FlatpakInstallationPath(std::string_view conf);

} // namespace hm
