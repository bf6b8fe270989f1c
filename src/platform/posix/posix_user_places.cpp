/*
 * Gathers the folders of this user and this system that get their own kind: trashes, container
 * storage, Flatpak installations, the user's named folders, temporary folders, mount points and an
 * MH mail root. Paths come from environment variables, the home folder and configuration files,
 * each file read whole within a 1 MiB limit. Every candidate passes through Places, which drops
 * non-absolute paths, resolves the rest to real paths and hands them to AddUserPlace.
 */
#include "platform/user_places.h"

#include "platform/regular_file.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

namespace hm {
namespace {

// A configuration file's text; empty when it can't be read, is no regular
// file (a FIFO or a device is never read) or is longer than a configuration
// file is.
std::string ReadConfig(const std::string& path)
{
    RegularFileRead read = ReadRegularFile(path, std::uint64_t{1} << 20);
    return read.Ok() ? std::move(read.content) : std::string();
}

// The names in a folder; empty when it can't be read.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // The names include . and .., as readdir returns them; a folder that can't be opened gives
    // none.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

std::string Absolute(const char* variable)
{
    const char* value = std::getenv(variable);
    // Unset or relative values give an empty string, which Add ignores.
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    // HOME is used when it is absolute, otherwise the passwd entry of the effective user,
    // otherwise empty, which skips every home-based place below.
    if (std::string home = Absolute("HOME"); !home.empty())
        return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return {};
}

class Places {
public:
    void Add(std::string path, UserPlace::Kind kind, bool wholeTree)
    {
        if (path.empty() || path.front() != '/')
            return;
        // Where it really is: the scan sees folders by their real paths.
        if (char resolved[PATH_MAX]; ::realpath(path.c_str(), resolved))
            path = resolved;
        AddUserPlace(places_, UserPlace{std::move(path), kind, wholeTree}, /*foldCase=*/false);
    }
    std::vector<UserPlace> Take() { return std::move(places_); }

private:
    std::vector<UserPlace> places_;
};

} // namespace

std::vector<UserPlace> PlacesOfThisUser()
{
    using K = UserPlace::Kind;
    Places places;
    const std::string home = HomeFolder();
    std::vector<std::string> dataHomes;
    // Both XDG_DATA_HOME and ~/.local/share are tried, because data may lie in either.
    if (std::string data = Absolute("XDG_DATA_HOME"); !data.empty())
        dataHomes.push_back(std::move(data));
    if (!home.empty())
        dataHomes.push_back(home + "/.local/share");
    for (const std::string& data : dataHomes) {
        places.Add(data + "/Trash", K::Trash, true);
        places.Add(data + "/containers/storage", K::ContainerStorage, true); // Podman, Buildah
        places.Add(data + "/docker", K::ContainerStorage, true);             // Docker without root
        places.Add(data + "/flatpak", K::Flatpak, true);
    }
    places.Add("/var/lib/containers/storage", K::ContainerStorage, true);
    places.Add("/var/lib/docker", K::ContainerStorage, true);
    places.Add("/var/lib/flatpak", K::Flatpak, true);
    // Each .conf file in installations.d may name a further system installation.
    for (const std::string& name : NamesIn("/etc/flatpak/installations.d")) {
        if (name.ends_with(".conf"))
            places.Add(FlatpakInstallationPath(ReadConfig("/etc/flatpak/installations.d/" + name)), K::Flatpak, true);
    }

    std::string config = Absolute("XDG_CONFIG_HOME");
    // Either XDG_CONFIG_HOME or ~/.config; the result also feeds user-dirs.dirs and the user's
    // systemd units.
    if (config.empty() && !home.empty())
        config = home + "/.config";
    if (!config.empty()) {
        for (std::string& folder : UserDirsFromConfig(ReadConfig(config + "/user-dirs.dirs"), home))
            places.Add(std::move(folder), K::UserFolder, false);
    }
    places.Add(Absolute("TMPDIR"), K::Temporary, false);
    places.Add("/tmp", K::Temporary, false);
    places.Add("/var/tmp", K::Temporary, false);

    for (std::string& point : MountPointsFromFstab(ReadConfig("/etc/fstab")))
        places.Add(std::move(point), K::MountPoint, false);
    std::vector<std::string> unitFolders{"/etc/systemd/system", "/run/systemd/system", "/usr/lib/systemd/system",
                                         "/lib/systemd/system", "/run/systemd/generator", "/etc/systemd/user",
                                         "/usr/lib/systemd/user"};
    if (!config.empty())
        unitFolders.push_back(config + "/systemd/user");
    // Each unit file name in these folders is passed to MountPointOfUnit; names that yield no
    // absolute path are dropped by Add.
    for (const std::string& folder : unitFolders) {
        for (const std::string& name : NamesIn(folder))
            places.Add(MountPointOfUnit(name), K::MountPoint, false);
    }
    if (!home.empty())
        places.Add(MhMailRoot(ReadConfig(home + "/.mh_profile"), home), K::MhMail, true);
    return places.Take();
}

} // namespace hm
